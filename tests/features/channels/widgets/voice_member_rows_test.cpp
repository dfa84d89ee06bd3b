/*
 * Checks the voice members in the channel column, from permission bits through the server's state
 * to painted pixels. One table tests the rights functions alone, another the volume badge among a
 * line's marks. The column tests prepare rights and seats on the server first, then show the
 * column in a window, act through clicks and drags, and wait until the server's state, the rows or
 * a notice show the result. The look tests paint rows made by hand on a manual clock. The last
 * test saves pictures for a person to look at.
 */
#include "core/l10n/translations.h"
#include "core/services/moderation_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/transient_notice.h"
#include "features/channels/utils/voice_member_rights.h"
#include "features/channels/widgets/channel_row_delegate.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/channels/widgets/voice_member_actions.h"
#include "features/voice/widgets/speaking_hold.h"
#include "features/voice/widgets/voice_member_menu.h"
#include "shared/banners/banner_catalog.h"
#include "shared/clans/clan_cache.h"
#include "shared/widgets/people_dialog_seams.h"
#include "tests/features/channels/widgets/channel_column_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/member_permissions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::voiceChannel;
namespace grant = devserver::grant;

// One line of the rights table. The expected moderation depends on the target, while move depends
// on the permission bits alone: with grant::all the target "me" expects no moderation at all and
// move is still true.
struct RightsCase {
    std::string name;
    qint64 permissions;
    QString target;
    VoiceModeration expected;
    bool move;
};

class VoiceModerationRightsTest : public ::testing::TestWithParam<RightsCase> {};

TEST_P(VoiceModerationRightsTest, FollowTheBitsTheTargetAndTheOwner) {
    const RightsCase& c = GetParam();
    // The acting user is "me" and the server's owner is "owner", so a case chooses its situation
    // by naming one of them, or somebody else, as the target.
    EXPECT_EQ(voiceModerationOf(c.permissions, c.target, QStringLiteral("me"), QStringLiteral("owner")),
              c.expected);
    EXPECT_EQ(canMoveVoiceMembers(c.permissions), c.move);
}

// Of the five flags, the second follows the mute bit and the third the deafen bit, as the two
// cases with a single right show. Managing members sets the first and the last two, and also
// allows moving. For the owner as target the last two stay false even with every right.
INSTANTIATE_TEST_SUITE_P(
    Table, VoiceModerationRightsTest,
    ::testing::Values(
        RightsCase{"no rights", grant::everyone, "bob", {}, false},
        RightsCase{"manage members", grant::manageMembers, "bob", {true, false, false, true, true}, true},
        RightsCase{"mute only", grant::muteMembers, "bob", {false, true, false, false, false}, false},
        RightsCase{"deafen only", grant::deafenMembers, "bob", {false, false, true, false, false}, false},
        RightsCase{"administrator", grant::administrator, "bob", {true, true, true, true, true}, true},
        RightsCase{"the owner is silenced but never kicked",
                   grant::all,
                   "owner",
                   {true, true, true, false, false},
                   true},
        RightsCase{"not oneself", grant::all, "me", {}, true},
        RightsCase{"not a bot", grant::all, "bot:7", {}, true},
        RightsCase{"not nobody", grant::all, "", {}, true}),
    testing::NamedCase());

// The column of a signed-in user in a wide window, over a server whose voice channels "c2"
// (lounge) and "v2" (stage) hold people; the user is not in voice.
class VoiceMemberRowsTest : public testing::ChannelColumnTest {
protected:
    // The base goes first, since the server behind community(0) is its own. The stage channel is
    // added before a test starts the column, so the column finds it there from the beginning. The
    // notice host is a child of the window, which deletes it.
    void SetUp() override {
        ChannelColumnTest::SetUp();
        ModerationService::setInstance(&moderation);
        community(0).community().channels.channels.push_back(voiceChannel("v2", "stage", 2));
        window.resize(1280, 700);
        notices = new TransientNoticeHost(&window);
    }
    // The view is still null if a test failed before showing the column. The ban dialog and the
    // moderation service are global: the first may refer to locals of a finished test, the second
    // points to a member of this fixture, so both are cleared before the fixture goes.
    void TearDown() override {
        if (view && view->memberActions().openMenu())
            view->memberActions().openMenu()->close();
        PeopleDialogSeams::instance().ban = nullptr;
        ModerationService::setInstance(nullptr);
        ChannelColumnTest::TearDown();
    }

    // Replaces the server's whole record of the signed-in user. Each test calls it before the
    // column starts.
    void grantOwn(qint64 bits) {
        community(0).state().members[ownId()] = testing::memberRecord(ownId(), bits);
    }
    // seat() has to come first, since the extra fields are merged into the seat it makes. With
    // {"mic_enabled", false}, update() overwrites that one key and leaves the others alone. The
    // member record is written anew and replaces one that the user already had.
    void seatMember(const QString& channelId, const QString& userId, Json extra = Json::object()) {
        seat(channelId, userId);
        community(0).state().members[userId.toStdString()] = testing::memberRecord(userId.toStdString());
        community(0).community().voice.seats[userId].user.update(extra);
    }
    // The column as a part of a window `width` wide.
    void showInWindow(int width = 1280) {
        // Bob must already sit in "c2" by now: the wait at the end looks for his row and fails
        // without it.
        startColumn(inputsFor("s1"));
        window.resize(width, 700);
        view = std::make_unique<ChannelListView>(*column, services());
        // From here on the window, as Qt parent, would delete the view as well as the unique_ptr,
        // so the view has to be released before the window is destroyed. setParent() also hides a
        // widget; showing the window afterwards brings the view up with it.
        view->setParent(&window);
        view->setGeometry(0, 0, ChannelListView::kWidth, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitUntil([&] { return row("member:c2:bob") != nullptr; }));
    }
    VoiceMemberMenu* rightClick(const QString& key) {
        // sendEvent() delivers the event before it returns, so the open menu can be read straight
        // away. A null result means that the row opened none, which the test without rights relies
        // on.
        const QPoint at = view->rows().rowRect(key).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->rows().viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->rows().viewport(), &event);
        return view->memberActions().openMenu();
    }
    // Null when nothing has that object name, so the tests also use it to show that an action is
    // not offered.
    QAbstractButton* button(QWidget* in, const char* name) { return in->findChild<QAbstractButton*>(name); }
    // Reads the seat on the server and not the row in the column. A seat without the flag yields a
    // null Json, which counts as not muted; the type is asked first because get<bool>() throws on
    // anything but a boolean.
    bool bobServerMuted() {
        const Json flag =
            community(0).community().voice.seats.value("bob").user.value("server_muted", Json());
        return flag.is_boolean() && flag.get<bool>();
    }

    // Compares with the translation of the key, so the test does not depend on the wording. It
    // waits because the notice follows the server's refusal and not the click itself.
    bool noticeShows(const char* key) {
        return waitUntil(
            [&] { return notices->isShowing() && notices->text() == l10n::tr(QString::fromLatin1(key)); });
    }

    // Built from the base's config before SetUp() runs; SetUp() only makes it the current
    // instance.
    ModerationService moderation{config};
    QWidget window;
    TransientNoticeHost* notices = nullptr; // the window's, as the app's window has one
};

TEST_F(VoiceMemberRowsTest, AModeratorMayOpenAndDragOtherPeopleButNotThemselvesOrABot) {
    grantOwn(grant::manageMembers | grant::muteMembers);
    seatMember("c2", "bob");
    seatMember("c2", "bot:7");
    // Uses seat() and not seatMember(), which would write a new member record over the one
    // grantOwn() has just set.
    seat("v2", QString::fromStdString(ownId()));
    showInWindow();
    const QString me = QStringLiteral("member:v2:") + QString::fromStdString(ownId());
    // showInWindow() waited for Bob's row alone, so the other two need a wait of their own.
    ASSERT_TRUE(waitUntil([&] { return row(me) && row("member:c2:bot:7"); }));

    EXPECT_TRUE(row("member:c2:bob")->memberMenu);
    EXPECT_TRUE(row("member:c2:bob")->memberDraggable);
    EXPECT_FALSE(row("member:c2:bot:7")->memberMenu);
    EXPECT_FALSE(row("member:c2:bot:7")->memberDraggable);
    EXPECT_FALSE(row(me)->memberMenu);
    EXPECT_FALSE(row(me)->memberDraggable);
    EXPECT_TRUE(row(me)->memberGhost) << "listed where the user is not connected";

    // Below the wide breakpoint people are no longer dragged; the rows follow the window.
    window.resize(900, 700);
    EXPECT_TRUE(waitUntil([&] { return !row("member:c2:bob")->memberDraggable; }));
    // The menu does not depend on the width: going from 1280 to 900 turns off only the dragging.
    EXPECT_TRUE(row("member:c2:bob")->memberMenu);
}

TEST_F(VoiceMemberRowsTest, WithoutRightsAPresenceRowHasNoMenuAndDoesNotDrag) {
    grantOwn(grant::everyone);
    seatMember("c2", "bob");
    showInWindow();
    EXPECT_FALSE(row("member:c2:bob")->memberMenu);
    EXPECT_FALSE(row("member:c2:bob")->memberDraggable);
    EXPECT_EQ(rightClick("member:c2:bob"), nullptr);

    const QPoint at = view->rows().rowRect("member:c2:bob").center();
    const QPoint stage = view->rows().rowRect("v2").center();
    QTest::mousePress(view->rows().viewport(), Qt::LeftButton, {}, at);
    // The same 12 pixels start a drag in the test where the user has the right, so here it is the
    // row that prevents it and not too short a move.
    QTest::mouseMove(view->rows().viewport(), at + QPoint(0, 12));
    EXPECT_FALSE(view->rows().drag().has_value());
    QTest::mouseRelease(view->rows().viewport(), Qt::LeftButton, {}, stage);
    EXPECT_EQ(community(0).community().voice.seats.value("bob").channelId, "c2");
}

TEST_F(VoiceMemberRowsTest, TheMenuOffersWhatTheRightsAllowAndServerMutesThroughTheServer) {
    grantOwn(grant::manageMembers | grant::muteMembers);
    // With his microphone off, Bob's line has one mark of his own to compare with the one after
    // the moderator's mute.
    seatMember("c2", "bob", {{"mic_enabled", false}});
    showInWindow();

    VoiceMemberMenu* menu = rightClick("member:c2:bob");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(button(menu, "voice_member_server_mute"));
    EXPECT_TRUE(button(menu, "voice_member_disconnect"));
    EXPECT_TRUE(button(menu, "voice_member_kick"));
    EXPECT_FALSE(button(menu, "voice_member_server_deafen")) << "no deafen right";
    EXPECT_FALSE(button(menu, "voice_member_ban")) << "no ban dialog installed";
    EXPECT_FALSE(menu->findChild<QWidget*>("voice_member_volume")) << "volume is for the room the user is in";
    EXPECT_FALSE(button(menu, "voice_member_watch"));

    const QList<ChannelRowDelegate::MemberMark> before =
        ChannelRowDelegate::memberMarksOf(*row("member:c2:bob"), view->rows().rowRect("member:c2:bob"));
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before[0].tooltipKey, "mute");

    QTest::mouseClick(button(menu, "voice_member_server_mute"), Qt::LeftButton);
    // The server's seat changes first and the row learns of it later. Waiting for each in turn
    // tells a request that failed from an update that did not reach the column.
    ASSERT_TRUE(waitUntil([&] { return bobServerMuted(); }));
    ASSERT_TRUE(waitUntil([&] { return row("member:c2:bob")->memberServerMuted; }));
    const QList<ChannelRowDelegate::MemberMark> after =
        ChannelRowDelegate::memberMarksOf(*row("member:c2:bob"), view->rows().rowRect("member:c2:bob"));
    // Still a single mark: the moderator's mute takes the place of Bob's own and does not add a
    // second microphone.
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].icon, ChannelIcon::micOff);
    EXPECT_EQ(after[0].tooltipKey, "voice_server_muted_tooltip");
    EXPECT_NE(after[0].colour, before[0].colour) << "a moderator's mute reads apart from the member's own";

    // Unmuting is offered now; the server refuses a mute it has no seat for, and the user hears of it.
    menu = rightClick("member:c2:bob");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(button(menu, "voice_member_server_mute"));
    EXPECT_EQ(button(menu, "voice_member_server_mute")->text(),
              l10n::tr(QStringLiteral("voice_server_unmute")));
    community(0).community().voice.seats.remove("bob");
    // The menu was opened while Bob still had his seat, so the button is there to click although
    // the server can no longer carry out the request.
    QTest::mouseClick(button(menu, "voice_member_server_mute"), Qt::LeftButton);
    EXPECT_TRUE(noticeShows("action_failed"));
}

TEST_F(VoiceMemberRowsTest, KickAsksFirstAndBanOpensTheInstalledDialog) {
    grantOwn(grant::manageMembers);
    seatMember("c2", "bob");
    QString bannedName;
    // Set before the menu opens, because the menu offers a ban only when a dialog is installed.
    // The lambda refers to a local of this test, so it must not stay installed after it;
    // TearDown() clears it.
    PeopleDialogSeams::instance().ban = [&](QWidget*, QString name, QString) -> QCoro::Task<bool> {
        bannedName = name;
        co_return false;
    };
    showInWindow();

    VoiceMemberMenu* menu = rightClick("member:c2:bob");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(button(menu, "voice_member_ban"));
    QTest::mouseClick(button(menu, "voice_member_ban"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return bannedName == u"bob"; }));

    menu = rightClick("member:c2:bob");
    ASSERT_TRUE(menu);
    QTest::mouseClick(button(menu, "voice_member_kick"), Qt::LeftButton);
    QAbstractButton* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The search starts from every top-level widget, so it finds the button whatever the
        // dialog's parent is. Hidden windows are passed over, so a dialog that was closed but not
        // yet deleted is not picked.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = top->isVisible() ? top->findChild<QAbstractButton*>("kick_confirm") : nullptr)
                confirm = found;
        return confirm != nullptr;
    }));
    EXPECT_TRUE(community(0).state().members.contains("bob")) << "nothing before the answer";
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Looks at the server's members and not at the voice seats: a kick takes Bob out of the
    // server, not just out of the channel.
    EXPECT_TRUE(waitUntil([&] { return !community(0).state().members.contains("bob"); }));
}

TEST_F(VoiceMemberRowsTest, ADraggedPersonMovesToTheChannelDroppedOnAndARefusalSaysSo) {
    grantOwn(grant::manageMembers);
    seatMember("c2", "bob");
    seatMember("c2", "cleo");
    showInWindow();
    ASSERT_TRUE(waitUntil([&] { return row("member:c2:cleo") != nullptr; }));
    // Presses on a person's row, starts the drag and lets go on the channel's row. An ASSERT in
    // here leaves only the lambda, so the checks after a call still run.
    const auto dragOnto = [&](const QString& key, const QString& channelKey) {
        const QPoint at = view->rows().rowRect(key).center();
        QTest::mousePress(view->rows().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(view->rows().viewport(), at + QPoint(0, 12));
        ASSERT_TRUE(view->rows().drag().has_value());
        const QPoint target = view->rows().rowRect(channelKey).center();
        QTest::mouseMove(view->rows().viewport(), target);
        // Taken with the button still down, so the picture shows the drag itself. Both calls save
        // under the same name and the later one stays.
        if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
            view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_row_drag.png"));
        QTest::mouseRelease(view->rows().viewport(), Qt::LeftButton, {}, target);
    };

    dragOnto("member:c2:bob", "v2");
    EXPECT_TRUE(
        waitUntil([&] { return community(0).community().voice.seats.value("bob").channelId == u"v2"; }));
    // Both halves matter: a new row under the stage with the old one left in place would list Bob
    // twice.
    EXPECT_TRUE(waitUntil([&] { return row("member:v2:bob") && !row("member:c2:bob"); }));

    // Cleo left before the drop: the server has nobody to move.
    community(0).community().voice.seats.remove("cleo");
    // Only the server's state has lost the seat. The row is still in the column, which is why it
    // can be picked up at all.
    dragOnto("member:c2:cleo", "v2");
    EXPECT_TRUE(noticeShows("voice_move_failed"));
}

// The room's speakers, its push-to-talk and the clan tags a member wears reach the rows of the
// room the user is in.
TEST_F(VoiceMemberRowsTest, TheRoomsRowsKnowWhoSpeaksAndTheirClanTag) {
    grantOwn(grant::everyone);
    const QString me = QString::fromStdString(ownId());
    seatMember("c2", me);
    seatMember("c2", "bob", {{"username", "Bob"}});
    // Cleo's participant entry below does not say that she speaks; her line has to learn it from
    // ptt_active in her seat.
    seatMember("c2", "cleo", {{"username", "Cleo"}, {"ptt_active", true}});
    rememberClan(QStringLiteral("bob"), {{"clan_tag", "OWL"}, {"clan_server_name", "Owls"}});
    showInWindow();
    // This is a copy, so the changes below reach the column only through setInputs().
    ChannelListInputs inputs = column->inputs();
    inputs.connectedVoiceChannelId = QStringLiteral("c2");
    inputs.username = QStringLiteral("Ada");
    VoiceRoomMember self{me, QStringLiteral("Ada"), true, true, false, false};
    // Bob alone is given a seventh value, and his line is the one expected to speak without
    // push-to-talk.
    VoiceRoomMember bob{QStringLiteral("bob"), QStringLiteral("Bob"), false, true, false, false, true};
    VoiceRoomMember cleo{QStringLiteral("cleo"), QStringLiteral("Cleo"), false, false, false, false};
    inputs.voiceParticipants = {self, bob, cleo};
    ChannelColumnVoice voice;
    voice.connectedVoiceChannel = Json{{"id", "c2"}, {"name", "lounge"}};
    view->setInputs(inputs, voice);
    // Her row comes from the seat and may be there before the new inputs are applied. The identity
    // is what shows that the room's participants have reached it.
    ASSERT_TRUE(
        waitUntil([&] { return row("member:c2:cleo") && row("member:c2:cleo")->memberIdentity == u"cleo"; }));
    EXPECT_TRUE(row("member:c2:bob")->memberSpeaking);
    EXPECT_TRUE(row("member:c2:cleo")->memberSpeaking) << "holding the push-to-talk key";
    EXPECT_FALSE(row(QStringLiteral("member:c2:") + me)->memberSpeaking);
    ASSERT_TRUE(row("member:c2:bob")->memberClan.has_value());
    EXPECT_EQ(row("member:c2:bob")->memberClan->tag, "OWL");
    EXPECT_FALSE(row("member:c2:cleo")->memberClan.has_value());

    // The user's own push-to-talk comes from the column's voice state and not from a seat. Nothing
    // else changes between the two calls, so this flag alone must light the line.
    voice.pttActive = true;
    view->setInputs(inputs, voice);
    EXPECT_TRUE(waitUntil([&] { return row(QStringLiteral("member:c2:") + me)->memberSpeaking; }));
}

// The user's own line says it is theirs, while their picture keeps the name, and so the initial
// and colour, that everyone else's column draws for them.
TEST_F(VoiceMemberRowsTest, TheOwnLineMarksTheUserButItsPictureKeepsTheirName) {
    grantOwn(grant::everyone);
    const QString me = QString::fromStdString(ownId());
    seatMember("c2", me);
    seatMember("c2", "bob", {{"username", "Bob"}});
    showInWindow();
    ChannelListInputs inputs = column->inputs();
    inputs.connectedVoiceChannelId = QStringLiteral("c2");
    // The user was seated without a name, so "Ada" has to come from the inputs.
    inputs.username = QStringLiteral("Ada");
    inputs.voiceParticipants = {{me, QStringLiteral("Ada"), true, true, false, false},
                                {QStringLiteral("bob"), QStringLiteral("Bob"), false, true, false, false}};
    ChannelColumnVoice voice;
    voice.connectedVoiceChannel = Json{{"id", "c2"}, {"name", "lounge"}};
    view->setInputs(inputs, voice);
    const QString own = QStringLiteral("member:c2:") + me;
    ASSERT_TRUE(waitUntil([&] { return row(own) && row("member:c2:bob"); }));
    EXPECT_EQ(row(own)->title, QStringLiteral("Ada ") + l10n::tr(QStringLiteral("you_suffix")));
    EXPECT_EQ(row(own)->memberName, u"Ada");
    EXPECT_EQ(row("member:c2:bob")->memberName, u"Bob");
}

// A voice member's line as the column's delegate lays out its marks.
ChannelListRow memberLine(const QString& identity, double volume, bool self = false) {
    // The camera is on and the microphone off, so each line made here has two marks before a
    // volume badge is counted. An empty identity stands for a person under a channel the user is
    // not in.
    ChannelListRow row;
    row.kind = ChannelListRow::Kind::voiceMember;
    row.key = QStringLiteral("member:c2:bob");
    row.title = QStringLiteral("Bob");
    row.userId = QStringLiteral("bob");
    row.menuUserId = QStringLiteral("bob");
    row.memberIdentity = identity;
    row.memberIsSelf = self;
    row.memberVolume = volume;
    row.memberCamera = true;
    row.micEnabled = false;
    return row;
}

struct VolumeBadgeCase {
    std::string name;
    ChannelListRow row;
    bool badge;
};

class VoiceMemberVolumeBadgeTest : public ::testing::TestWithParam<VolumeBadgeCase> {};

TEST_P(VoiceMemberVolumeBadgeTest, StandsBetweenTheCameraAndTheMicrophoneOfANearlySilencedMember) {
    const QRect line(0, 100, 280, ChannelRowDelegate::kMemberHeight);
    const QList<ChannelRowDelegate::MemberMark> marks =
        ChannelRowDelegate::memberMarksOf(GetParam().row, line);
    // Three marks mean camera, badge and microphone; two mean that the badge is missing and
    // nothing else.
    ASSERT_EQ(marks.size(), GetParam().badge ? 3 : 2);
    EXPECT_EQ(marks.first().icon, ChannelIcon::videoCamera);
    EXPECT_EQ(marks.last().icon, ChannelIcon::micOff);
    if (!GetParam().badge)
        return;
    const ChannelRowDelegate::MemberMark& badge = marks[1];
    ASSERT_TRUE(badge.volume.has_value());
    EXPECT_DOUBLE_EQ(*badge.volume, GetParam().row.memberVolume);
    EXPECT_EQ(badge.tooltipKey, "user_volume_badge_tooltip");
    EXPECT_EQ(badge.rect.height(), 14);
    EXPECT_GT(badge.rect.width(), 14) << "the icon and the percentage";
    // The marks run from right to left: the camera is the rightmost and the microphone the
    // leftmost. QRect::right() is the last pixel inside, so with a camera starting at 200 the
    // badge may end at 196 at most, which leaves three empty pixels.
    EXPECT_LE(badge.rect.right(), marks[0].rect.left() - 4);
    EXPECT_GE(badge.rect.left(), marks[2].rect.right() + 4);
}

// The bound lies above 0.17 and at or below 0.5. A volume of zero still gets the badge, while the
// user's own line and a line without an identity get none even at 0.1.
INSTANTIATE_TEST_SUITE_P(
    Table, VoiceMemberVolumeBadgeTest,
    ::testing::Values(VolumeBadgeCase{"a tenth", memberLine("bob", 0.1), true},
                      VolumeBadgeCase{"silenced", memberLine("bob", 0.0), true},
                      VolumeBadgeCase{"just below the bound", memberLine("bob", 0.17), true},
                      VolumeBadgeCase{"half", memberLine("bob", 0.5), false},
                      VolumeBadgeCase{"full", memberLine("bob", 1.0), false},
                      VolumeBadgeCase{"the user's own line", memberLine("bob", 0.1, true), false},
                      VolumeBadgeCase{"under a channel the user is not in", memberLine("", 0.1), false}),
    testing::NamedCase());

// The column's lines painted on the app's clock: speech rings a member's avatar, a worn banner
// lies under the line and a clan tag follows the name.
class VoiceMemberLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The speaking fade runs on this clock, so it stands still while a test takes its
        // pictures.
        Clock::setInstance(&clock);
        rows.resize(280, 200);
        rows.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows));
    }
    // Remembered banners are kept outside the fixture and would still be worn in the next test.
    void TearDown() override {
        clearWornBanners();
        Clock::setInstance(nullptr);
    }
    // Handles the events that are waiting after the change, so a test reads and paints rows that
    // are up to date.
    void show(QList<ChannelListRow> lines) {
        rows.setRows(std::move(lines));
        QCoreApplication::processEvents();
    }
    QImage drawn() { return rows.viewport()->grab().toImage(); }
    // The avatar's circle of a line.
    QRectF circleOf(const QString& key) {
        // Repeats the delegate's layout: 48 pixels past the side margin, 2 below the top of the
        // line, 20 across. If the delegate's numbers change, these must follow, and so must those
        // in the banner test.
        const QRect line = rows.rowRect(key);
        return {double(line.left() + ChannelRowDelegate::kSideMargin + 48), double(line.top() + 2), 20, 20};
    }
    // Green has to lead clearly, by 60 over red and 30 over blue. A colour of (60, 180, 100)
    // passes, since 180 is above both 120 and 130; a grey of any brightness does not.
    static bool greenish(const QColor& c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 30; }

    ManualClock clock;
    ChannelRowsView rows;
};

TEST_F(VoiceMemberLookTest, SpeechRingsTheAvatarAtOnceAndLetsGoAfterTheHold) {
    ChannelListRow bob = memberLine("bob", 1.0);
    bob.memberSpeaking = true;
    show({bob});
    const QString key = bob.key;
    // No time has passed on the clock yet, so the fade is still at its start.
    EXPECT_DOUBLE_EQ(rows.speakingLevel(key), 0);
    clock.advance(ChannelRowsView::kSpeakingFadeMs + 20);
    EXPECT_DOUBLE_EQ(rows.speakingLevel(key), 1);
    const QRectF circle = circleOf(key);
    // Both points lie outside the avatar at half its height. With the circle's left edge at 60,
    // the ring is looked for at 59 and the wider glow at 56.
    const QPoint ringPoint(int(circle.left()) - 1, int(circle.center().y()));
    const QPoint glowPoint(int(circle.left()) - 4, int(circle.center().y()));
    QImage picture = drawn();
    EXPECT_TRUE(greenish(picture.pixelColor(ringPoint)))
        << picture.pixelColor(ringPoint).name().toStdString();
    EXPECT_TRUE(greenish(picture.pixelColor(glowPoint)))
        << picture.pixelColor(glowPoint).name().toStdString();

    bob.memberSpeaking = false;
    show({bob});
    // Counted from the end of speech, this stops 10 ms before the hold runs out, with the level
    // still full. The next step lands half a fade past the hold, so the level is somewhere
    // between. The last one adds a whole fade, which makes one and a half, and the level is back
    // at 0.
    clock.advance(SpeakingHold::kHoldMs - 10);
    EXPECT_DOUBLE_EQ(rows.speakingLevel(key), 1) << "held through a short pause";
    clock.advance(10 + ChannelRowsView::kSpeakingFadeMs / 2);
    EXPECT_GT(rows.speakingLevel(key), 0);
    EXPECT_LT(rows.speakingLevel(key), 1);
    clock.advance(ChannelRowsView::kSpeakingFadeMs);
    EXPECT_DOUBLE_EQ(rows.speakingLevel(key), 0);
    picture = drawn();
    EXPECT_FALSE(greenish(picture.pixelColor(glowPoint)))
        << picture.pixelColor(glowPoint).name().toStdString();
}

TEST_F(VoiceMemberLookTest, TheBannerLiesUnderTheLineAndTheClanTagFollowsTheName) {
    ChannelListRow dressed = memberLine("bob", 1.0);
    // With the camera off and the microphone on, the line has no marks, so nothing but the clan
    // tag is expected after the name.
    dressed.memberCamera = false;
    dressed.micEnabled = true;
    dressed.memberClan = ClanTag{QStringLiteral("OWL"), QStringLiteral("s9"), QStringLiteral("Owls")};
    ChannelListRow plain = dressed;
    plain.key = QStringLiteral("member:c2:cleo");
    // The banner is remembered for "bob", so this line needs another id to go without one. Its
    // title stays "Bob", so that the text of both lines is the same and cannot count as a
    // difference.
    plain.userId = plain.menuUserId = plain.memberIdentity = QStringLiteral("cleo");
    plain.memberClan.reset();
    // Has to come before the grab, since the lines are painted with the banners known at that
    // time.
    rememberBanner(QStringLiteral("bob"), Json(bannerCatalog().first().id.toStdString()));
    show({dressed, plain});
    const QImage picture = drawn();
    const QRect bobLine = rows.rowRect(dressed.key);
    const QRect cleoLine = rows.rowRect(plain.key);
    // 48 pixels lead to the avatar, 20 are the avatar itself and 8 the gap before the name.
    const int nameLeft = bobLine.left() + ChannelRowDelegate::kSideMargin + 48 + 20 + 8;
    const int nameEnd = nameLeft + QFontMetrics(appFont(13)).horizontalAdvance(QStringLiteral("Bob"));
    // Counts the pixels that differ at the same place in both lines; top and bottom are measured
    // from the top of each line. The first check covers 60 by 4 pixels and wants more than 40 of
    // the 240 to differ, the second 25 by 12 and more than 30 of 300. The margins leave room for
    // parts of a banner or tag that match the plain line.
    const auto differing = [&](int fromX, int toX, int top, int bottom) {
        int count = 0;
        for (int x = fromX; x < toX; ++x)
            for (int y = top; y < bottom; ++y)
                count +=
                    picture.pixelColor(x, bobLine.top() + y) != picture.pixelColor(x, cleoLine.top() + y);
        return count;
    };
    // Below the content, where no text or mark stands: only a banner makes the two lines differ.
    EXPECT_GT(differing(nameLeft - 20, nameLeft + 40, 23, 27), 40) << "the banner under Bob's line";
    EXPECT_GT(differing(nameEnd + 5, nameEnd + 30, 6, 18), 30) << "the tag after Bob's name";
}

} // namespace
} // namespace belmiq

namespace belmiq {
namespace {

// Pictures of the rows to look at, dark and light, in a narrow and a wide window; set
// BELMIQ_SHOTS_DIR. The user is in "c2" with Bob, who wears a hat, a banner and a clan tag,
// speaks, shares his screen and was muted by a moderator, and Eve, whom the user turned down; on
// the stage Cleo was deafened by one and Dan, under his banner, has his camera on.
TEST_F(VoiceMemberRowsTest, PicturesOfTheVoiceMemberRows) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    grantOwn(grant::all);
    const QString me = QString::fromStdString(ownId());
    seatMember("c2", me);
    seatMember(
        "c2", "bob",
        {{"username", "Bob"}, {"mic_enabled", false}, {"server_muted", true}, {"screen_sharing", true}});
    seatMember("v2", "cleo", {{"username", "Cleo"}, {"deafened", true}, {"server_deafened", true}});
    seatMember("v2", "dan", {{"username", "Dan"}, {"camera_enabled", true}, {"mic_enabled", false}});
    showInWindow();
    ChannelListInputs inputs = column->inputs();
    inputs.connectedVoiceChannelId = QStringLiteral("c2");
    inputs.username = QStringLiteral("Ada");
    VoiceRoomMember self{me, QStringLiteral("Ada"), true, true, false, false};
    VoiceRoomMember bob{QStringLiteral("bob"), QStringLiteral("Bob"), false, false, false, true, true};
    // Eve has no seat on the server and is known from the room's participants alone. The volume of
    // 0.1 set for her below is low enough for the badge.
    VoiceRoomMember eve{QStringLiteral("eve"), QStringLiteral("Eve"), false, true, false, false};
    inputs.voiceParticipants = {self, bob, eve};
    rememberClan(QStringLiteral("bob"), {{"clan_tag", "OWL"}, {"clan_server_name", "Owls"}});
    rememberBanner(QStringLiteral("bob"), Json(bannerCatalog()[2].id.toStdString()));
    // Index 5 needs a catalogue of at least six banners.
    rememberBanner(QStringLiteral("dan"), Json(bannerCatalog()[5].id.toStdString()));
    inputs.roleHatForUser = [](const QString& userId) {
        return userId == u"bob" ? std::optional<QString>(QStringLiteral("wizard")) : std::nullopt;
    };
    ChannelColumnVoice voice;
    voice.connectedVoiceChannel = Json{{"id", "c2"}, {"name", "lounge"}};
    voice.userVolumes.insert(QStringLiteral("eve"), 0.1);
    view->setInputs(inputs, voice);
    ASSERT_TRUE(waitUntil([&] { return row("member:v2:dan") && row("member:c2:bob"); }));
    // The column's fade also runs on the manual clock, so without this step the pictures would
    // show no ring.
    clock.advance(ChannelRowsView::kSpeakingFadeMs); // Bob's ring in full
    for (const AppBrightnessMode mode : {AppBrightnessMode::dark, AppBrightnessMode::light}) {
        ThemeProvider::instance().brightness().setMode(mode);
        // 900 lies below the wide breakpoint and 1280 above it. With two themes this makes four
        // files, such as voice_rows_dark_900.png.
        for (const int width : {900, 1280}) {
            window.resize(width, 700);
            // The condition never holds, so this simply lets events run for the whole timeout, and
            // the new size and theme are painted before the grab. The result is of no interest.
            waitUntil([] { return false; }, 300);
            view->grab().save(
                QDir(folder).filePath(QStringLiteral("voice_rows_%1_%2.png")
                                          .arg(mode == AppBrightnessMode::dark ? "dark" : "light")
                                          .arg(width)));
        }
    }
    // The loop ends on light, and the theme provider is shared with the tests that follow in this
    // process, so dark is set again.
    ThemeProvider::instance().brightness().setMode(AppBrightnessMode::dark);
    clearWornBanners();
}

} // namespace
} // namespace belmiq
