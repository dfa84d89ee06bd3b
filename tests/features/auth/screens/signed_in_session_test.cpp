/*
 * Runs the whole app behind an AuthGate against the test server and follows it through lost
 * sockets, presence, a new picture, sign-out, a refused refresh and a start with the core down.
 * Every case opens the gate and signs in, usually in that order, then finds its widgets by
 * searching the gate's tree, since a change of session replaces them. Server state is changed
 * directly through server(), while frozen sockets and the health status are set over /_test
 * routes. Results arrive later, so the cases poll with waitUntil, and those that reconnect also
 * advance the fixture's clock by hand.
 */
#include "core/api/api_client.h"
#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "core/services/read_state_service.h"
#include "core/utils/pending_network_work.h"
#include "features/auth/screens/auth_gate.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/services/default_avatar.h"
#include "features/auth/services/session_sockets.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/home/widgets/account_corner.h"
#include "tests/core/api/await_task.h"
#include "tests/features/auth/auth_fixture.h"
#include "tools/devserver/route_context.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// The whole app behind the auth gate, signed in against the devserver's demo community, whose
// "general" channel (c1) is the one the home screen opens.
class SignedInSessionTest : public belmiq::testing::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        server().openDemoCommunity();
        // The unread count needs a second channel besides the open c1. It is added only when the
        // community has no c7 yet, so the id stays unique.
        if (!server().community().channels.find(QStringLiteral("c7")))
            server().community().channels.channels.push_back({{"id", "c7"}, {"server_id", "s1"}, {"name", "news"},
                                                             {"type", "text"}, {"visibility", "public"},
                                                             {"position", 5}, {"category_id", nullptr}, {"topic", ""}});
    }
    void TearDown() override {
        // Sockets and health are put back first, while the server can still be reached, so a case
        // that stopped early at a failed ASSERT does not leave them changed. The gate goes before
        // the base TearDown, so that its widgets do not outlive the fixture they work with.
        freezeSockets(false);
        setCoreHealth(200);
        gate.reset();
        SignInTest::TearDown();
    }

    // Starts the app's root view: the home screen at once with a stored session, else the sign-in.
    void openApp() {
        gate = std::make_unique<AuthGate>();
        gate->resize(1280, 800);
        gate->show();
    }

    // Signs the account of `email` in, as the sign-in screens do, with the demo server as the
    // view to reopen; its id.
    QString signInAs(const QString& email) {
        // The preferences are written before the sign-in, so they are in place when the session
        // appears and the home screen opens. The sockets are connected last, once there is a
        // session to connect with.
        preferences.setBool(QStringLiteral("showHome"), false);
        preferences.setString(QStringLiteral("selectedServerId"), QStringLiteral("s1"));
        preferences.setString(QStringLiteral("selectedChannelId"), QStringLiteral("c1"));
        const QString id = signIn(email);
        awaitTask(connectSessionSockets());
        return id;
    }
    QString signInFresh(const char* name) { return signInAs(freshEmail(name)); }
    // The account's sends are refused until the time-out is lifted.
    static void timeOut(const QString& userId) {
        // The end lies ten minutes ahead in system time, not on the fixture's clock, so
        // clock.advance does not bring it nearer. Cases lift the time-out by putting an empty
        // object in place of the whole map.
        server().community().messages.timeouts[userId.toStdString()] = {
            {"until", QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs).toStdString()},
            {"reason", "calm down"}};
    }
    // The open chat's newest message failed to go out.
    bool lastSendFailed() const {
        // The view is looked up at each call, as another one takes its place after a new sign-in.
        // A missing view or an empty list counts as not failed, so the check can be polled while
        // the chat is still loading.
        const ChatView* chat = gate->findChild<ChatView*>();
        return chat && !chat->messages().isEmpty() && chat->messages().last().isFailed;
    }
    // The home screen's chat view of "general", once its messages and rights have loaded.
    ChatView* openChat() {
        ChatView* view = nullptr;
        // The search is repeated at each poll, because the view may not exist yet. Connected
        // sockets are part of the condition, so a case that freezes them afterwards begins from a
        // known state. When the wait runs out the result is null, which callers catch with
        // ASSERT_NE.
        const bool loaded = waitUntil([&] {
            view = gate->findChild<ChatView*>();
            return view && view->isVisible() && !view->isLoading() && view->permissionsLoaded() &&
                   bothSocketsConnected();
        });
        return loaded ? view : nullptr;
    }
    MessageInput* composer() const { return gate->findChild<MessageInput*>(QStringLiteral("channel_composer")); }
    void send(const QString& text) {
        // Needs the composer on screen, so callers wait for openChat() first. The server's answer
        // is not awaited here; a refusal is seen by polling lastSendFailed().
        composer()->field()->setText(text);
        composer()->send();
    }

    // Stored by another member while this client may not be listening: no event goes out.
    static void storeFromSomeoneElse(const QString& channelId, const QString& content) {
        devserver::MessageState& stored = server().community().messages;
        // Takes the next sequence number and moves the counter on, so the message has its own
        // place in the order and its own id: sequence 12 gives m-away-12.
        const qint64 seq = stored.nextSeq++;
        stored.messages.push_back({seq,
                                   {{"id", QStringLiteral("m-away-%1").arg(seq).toStdString()},
                                    {"channel_id", channelId.toStdString()},
                                    {"author_id", "u2"},
                                    {"content", content.toStdString()},
                                    {"created_at", devserver::nextTimestamp().toStdString()}}});
    }
    static void freezeSockets(bool frozen) {
        // The switch goes out as an HTTP post rather than over a socket, so it can still be turned
        // off while the sockets are frozen.
        awaitTask(ApiConfig::instance().coreApi()->post("/_test/sockets", Json{{"frozen", frozen}}));
    }
    // 503 is used below for a core that is down; 200 puts it back.
    static void setCoreHealth(int status) {
        awaitTask(ApiConfig::instance().coreApi()->post("/_test/health", Json{{"status", status}}));
    }
    static WsConnectionState communitySocket() { return ApiConfig::instance().communityWs()->state(); }

    static QStringList contentsOf(const QList<ChatMessage>& messages) {
        QStringList contents;
        for (const ChatMessage& message : messages)
            contents << message.content;
        return contents;
    }

    // Made by openApp() and not in SetUp, so a case can store a session or take the core down
    // before the app starts. It is null until then, and the helpers that search it need openApp()
    // first.
    std::unique_ptr<AuthGate> gate;
};

TEST_F(SignedInSessionTest, AfterTheSocketComesBackTheOpenChannelItsListAndUnreadCountsCatchUp) {
    openApp();
    signInFresh("reader");
    // A QPointer turns null when its widget is destroyed, so the checks below can tell a view that
    // caught up from one that was closed, without touching a dead object.
    QPointer<ChatView> chat = openChat();
    ASSERT_NE(chat, nullptr);

    freezeSockets(true);
    // The loss has to be seen first; otherwise the connected state awaited further down could
    // still be the old connection.
    ASSERT_TRUE(waitUntil([] { return communitySocket() != WsConnectionState::connected; }));
    storeFromSomeoneElse("c1", "said while you were away");
    storeFromSomeoneElse("c7", "news while you were away");
    freezeSockets(false);
    // Each poll moves the fixture's clock on by a second, so a reconnect delay measured on it can
    // run out while the socket itself connects in real time.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(1000);
        return communitySocket() == WsConnectionState::connected;
    }));

    ASSERT_TRUE(waitUntil([&] { return chat && contentsOf(chat->messages()).contains("said while you were away"); }))
        << (chat ? contentsOf(chat->messages()).join(" | ").toStdString() : "the view went");
    EXPECT_EQ(gate->findChild<ChatView*>(), chat.data()) << "the open view caught up in place";
    // c7 is not the open channel, so its one missed message stays unread and counts as exactly 1.
    EXPECT_TRUE(waitUntil([] { return ReadStateService::instance().getUnreadCount(QStringLiteral("c7")) == 1; }));
}

TEST_F(SignedInSessionTest, WhileTheCoreSocketIsAwayTheAccountCornerSaysOffline) {
    openApp();
    signInFresh("presence");
    ASSERT_NE(openChat(), nullptr);
    const AccountCorner* corner = gate->findChild<AccountCorner*>();
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->secondLine(), l10n::tr("status_online"));

    freezeSockets(true);
    // This case watches the core socket, where the one above watches the community socket;
    // freezeSockets takes both away.
    ASSERT_TRUE(
        waitUntil([] { return ApiConfig::instance().coreWs()->state() != WsConnectionState::connected; }));
    EXPECT_TRUE(waitUntil([&] { return corner->secondLine() == l10n::tr("status_offline"); }))
        << corner->secondLine().toStdString();

    freezeSockets(false);
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(1000);
        return ApiConfig::instance().coreWs()->state() == WsConnectionState::connected;
    }));
    EXPECT_TRUE(waitUntil([&] { return corner->secondLine() == l10n::tr("status_online"); }))
        << corner->secondLine().toStdString();
}

// A guest's picture is given after the home has read the profile, as the guest start does it.
TEST_F(SignedInSessionTest, APictureGivenWhileTheHomeIsOpenShowsInTheAccountCorner) {
    openApp();
    const QString me = signInFresh("pictured");
    ASSERT_NE(openChat(), nullptr);
    const AccountCorner* corner = gate->findChild<AccountCorner*>();
    ASSERT_NE(corner, nullptr);
    // With no picture at the start, the one seen later must come from giveDefaultAvatar.
    ASSERT_EQ(corner->avatarUrl(), std::nullopt);

    awaitTask(giveDefaultAvatar(QStringLiteral("guest_seed")));
    // The expected address is taken from the server's profile, not from the client. Its type is
    // checked before get<std::string>, which throws on a null value.
    const Json stored = server().state().profiles[me.toStdString()]["avatar_url"];
    ASSERT_TRUE(stored.is_string()) << "the picture reached the profile";
    const QString picture = QString::fromStdString(stored.get<std::string>());
    EXPECT_TRUE(waitUntil([&] { return corner->avatarUrl() == picture; }))
        << corner->avatarUrl().value_or("none").toStdString();
    // The corner fetches its picture when it paints; a fetch still out at the end would outlive the case.
    gate->findChild<AccountCorner*>()->repaint();
    EXPECT_TRUE(waitUntil([] { return PendingNetworkWork::count() == 0; }));
}

TEST_F(SignedInSessionTest, TheNextAccountSeesNothingTheFirstOneHadOnScreen) {
    openApp();
    const QString first = signInFresh("first");
    ASSERT_NE(openChat(), nullptr);
    // A send that the server refuses stays on the first account's screen, failed.
    timeOut(first);
    send(QStringLiteral("the first account's words"));
    ASSERT_TRUE(waitUntil([&] { return lastSendFailed(); }));

    // Dropping the tokens ends the session. Both the closed chat view and the login screen are
    // waited for, so the second account does not sign in while the first one's view is still up.
    awaitTask(tokens.clearTokens());
    ASSERT_TRUE(waitUntil([&] { return gate->findChild<ChatView*>() == nullptr && gate->findChild<LoginScreen*>(); }));
    // The condition never holds, so the wait simply lasts its whole limit.
    waitUntil([] { return false; }, 50); // the closed view's last writes land

    signInFresh("second");
    ChatView* second = openChat();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(contentsOf(second->messages()).contains("the first account's words"))
        << contentsOf(second->messages()).join(" | ").toStdString();
    server().community().messages.timeouts = Json::object();
}

TEST_F(SignedInSessionTest, AStartWithAStoredSessionWhileTheCoreIsDownEndsOnItsPane) {
    // Here the sign-in comes before openApp(), so the gate finds a stored session as it starts.
    // The health status drops only after the sign-in is done.
    signInFresh("early");
    setCoreHealth(503);
    openApp();
    EXPECT_TRUE(waitUntil([&] {
        const QWidget* pane = gate->findChild<QWidget*>(QStringLiteral("core_unreachable_pane"));
        return pane && pane->isVisible();
    })) << "not an empty home without a name";
}

TEST_F(SignedInSessionTest, ARefusedRefreshSaysWhyAndSigningInAgainBringsBackWhatCouldNotBeSent) {
    openApp();
    // The address is kept in a variable because the same account has to sign in again below to get
    // its unsent words back.
    const QString email = freshEmail("kept");
    timeOut(signInAs(email));
    ASSERT_NE(openChat(), nullptr);
    send(QStringLiteral("words that could not go out"));
    ASSERT_TRUE(waitUntil([&] { return lastSendFailed(); }));

    // While this is set the server turns the refresh down, which ends the session and brings the
    // gate back to the login screen.
    server().auth().refreshControls().refuse = true;
    awaitTask(tokens.refreshAccessToken());
    ASSERT_TRUE(waitUntil([&] { return gate->findChild<LoginScreen*>() != nullptr; }));
    const QLabel* why = gate->findChild<QLabel*>(QStringLiteral("login_message_line"));
    ASSERT_NE(why, nullptr);
    // isVisibleTo looks at the line and its parents up to the gate, so the result does not depend
    // on the gate's own window being shown.
    EXPECT_TRUE(waitUntil([&] { return why->isVisibleTo(gate.get()); }));
    EXPECT_EQ(why->text(), l10n::tr("session_expired"));

    // Both refusals are lifted before the second sign-in. With the time-out gone, a failed last
    // message cannot be a new refusal; it has to be the earlier one brought back.
    server().auth().refreshControls().refuse = false;
    server().community().messages.timeouts = Json::object();
    signInAs(email);
    ChatView* again = openChat();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(waitUntil([&] { return lastSendFailed(); }));
    EXPECT_EQ(again->messages().last().content, "words that could not go out");
}

} // namespace
