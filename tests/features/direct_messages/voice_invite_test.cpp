/*
 * Checks how friends are invited into a voice channel, first through two plain functions and then
 * through the signed-in home screen. The rule tests feed made-up friends, a server and a channel
 * into the ordering and message-building functions and compare the results directly. The fixture
 * puts friends straight into the test server's data, opens the dialog from the channel's context
 * menu and reads the direct messages back from the same server. Sends finish after the click
 * returns, so the widget tests poll with waitUntil.
 */
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_menu_popup.h"
#include "features/channels/widgets/channel_row_delegate.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/channels/widgets/voice_invite_dialog.h"
#include "tests/features/home/screens/signed_in_voice_home_fixture.h"
#include "tests/support/community_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// With withProfile false the row carries just the id: friendProfile stays unset, and the name,
// status and last-seen arguments are ignored. That is how a friend without a known profile is
// modelled.
Friend friendRow(const QString& id, const QString& name, const QString& status, const QString& lastSeen,
                 bool withProfile = true) {
    Friend row;
    row.friendId = id;
    if (withProfile) {
        FriendProfile profile;
        profile.id = id;
        profile.username = name;
        profile.status = status;
        profile.lastSeen = lastSeen;
        row.friendProfile = profile;
    }
    return row;
}

} // namespace

TEST(VoiceInviteRulesTest, FriendsWhoAreOnFirstThenTheMostRecentlySeen) {
    // Presence counts while it was reported within the last two minutes.
    const auto ago = [](int seconds) {
        // Each timestamp is counted back from the app's clock and written in UTC, so the ages in
        // the list below hold whatever the time zone or the moment of the run.
        return Clock::instance().now().toUTC().addSecs(-seconds).toString(Qt::ISODateWithMs);
    };
    // Traced through the two-minute limit: e (away, 5 s) and b (online, 110 s) are within 120 s
    // and lead, e being fresher. Of the rest, c (20 s), a (50 s) and f (3600 s) follow by last
    // seen; f says online, but its report is too old to count. d has no profile, so it has no time
    // to sort by and ends the list.
    const QList<Friend> ordered = voiceInviteOrder(
        {friendRow("a", "ada", "offline", ago(50)), friendRow("b", "bo", "online", ago(110)),
         friendRow("c", "cy", "offline", ago(20)), friendRow("d", "", "", "", false),
         friendRow("e", "ed", "away", ago(5)), friendRow("f", "fay", "online", ago(3600))});
    QStringList ids;
    for (const Friend& row : ordered)
        ids << row.friendId;
    EXPECT_EQ(ids, (QStringList{"e", "b", "c", "a", "f", "d"}))
        << "an online friend seen a while ago before an offline one seen just now; stale presence and no "
           "profile count offline";
}

TEST(VoiceInviteRulesTest, TheMessageIsTheJoinLinkWithTheCodeAndTheChannel) {
    Server server;
    // The space in the slug, the ampersand in the channel name and the plus in the code put the
    // escaping to the test: an unescaped ampersand would cut the name short and add a stray key to
    // the query.
    server.slug = QStringLiteral("harbour crew");
    Channel channel;
    channel.id = QStringLiteral("v9");
    channel.name = QStringLiteral("lounge & bar");
    const QUrl link(voiceInviteBody(server, channel, QStringLiteral("ab+c")));
    EXPECT_TRUE(link.path().endsWith("/j/harbour%20crew") || link.path().endsWith("/j/harbour crew"))
        << link.toString().toStdString();
    const QUrlQuery query(link);
    QStringList keys;
    // queryItems keeps the order in which the pairs stand in the link, so this also fixes the
    // order of the three parameters.
    for (const auto& [key, value] : query.queryItems())
        keys << key;
    EXPECT_EQ(keys, (QStringList{"code", "channel", "channel_name"}));
    EXPECT_EQ(query.queryItemValue("code", QUrl::FullyDecoded), "ab+c");
    EXPECT_EQ(query.queryItemValue("channel", QUrl::FullyDecoded), "v9");
    EXPECT_EQ(query.queryItemValue("channel_name", QUrl::FullyDecoded), "lounge & bar");
}

namespace {

// The voice channel's menu in the home screen's channel column opens the invite dialog, whose
// invites go out as direct messages through the core server.
class HomeVoiceInviteTest : public belmiq::testing::SignedInVoiceHomeTest {
protected:
    // Writes an accepted friendship straight into the server's graph, without a request being sent
    // and accepted. The row id is taken from nextId, which is advanced so that each friend gets
    // its own.
    void befriend(belmiq::testing::PeerUser& peer) {
        devserver::FriendGraph& graph = coreServer().account().friends;
        graph.rows.push_back({{"id", "fr-" + std::to_string(graph.nextId++)},
                              {"user_id", userId.toStdString()},
                              {"friend_id", peer.userId().toStdString()},
                              {"status", "accepted"}});
    }
    // Opens the dialog the way a user does: waits for the v9 row to have a rectangle, sends a
    // context-menu event to it and clicks the invite entry. Because it returns a pointer it cannot
    // use the ASSERT macros, so a failure is recorded with EXPECT and null is returned for the
    // caller to assert on.
    VoiceInviteDialog* openDialog() {
        auto* column = gate->findChild<ChannelListView*>();
        EXPECT_TRUE(waitUntil([&] { return column && !column->rows().rowRect("v9").isEmpty(); }));
        if (!column)
            return nullptr;
        const QPoint at = column->rows().rowRect("v9").center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, column->rows().viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(column->rows().viewport(), &event);
        ChannelMenuPopup* menu = column->openMenu();
        EXPECT_TRUE(menu && menu->entry("people_invite_voice"));
        if (!menu || !menu->entry("people_invite_voice"))
            return nullptr;
        QTest::mouseClick(menu->entry("people_invite_voice"), Qt::LeftButton);
        return shownDialog();
    }
    // Finds the dialog among the application's top-level windows rather than under the home
    // screen. Hidden ones are skipped, so a dialog that was closed is not picked up again by the
    // next call; null means none showed in time.
    VoiceInviteDialog* shownDialog() {
        VoiceInviteDialog* dialog = nullptr;
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<VoiceInviteDialog*>(widget); found && found->isVisible())
                    dialog = found;
            return dialog != nullptr;
        });
        return dialog;
    }
    // Reads the server's own records: among this user's conversations it picks those that list the
    // peer as a participant and collects their message texts. An empty list means nothing reached
    // the server for that peer.
    QStringList messagesTo(const QString& peerId) {
        QStringList texts;
        const auto& account = coreServer().account();
        for (const Json& conversation : account.dmConversations.value(userId, Json::array()))
            for (const Json& participant : conversation.value("participants", Json::array()))
                if (jsonToQString(participant.value("user_id", Json(""))) == peerId)
                    for (const Json& message : account.dm.messages.value(jsonToQString(conversation["id"])))
                        texts << jsonToQString(message.value("content", Json("")));
        return texts;
    }
};

} // namespace

TEST_F(HomeVoiceInviteTest, TheVoiceChannelsMenuInvitesFriendsWithOneInviteCode) {
    std::vector<std::unique_ptr<belmiq::testing::PeerUser>> friends;
    for (const char* email : {"pat.invite@example.com", "rae.invite@example.com", "sol.invite@example.com",
                              "tam.invite@example.com", "uma.invite@example.com", "val.invite@example.com",
                              "wes.invite@example.com"}) {
        friends.push_back(std::make_unique<belmiq::testing::PeerUser>(coreServer(), coreServer(), email));
        coreServer().state().profiles[friends.back()->userId().toStdString()] = {
            {"username", QString::fromLatin1(email).section('.', 0, 0).toStdString()}};
        befriend(*friends.back());
    }
    belmiq::testing::PeerUser& pat = *friends[0];
    belmiq::testing::PeerUser& rae = *friends[1];
    ASSERT_TRUE(showHome());
    VoiceInviteDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), l10n::trArgs("people_voice_invite_title", {{"channel", "lounge"}}));
    ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QWidget*>("voice_invite_row_" + pat.userId()); }));
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("voice_invite_search")->isVisibleTo(dialog))
        << "seven friends bring the search";
    const int invitesBefore = coreServer().api().requestCount("POST /invites");

    for (belmiq::testing::PeerUser* peer : {&pat, &rae}) {
        QWidget* row = dialog->findChild<QWidget*>("voice_invite_row_" + peer->userId());
        ASSERT_TRUE(row);
        QTest::mouseClick(row->findChild<QAbstractButton*>("voice_invite_send"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return dialog->sent().contains(peer->userId()); }))
            << dialog->errorText().toStdString();
        EXPECT_TRUE(waitUntil([&] {
            // Looked up afresh on each poll, since the row may be rebuilt once its invite has been
            // sent.
            QWidget* done = dialog->findChild<QWidget*>("voice_invite_row_" + peer->userId());
            return done && done->findChild<QLabel*>("voice_invite_sent");
        }));
    }
    EXPECT_EQ(coreServer().api().requestCount("POST /invites"), invitesBefore + 1) << "one code for the dialog";
    const QStringList toPat = messagesTo(pat.userId());
    ASSERT_EQ(toPat.size(), 1);
    const QUrlQuery query{QUrl(toPat[0])};
    EXPECT_EQ(query.queryItemValue("channel"), "v9");
    EXPECT_EQ(query.queryItemValue("channel_name"), "lounge");
    EXPECT_FALSE(query.queryItemValue("code").isEmpty());
    EXPECT_EQ(messagesTo(rae.userId()).value(0), toPat[0]) << "the same link for both";

    auto* search = dialog->findChild<QLineEdit*>("voice_invite_search");
    search->setText(QStringLiteral("nobody by that name"));
    auto* empty = dialog->findChild<QLabel*>("voice_invite_empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), l10n::tr("no_results"));

    dialog->close();
    VoiceInviteDialog* again = openDialog();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->sent().isEmpty()) << "a new dialog may invite the same friends again";
}

TEST_F(HomeVoiceInviteTest, TheHoveredVoiceRowOffersTheInviteButton) {
    ASSERT_TRUE(showHome());
    auto* column = gate->findChild<ChannelListView*>();
    ASSERT_TRUE(waitUntil([&] { return column && !column->rows().rowRect("v9").isEmpty(); }));
    ChannelRowsView& rows = column->rows();
    // Asks the delegate again on every call, because which buttons a row has depends on where the
    // pointer is at that moment.
    const auto buttons = [&] {
        const ChannelListModel& model = rows.rowsModel();
        return rows.delegate().buttonsOf(model.rowAt(model.indexOfKey("v9")), rows.rowRect("v9"));
    };
    EXPECT_FALSE(buttons().invite) << "only under the pointer";

    // Two moves: one to the same place as the last would not reach the list.
    const QPoint at = rows.rowRect("v9").center();
    QTest::mouseMove(rows.viewport(), at + QPoint(3, 0));
    QTest::mouseMove(rows.viewport(), at);
    ASSERT_TRUE(buttons().invite);
    EXPECT_TRUE(buttons().chat);
    EXPECT_LT(buttons().invite->right(), buttons().chat->left()) << "before the chat button";
    if (const QString shots = qEnvironmentVariable("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        column->grab().save(shots + "/voice_row_invite.png");
    const auto selected = [&] {
        const std::optional<Channel>& channel = home().state().data().selectedChannel;
        return channel ? channel->id : QString();
    };
    const QString selectedBefore = selected();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, buttons().invite->center());
    VoiceInviteDialog* dialog = shownDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), l10n::trArgs("people_voice_invite_title", {{"channel", "lounge"}}));
    EXPECT_EQ(selected(), selectedBefore) << "the press invites, it does not join";
    dialog->close();
}
