/*
 * Tests the friends view and the blocked people list as widgets in the test process, with real
 * mouse and key events, against a dev server. A test first writes profiles and friend rows into
 * the server's state, then opens a view on the fixture's store, which loads them. After that it
 * clicks rows, buttons and dialogs and checks the view, the store, the notice and the server's
 * request counts. Rows added once a view is open reach it only through a refresh of the store.
 * Most outcomes need waitUntil, because requests finish later on the event loop.
 */
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/l10n/translations.h"
#include "core/services/friend_service.h"
#include "core/services/friend_store.h"
#include "core/utils/transient_notice.h"
#include "features/friends/widgets/blocked_people_list.h"
#include "features/friends/widgets/friends_view.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/row_list_view.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/theme_switch_check.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// Looks the expected words up by translation key, so the checks hold in whichever language is
// active.
QString text(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

// Polls the top-level windows until a visible dialog named `name` plus "_dialog" turns up. The
// result is null after a timeout, and the QPointer also becomes null if the dialog is deleted
// while the caller holds it.
QPointer<ConfirmDialog> shownConfirm(const QString& name) {
    ConfirmDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name + QStringLiteral("_dialog") && widget->isVisible())
                found = qobject_cast<ConfirmDialog*>(widget);
        return found != nullptr;
    });
    return found;
}

// Presses the dialog's button named `name` plus "_confirm" or "_cancel". A failed ASSERT leaves
// only this helper, and the calling test goes on.
void answer(const QString& name, bool confirm) {
    QPointer<ConfirmDialog> dialog = shownConfirm(name);
    ASSERT_TRUE(dialog) << name.toStdString();
    auto* button = dialog->findChild<QAbstractButton*>(
        name + (confirm ? QStringLiteral("_confirm") : QStringLiteral("_cancel")));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void clickHotspot(RowListView* list, const QString& key, const QString& hotspot) {
    const QRect spot = list->hotspotRect(key, hotspot);
    // An unknown row or spot yields an empty rectangle, whose centre would send the click to some
    // unrelated place.
    ASSERT_FALSE(spot.isEmpty()) << key.toStdString() << " " << hotspot.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot.center());
}

// Ada signed in on the devserver, with people to befriend around her, and her friends view.
class FriendsViewTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        devserver::DevServer& server = coreServer();
        // Starts from an empty graph, so the lists hold just what a test adds.
        server.account().friends.rows = Json::array();
        ada = signIn(QStringLiteral("ada@example.com"));
        server.state().profiles[ada.toStdString()] = {{"username", "ada"}};
        // "bob" is also the start of "bobby", which lets a test tell an exact name from a prefix
        // hit. Display names get a "!" so that they differ from the usernames.
        for (const auto& [id, name] :
             {std::pair{"u-bobby", "bobby"}, {"u-bob", "bob"}, {"u-cy", "cy"}, {"u-dee", "dee"}})
            server.state().profiles[id] = {{"username", name}, {"display_name", std::string(name) + "!"}};
        window = std::make_unique<QWidget>();
        window->resize(900, 640);
        // The window owns the notice host as its parent, so this pointer is valid only as long as
        // the window.
        notices = new TransientNoticeHost(window.get());
        window->show();
    }
    void TearDown() override {
        // The store's own requests end on this test's store.
        if (const std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi())
            waitUntil([&] { return core->requestsInFlight() == 0; });
        // The view goes before its parent: the window would otherwise delete it as a child, and
        // the unique_ptr would delete it a second time.
        view.reset();
        window.reset();
        ProcessCoreTest::TearDown();
    }
    // Writes a relation straight into the server's graph. The direction matters: (ada, "u-cy",
    // "blocked") is Ada blocking cy, and ("u-dee", ada, "pending") is a request that Ada received.
    void addRow(const QString& from, const QString& to, const char* status) {
        devserver::FriendGraph& graph = coreServer().account().friends;
        graph.rows.push_back({{"id", "fr-" + std::to_string(graph.nextId++)},
                              {"user_id", from.toStdString()},
                              {"friend_id", to.toStdString()},
                              {"status", status}});
    }
    // Shows a view on `tab` and waits until it has loaded, so rows meant for the first load must
    // be added before this call.
    FriendsView& open(FriendsTab tab) {
        view = std::make_unique<FriendsView>(tab, &store, window.get());
        view->resize(window->size());
        view->show();
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        return *view;
    }
    // Counts over the whole test, so a single step is measured as a difference.
    int requestsSent() const { return coreServer().api().requestCount("POST /friends/request"); }
    // Empty once the notice is hidden, so the text of an earlier one is not taken for a current
    // one.
    QString notice() const { return notices->isShowing() ? notices->text() : QString(); }

    QString ada;
    // Declared before the window and the view, and so destroyed after them: the view works on a
    // pointer to this store.
    FriendStore store{FriendService::instance(), ApiConfig::instance(), tokens};
    std::unique_ptr<QWidget> window;
    TransientNoticeHost* notices = nullptr;
    std::unique_ptr<FriendsView> view;
};

} // namespace

TEST_F(FriendsViewTest, AddByNameMarksThePersonTheServerResolvesAndReportsEachRefusal) {
    addRow(ada, "u-cy", "blocked");
    // With dee blocking Ada, the refusal has to come from the server, which is why that case
    // expects one request.
    addRow("u-dee", ada, "blocked");
    FriendsView& friends = open(FriendsTab::add);
    struct Case {
        const char* typed;
        QString notice; // empty: none
        int requests;   // sent by this case
    } cases[] = {
        {"   ", QString(), 0},
        {"nobody", text("user_not_found"), 0},
        {"bo", text("user_not_found"), 0}, // names begin so, but nobody is called that
        {"ADA", text("cannot_add_self"), 0},
        {"dee", QStringLiteral("You cannot add this user"), 1}, // the server's own words
        {"bob", text("invite_sent"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // "nobody" and "bo" expect the same words; without this the second could pass on the
        // notice of the first.
        notices->dismiss();
        const int before = requestsSent();
        friends.usernameField()->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(friends.usernameField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !friends.isSending(); }));
        EXPECT_EQ(notice(), c.notice);
        EXPECT_EQ(requestsSent() - before, c.requests);
        // Compares two truths, so it fails both when a refusal clears the field and when a success
        // leaves it filled. For "dee" both sides are false, for "bob" both are true.
        EXPECT_EQ(friends.usernameField()->text().isEmpty(), c.notice == text("invite_sent"))
            << "only a request that went through clears the field";
    }
    // "bobby" is the first hit of the search for "bob"; the request went to bob, and bob is the
    // one shown as asked.
    ASSERT_TRUE(waitUntil([&] { return store.outgoingTo("u-bob").has_value(); }));
    EXPECT_FALSE(store.outgoingTo("u-bobby").has_value());
    EXPECT_EQ(store.stateOf("u-bobby"), FriendState::none);
}

TEST_F(FriendsViewTest, ARequestToSomeoneBlockedOffersUnblockFirstAndDecliningChangesNothing) {
    addRow(ada, "u-cy", "blocked");
    FriendsView& friends = open(FriendsTab::add);
    friends.usernameField()->setText(QStringLiteral("cy"));
    QTest::mouseClick(friends.findChild<QAbstractButton*>("friends_send_invite"), Qt::LeftButton);
    answer(QStringLiteral("unblock_and_add"), false);
    ASSERT_TRUE(waitUntil([&] { return !friends.isSending(); }));
    // Cancelling keeps the name in the field, which is what the second click below sends without
    // typing it again.
    EXPECT_EQ(friends.usernameField()->text(), QStringLiteral("cy"));
    EXPECT_EQ(coreServer().api().requestCount("DELETE /friends/blocked/u-cy"), 0);

    QTest::mouseClick(friends.findChild<QAbstractButton*>("friends_send_invite"), Qt::LeftButton);
    answer(QStringLiteral("unblock_and_add"), true);
    ASSERT_TRUE(waitUntil([&] { return !friends.isSending(); }));
    EXPECT_EQ(notice(), text("invite_sent"));
    // The store may learn of the request after the notice shows, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return store.stateOf("u-cy") == FriendState::pendingOut; }));
}

TEST_F(FriendsViewTest, PagesSplitFriendsByPresenceAndThePendingBadgeCountsIncomingRequests) {
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Only bob gets a status and a last-seen time; cy has neither and is expected under offline.
    coreServer().state().profiles["u-bob"]["status"] = "online";
    coreServer().state().profiles["u-bob"]["last_seen"] = now.toStdString();
    // The two friendships run in opposite directions, and both must count as friends of Ada.
    addRow(ada, "u-bob", "accepted");
    addRow("u-cy", ada, "accepted");
    addRow("u-dee", ada, "pending");
    addRow(ada, "u-bobby", "pending");
    FriendsView& friends = open(FriendsTab::online);
    EXPECT_EQ(friends.list(FriendsTab::online)->rowKeys(), (QStringList{"hdr_online", "friend_u-bob"}));
    EXPECT_EQ(friends.list(FriendsTab::all)->rowKeys(),
              (QStringList{"hdr_all_online", "friend_u-bob", "hdr_offline", "friend_u-cy"}));
    const QList<Friend>& incoming = store.incoming();
    // Fatal, since incoming[0] is read below.
    ASSERT_EQ(incoming.size(), 1);
    // Two requests are pending, but the one to bobby is outgoing, so the badge is 1.
    EXPECT_EQ(friends.pendingBadge(), 1);
    EXPECT_EQ(
        friends.list(FriendsTab::pending)->rowKeys(),
        (QStringList{"hdr_received", "in_" + incoming[0].id, "hdr_sent", "out_" + store.outgoing()[0].id}));

    // Accepting from the pending page empties the badge and moves dee among the friends.
    friends.selectTab(FriendsTab::pending);
    // Pending rows are keyed by the id of the request, friend rows by the id of the person; dee's
    // key therefore changes from "in_" to "friend_" on acceptance.
    clickHotspot(friends.list(FriendsTab::pending), "in_" + incoming[0].id, "accept");
    ASSERT_TRUE(waitUntil([&] { return friends.pendingBadge() == 0; }));
    EXPECT_EQ(store.stateOf("u-dee"), FriendState::friends);
    EXPECT_TRUE(friends.list(FriendsTab::all)->rowKeys().contains("friend_u-dee"));
}

TEST_F(FriendsViewTest, EmptyListsShowTheirEmptyStatesAndAFriendRowOpensTheConversation) {
    FriendsView& friends = open(FriendsTab::all);
    // Asks the stack around the list for its current page instead of asking what is visible, so it
    // also works for tabs that are not selected. While the list itself is the current page there
    // is no such label and the result is empty.
    const auto emptyText = [&](FriendsTab tab) {
        QWidget* page = friends.list(tab)->parentWidget();
        auto* stack = qobject_cast<QStackedWidget*>(page);
        QWidget* shown = stack ? stack->currentWidget() : nullptr;
        auto* label = shown ? shown->findChild<QLabel*>("friends_empty_message") : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(emptyText(FriendsTab::online), text("no_friends_online"));
    EXPECT_EQ(emptyText(FriendsTab::all), text("no_friends"));
    EXPECT_EQ(emptyText(FriendsTab::pending), text("no_invites"));

    addRow(ada, "u-bob", "accepted");
    // The view loaded before this row existed, so the store has to fetch again.
    awaitTask(store.refresh(true));
    std::optional<Json> opened;
    QObject::connect(&friends, &FriendsView::conversationOpened,
                     [&](const Json& conversation) { opened = conversation; });
    RowListView* all = friends.list(FriendsTab::all);
    // The middle of the row lies outside its buttons, so the click opens the conversation.
    QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, all->rowRect("friend_u-bob").center());
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    const Json conversation = *opened;
    EXPECT_TRUE(conversation["id"].is_string());
    EXPECT_EQ(conversation["partner"]["id"], "u-bob");

    // Removing asks first, from the button or a swipe towards the start; cancelling keeps the row.
    clickHotspot(all, "friend_u-bob", "remove");
    answer(QStringLiteral("remove_friend"), false);
    EXPECT_EQ(store.stateOf("u-bob"), FriendState::friends);
    // A swipe from right to left: press 20 pixels inside the right edge, move 40 pixels, then go
    // on to 20 pixels from the left edge. For a row from x = 0 to 899 that is 879, 839 and 20.
    const QRect row = all->rowRect("friend_u-bob");
    QTest::mousePress(all->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 20, row.center().y()));
    QTest::mouseMove(all->viewport(), QPoint(row.right() - 60, row.center().y()));
    QTest::mouseMove(all->viewport(), QPoint(row.left() + 20, row.center().y()));
    QTest::mouseRelease(all->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.center().y()));
    answer(QStringLiteral("remove_friend"), false);
    EXPECT_TRUE(all->rowKeys().contains("friend_u-bob"));
    clickHotspot(all, "friend_u-bob", "remove");
    answer(QStringLiteral("remove_friend"), true);
    EXPECT_TRUE(waitUntil([&] { return notice() == text("friend_removed"); }));
    EXPECT_FALSE(friends.list(FriendsTab::all)->rowKeys().contains("friend_u-bob"));
}

// The friends page stays open while the brightness is changed in the settings.
TEST_F(FriendsViewTest, ItsPagesFollowABrightnessSwitch) {
    addRow(ada, "u-bob", "accepted");
    addRow("u-dee", ada, "pending");
    addRow(ada, "u-cy", "blocked");
    // Returns a maker for a page, not the page itself. The inner lambda copies `tab`, because the
    // outer call has ended by the time it runs.
    const auto page = [this](FriendsTab tab) {
        return [this, tab] {
            // Ownership moves into shownAt with the next line; the plain pointer stays for asking
            // whether loading is done.
            auto* friends = new FriendsView(tab, &store);
            auto shown = belmiq::testing::shownAt(std::unique_ptr<QWidget>(friends), QSize(900, 640));
            EXPECT_TRUE(waitUntil([&] { return !friends->isLoading(); }));
            return shown;
        };
    };
    // Bob has no presence here, so the online tab serves as the empty list.
    belmiq::testing::expectPartsFollowTheBrightness({
        {"the friends list and its tabs", page(FriendsTab::all), QString()},
        {"the invitations", page(FriendsTab::pending), QString()},
        {"the add page", page(FriendsTab::add), QString()},
        {"an empty list", page(FriendsTab::online), QString()},
        {"the blocked people",
         [this] {
             auto* blocked = new BlockedPeopleList(&store);
             auto shown = belmiq::testing::shownAt(std::unique_ptr<QWidget>(blocked), QSize(600, 400));
             EXPECT_TRUE(waitUntil([&] { return !blocked->isLoading(); }));
             return shown;
         },
         QString()},
    });
}

TEST_F(FriendsViewTest, TheBlockedListUnblocksOneRequestPerPersonAndNamesThemOnce) {
    // A name of spaces only; the row must still be listed.
    coreServer().state().profiles["u-cy"]["display_name"] = "   ";
    addRow(ada, "u-cy", "blocked");
    addRow(ada, "u-bob", "blocked");
    // Lives on the stack although the window is its parent: it is destroyed at the end of the test
    // body, before the window, and takes itself out of the window's children.
    BlockedPeopleList blocked(&store, window.get());
    blocked.resize(600, 400);
    blocked.show();
    EXPECT_TRUE(blocked.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !blocked.isLoading(); }));
    EXPECT_EQ(blocked.list()->rowKeys(), (QStringList{"blocked_row_u-cy", "blocked_row_u-bob"}));

    QTest::mouseClick(blocked.list()->viewport(), Qt::LeftButton, {},
                      blocked.list()->hotspotRect("blocked_row_u-cy", "blocked_unblock_u-cy").center());
    // Checked without waiting: the mark must be set by the click itself, as it is what the second
    // click runs into.
    EXPECT_TRUE(blocked.isUnblocking("u-cy"));
    // The second click comes while the first request is still open and must not send another; the
    // count of 1 below proves it.
    QTest::mouseClick(blocked.list()->viewport(), Qt::LeftButton, {},
                      blocked.list()->hotspotRect("blocked_row_u-cy", "blocked_unblock_u-cy").center());
    ASSERT_TRUE(waitUntil([&] { return !blocked.list()->rowKeys().contains("blocked_row_u-cy"); }));
    EXPECT_EQ(coreServer().api().requestCount("DELETE /friends/blocked/u-cy"), 1);
    EXPECT_EQ(blocked.list()->rowKeys(), QStringList{"blocked_row_u-bob"});
}

// Each page's rows answer clicks where they paint their buttons, at the end of the row, however
// wide the page was while it was hidden: the view opens on All and a request arrives once the
// empty Pending page is shown.
TEST_F(FriendsViewTest, ActionSpotsSitAtTheEndOfTheRowsOfEachPage) {
    addRow(ada, "u-cy", "accepted");
    FriendsView& friends = open(FriendsTab::all);
    // Pending is shown while it has no rows, and the request is added only afterwards.
    friends.selectTab(FriendsTab::pending);
    addRow("u-dee", ada, "pending");
    QCoro::waitFor(store.refresh(true));
    ASSERT_EQ(store.incoming().size(), 1);
    const QString request = "in_" + store.incoming()[0].id;
    struct Case {
        FriendsTab tab;
        QString key;
        const char* lastSpot;
    };
    for (const Case& c :
         {Case{FriendsTab::pending, request, "reject"}, Case{FriendsTab::all, "friend_u-cy", "remove"}}) {
        friends.selectTab(c.tab);
        RowListView* list = friends.list(c.tab);
        // Polls, as a page that has just been selected may get its final width a little later.
        ASSERT_TRUE(waitUntil([&] {
            const QRect spot = list->hotspotRect(c.key, c.lastSpot);
            // QRect::right() is the last pixel inside, so in a viewport 900 wide a spot flush with
            // the edge has right 899 and a gap of 1. A spot ending at 880 passes with 20, one at
            // 870 fails with 30.
            return !spot.isEmpty() && list->viewport()->width() - spot.right() < 24;
        })) << c.key.toStdString()
            << " " << c.lastSpot << " at " << list->hotspotRect(c.key, c.lastSpot).right() << " of "
            << list->viewport()->width();
    }
}
