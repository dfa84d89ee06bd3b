/*
 * Checks the members list from its plain rules up to the live widget: how members are split and
 * sorted, which menu entries a viewer's rights give, how role colours and sparks levels are worked
 * out, and then a MembersSidebar talking to a test server. The fixture tests fill the server's
 * state first and then call open, which builds the sidebar and waits for its first load. Debounce
 * delays are stepped with the fixture's clock, while waitUntil lets events and requests arrive.
 * Reloads are proved by counting GET /members requests against a number taken earlier.
 */
#include "core/api/api_client.h"
#include "core/constants/app_colors.h"
#include "core/services/bot_service.h"
#include "core/services/channel_service.h"
#include "core/services/moderation_service.h"
#include "core/services/profile_service.h"
#include "core/services/server_service.h"
#include "core/theme/theme_palette.h"
#include "features/members/member_buckets.h"
#include "features/members/member_row_rules.h"
#include "features/members/widgets/members_sidebar.h"
#include "shared/utils/sparks_levels.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/people_dialog_seams.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/sparks_level_badge.h"
#include "tests/support/community_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/thread_cpu_time.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// A UTC time in ISO form, with milliseconds. Two calls with the same argument can differ by a few
// milliseconds, so a test that needs equal times must copy one value.
QString recently(int secondsAgo = 0) {
    return QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODateWithMs);
}

// The id doubles as the username. Without lastSeen the key is left out altogether, which is a
// different case from a time that cannot be parsed.
Json person(const char* id, const char* status, std::optional<QString> lastSeen = std::nullopt) {
    Json profile = {{"id", id}, {"username", id}, {"status", status}};
    if (lastSeen)
        profile["last_seen"] = lastSeen->toStdString();
    return {{"user_id", id}, {"profiles", profile}};
}

// Keeps the order of the list, so comparing the result checks the sorting as well as who is in it.
QStringList idsOf(const QList<Json>& members) {
    QStringList ids;
    for (const Json& member : members)
        ids << QString::fromStdString(member["user_id"].get<std::string>());
    return ids;
}

} // namespace

TEST(MemberBucketsTest, BotsApartPresenceFirstAndOfflineByLastSeenWithStableTies) {
    const QString now = recently();
    Json textBot = person("text-bot", "online", now);
    textBot["is_bot"] = "true"; // only a real true makes a bot
    Json bot = person("bot", "offline");
    bot["is_bot"] = true;
    Json noProfile = {{"user_id", "bare"}};
    Json unparsable = person("garbled", "offline", QStringLiteral("yesterday"));
    const QList<Json> members = {
        person("old", "offline", recently(3600)),   bot,        person("busy", "busy", now),
        person("tie-a", "offline", recently(7200)), unparsable, person("away", "away", now),
        person("tie-b", "offline", recently(7200)), noProfile,  textBot,
        person("new", "offline", recently(600))};
    // The tie pair must share one time to the millisecond.
    Json tieA = members[3], tieB = members[6];
    tieB["profiles"]["last_seen"] = tieA["profiles"]["last_seen"];
    QList<Json> input = members;
    input[6] = tieB;
    const MemberBuckets buckets = splitMembersForDisplay(input);
    EXPECT_EQ(idsOf(buckets.bots), QStringList{"bot"});
    // Busy and away count as present. These three share one last-seen time and come out in their
    // input order. The bot flag of text-bot is a string, so it stays among the people.
    EXPECT_EQ(idsOf(buckets.online), (QStringList{"busy", "away", "text-bot"}));
    // The member seen 600 seconds ago comes before the one seen 3600 seconds ago. The tied pair,
    // at 7200 seconds, keeps its input order. Last come the member whose time cannot be parsed and
    // the one with no profile at all, again in input order.
    EXPECT_EQ(idsOf(buckets.offline), (QStringList{"new", "old", "tie-a", "tie-b", "garbled", "bare"}));
}

TEST(MemberRowRulesTest, TheMenuFollowsTheRowAndTheViewersRights) {
    // Each right is a single bit, so rights are combined with a bitwise or: server and members
    // together are 0x820. The administrator bit stands alone here, and the cases show that it
    // implies the others.
    const qint64 admin = 0x40, members = 0x20, roles = 0x10, timeout = 0x40000, server = 0x800;
    struct Case {
        const char* what;
        MemberRowFacts row;
        qint64 bits;
        QStringList entries;
    } cases[] = {
        {"the owner's row to an administrator", {.owner = true}, admin, {}},
        {"the owner's own row with Manage Roles", {.owner = true, .self = true}, roles, {"profile", "roles"}},
        {"one's own row with Manage Roles", {.self = true}, roles, {"profile", "roles"}},
        {"one's own row without", {.self = true}, members, {}},
        {"a bot with Manage Server only", {.bot = true}, server, {"profile", "remove_bot"}},
        {"a bot with Manage Members too",
         {.bot = true},
         server | members,
         {"profile", "nickname", "remove_bot"}},
        {"a member with Timeout only", {}, timeout, {"profile", "timeout"}},
        {"a member to an administrator",
         {},
         admin,
         {"profile", "nickname", "roles", "timeout", "kick", "ban"}},
        {"a member without rights", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entries are compared in order, and an empty list means the row offers no menu.
        // Rights alone do not decide: an administrator gets nothing on the owner's row, and a bot
        // gets remove_bot where a member would get kick and ban.
        EXPECT_EQ(memberMenuEntries(c.row, memberRightsOf(c.bits)), c.entries);
    }
    EXPECT_EQ(memberRightsOf(admin), (MemberRights{true, true, true, true}))
        << "Administrator alone gives all four";
}

TEST(MemberRowRulesTest, RoleColoursOfSixOrEightDigitsNameTheNameElseItKeepsTheDefault) {
    // The leading # is optional. Six digits give an opaque colour, while the first two of eight
    // digits are the alpha, so 805865F2 has alpha 0x80.
    EXPECT_EQ(roleColorOf("#5865F2"), QColor(0xFF5865F2));
    EXPECT_EQ(roleColorOf("5865F2"), QColor(0xFF5865F2));
    EXPECT_EQ(roleColorOf("FF5865F2"), QColor(0xFF5865F2));
    EXPECT_EQ(roleColorOf("805865F2")->alpha(), 0x80);
    EXPECT_EQ(roleColorOf("abc"), std::nullopt) << "not read as the invisible 0x00000ABC";
    EXPECT_EQ(roleColorOf("zzz"), std::nullopt);
    // Equal positions: the role listed first gives the colour; a malformed winner gives none.
    const Json tie =
        Json::array({{{"color", "#112233"}, {"position", 2}}, {{"color", "#445566"}, {"position", 2}}});
    // The expected colour comes from the first role alone, not from a literal, so this checks only
    // which role wins and holds even if the colour is adjusted on the way. The mask drops the
    // alpha.
    EXPECT_EQ(memberNameColor(tie)->rgb() & 0xFFFFFF,
              memberNameColor(Json::array({tie[0]}))->rgb() & 0xFFFFFF);
    // The role with the highest position decides even when its colour is malformed; the name then
    // has no role colour.
    EXPECT_EQ(memberNameColor(Json::array({{{"color", "abc"}, {"position", 5}}})), std::nullopt);
}

TEST(SparksLevelsTest, TheLadderFindsLevelNextLevelAndProgress) {
    const QList<SparksLevel>& ladder = defaultSparksLevels();
    struct Case {
        qint64 total;
        int level; // 0: none
        int next;  // 0: none
        double progress;
    } cases[] = {{0, 0, 1, 0},    {49, 0, 1, 0.98}, {50, 1, 2, 0},
                 {75, 1, 2, 0.5}, {10000, 8, 0, 1}, {25000, 8, 0, 1}};
    // Progress is the share of the way from the reached level to the next. A total of 49 is 49/50
    // = 0.98 of the way to level 1, and 75 is halfway between 50 and 100. From 10000 on there is
    // no next level and progress stays at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(sparksLevelFor(c.total, ladder).value_or(SparksLevel{}).level, c.level);
        EXPECT_EQ(sparksNextLevel(c.total, ladder).value_or(SparksLevel{}).level, c.next);
        EXPECT_DOUBLE_EQ(sparksLevelProgress(c.total, ladder), c.progress);
    }
    QList<SparksLevel> storage;
    // Addresses are compared, which shows that the default ladder itself is returned and not an
    // equal copy. A list of the wrong length is treated like no list.
    EXPECT_EQ(&sparksLevelsWith(QList<qint64>{1, 2, 3, 4, 5, 6, 7}, storage), &ladder)
        << "seven values: the default";
    EXPECT_EQ(&sparksLevelsWith(std::nullopt, storage), &ladder);
    const QList<SparksLevel>& odd =
        sparksLevelsWith(QList<qint64>{100, 50, 250, 500, 1000, 2500, 5000, 10000}, storage);
    // A level keeps the number of its place in the list even when the values are out of order. A
    // total of 60 has passed 50, the second value, so it is level 2. The next value above is 100,
    // the first one, so the next level is 1, and progress is (60 - 50) / (100 - 50) = 0.2.
    EXPECT_EQ(sparksLevelFor(60, odd)->level, 2);
    EXPECT_EQ(sparksNextLevel(60, odd)->level, 1);
    EXPECT_DOUBLE_EQ(sparksLevelProgress(60, odd), 0.2);
    // Levels are numbered 1 to 8, so 0 and 9 lie just outside and give nothing. Pack looks behave
    // differently: a number below or above their range still gives a look.
    EXPECT_EQ(defaultSparksLevel(0), std::nullopt);
    EXPECT_EQ(defaultSparksLevel(9), std::nullopt);
    EXPECT_EQ(sparksPackLook(-2).layout, SparksPackLayout::single);
    EXPECT_EQ(sparksPackLook(9).layout, SparksPackLayout::burst);
}

namespace {

// The app's user on a community with members, and the sidebar beside its channel.
class MembersSidebarTest : public belmiq::testing::CommunityTest {
protected:
    // The base fixture must be set up first, because the steps below use its config and server.
    // The server service is given the fixture's own profile and bot services. The moderation and
    // bot services are also installed as instances, since the sidebar's constructor does not take
    // them. The community's owner is u-owner, which the menu test relies on.
    void SetUp() override {
        CommunityTest::SetUp();
        ServerService::Clients clients = ServerService::clientsOf(config);
        clients.profiles = &profiles;
        clients.bots = &bots;
        servers = std::make_unique<ServerService>(clients);
        ModerationService::setInstance(&moderation);
        BotService::setInstance(&bots);
        server->state().servers = Json::array({{{"id", "s-1"}, {"name", "s-1"}, {"owner_id", "u-owner"}}});
    }
    // The sidebar goes first, while the services it may use are still installed. The dialog seams
    // are shared by the whole process, so they are reset here; otherwise a ban or timeout dialog
    // set by one test would add menu entries in the next.
    void TearDown() override {
        sidebar.reset();
        PeopleDialogSeams::instance() = PeopleDialogSeams();
        ModerationService::setInstance(nullptr);
        BotService::setInstance(nullptr);
        CommunityTest::TearDown();
    }
    // Writes the member to two places: the community's member list and the server's profiles. Keys
    // in extra replace the default ones whole and are not merged, so a caller that passes
    // "profiles" must give the complete profile, id and status included.
    void addMember(const std::string& id, const char* status, Json extra = Json::object()) {
        Json member = {
            {"user_id", id},
            {"profiles",
             {{"id", id}, {"username", id}, {"status", status}, {"last_seen", recently().toStdString()}}}};
        for (const auto& [key, value] : extra.items())
            member[key] = value;
        community.state().members[id] = member;
        server->state().profiles[id] = member["profiles"];
    }
    // An empty server id stands for s-1, the community made in SetUp. A load that never ends is
    // recorded as a failure, but the test goes on, since this helper returns a reference and
    // cannot use a fatal assertion.
    MembersSidebar& open(MembersSidebarInputs inputs) {
        inputs.serverId = inputs.serverId.isEmpty() ? QStringLiteral("s-1") : inputs.serverId;
        sidebar = std::make_unique<MembersSidebar>(inputs, *servers, channels, config);
        sidebar->resize(280, 700);
        sidebar->show();
        // Thousands of members take a while to load under the sanitizers on a busy machine.
        EXPECT_TRUE(waitUntil([&] { return !sidebar->isLoading(); }, 60000));
        return *sidebar;
    }
    int memberReads() { return requests("GET /members"); }

    // The order of these members matters: they are destroyed in reverse, so the sidebar goes
    // before the server service, and that one before the profile and bot services it points to.
    ProfileService profiles{config};
    BotService bots{BotService::clientsOf(config)};
    ChannelService channels{config};
    ModerationService moderation{config};
    std::unique_ptr<ServerService> servers;
    std::unique_ptr<MembersSidebar> sidebar;
};

} // namespace

TEST_F(MembersSidebarTest, TwentyPresenceEventsWithinASecondCauseOneReloadTwoSecondsAfterTheLast) {
    addMember("u-ada", "online");
    MembersSidebar& members = open({});
    const int before = memberReads();
    // The events are 50 ms apart, so all twenty fall within 1000 ms. Each must be seen before the
    // clock moves again, or several could be handled at the same clock time and the debounce would
    // not be restarted as intended.
    for (int i = 0; i < 20; ++i) {
        clock.advance(50);
        ASSERT_EQ(community.events().community().push(
                      {{"type", i % 2 ? "presence_update" : "bot_presence"}, {"user_id", "u-ada"}}),
                  1);
        ASSERT_TRUE(waitUntil([&] { return members.presenceEventsSeen() == i + 1; }));
    }
    // Stops one millisecond short of the delay. Waiting until no request is in flight makes sure a
    // reload started too early would already show in the count.
    clock.advance(MembersSidebar::kPresenceDebounceMs - 1);
    ASSERT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(memberReads(), before) << "none before two seconds after the last event";
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return memberReads() == before + 1; }));
    // Goes well past another full delay, so a second reload left over from one of the earlier
    // events would be noticed.
    clock.advance(5000);
    ASSERT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(memberReads(), before + 1);
    EXPECT_EQ(members.shownUserIds(), QStringList{"u-ada"});
}

TEST_F(MembersSidebarTest, AMemberWhoLeftIsShownOfflineAfterTheirPresenceEventThoughTheirProfileWasJustRead) {
    addMember("u-ada", "online");
    MembersSidebar& members = open({});
    ASSERT_EQ(members.list()->rowKeys(), (QStringList{"hdr_online", "on_u-ada"}));
    // Only the server's profile changes. The community's member record still says online, so a
    // reload that relied on that record alone would leave the row where it was.
    server->state().profiles["u-ada"]["status"] = "offline";
    ASSERT_EQ(community.events().community().push(
                  {{"type", "presence_update"}, {"user_id", "u-ada"}, {"status", "offline"}}),
              1);
    ASSERT_TRUE(waitUntil([&] { return members.presenceEventsSeen() == 1; }));
    const int before = memberReads();
    clock.advance(MembersSidebar::kPresenceDebounceMs);
    ASSERT_TRUE(waitUntil([&] { return memberReads() == before + 1 && !members.isLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    // Waits for the rows instead of checking them once, because the row may move only after the
    // load itself is reported as done.
    EXPECT_TRUE(waitUntil([&] {
        return members.list()->rowKeys() == QStringList({"hdr_offline", "off_u-ada"});
    })) << members.list()->rowKeys().join(", ").toStdString();
}

TEST_F(MembersSidebarTest, APrivateChannelListsItsViewersAndHandedMembersReplaceRowsWithoutARequest) {
    addMember("u-ada", "online");
    addMember("u-bob", "offline");
    addMember("u-bot", "online", {{"is_bot", true}, {"bot_online", true}});
    MembersSidebar& members = open({});
    // A row key joins the section and the user id, so one comparison covers the section order, the
    // headers and who is in each section. The count in the header includes the bot.
    EXPECT_EQ(members.list()->rowKeys(),
              (QStringList{"hdr_online", "on_u-ada", "hdr_offline", "off_u-bob", "hdr_bots", "bot_u-bot"}));
    EXPECT_TRUE(members.headerText().endsWith(QStringLiteral("· 3")));

    // A channel nobody may view lists nobody, whatever the member list says.
    Channel secret;
    secret.id = QStringLiteral("secret");
    secret.visibility = QStringLiteral("private");
    MembersSidebarInputs inputs = members.inputs();
    inputs.channel = secret;
    members.setInputs(inputs);
    EXPECT_TRUE(waitUntil([&] { return members.shownUserIds().isEmpty(); }));

    // The shell hands a new list for the same server and token: rows change, nothing is asked.
    inputs.channel.reset();
    members.setInputs(inputs);
    ASSERT_TRUE(waitUntil([&] { return members.shownUserIds().size() == 3; }));
    const int reads = memberReads();
    Member only;
    only.userId = QStringLiteral("u-cy");
    User cy;
    cy.id = only.userId;
    cy.username = QStringLiteral("cy");
    only.profile = cy;
    inputs.handedMembers = QList<Member>{only};
    inputs.handedVersion = 7;
    members.setInputs(inputs);
    // Nothing is waited for after setInputs: the handed list must be on screen when the call
    // returns, with no load started. The unchanged request count confirms the latter.
    EXPECT_EQ(members.shownUserIds(), QStringList{"u-cy"});
    EXPECT_FALSE(members.isLoading());
    EXPECT_EQ(memberReads(), reads);
}

TEST_F(MembersSidebarTest, ALoadThatEndsAfterTheShellHandedANewerListLeavesThatList) {
    addMember("u-ada", "online");
    MembersSidebar& members = open({});
    const int reads = memberReads();
    community.events().community().push({{"type", "presence_update"}});
    ASSERT_TRUE(waitUntil([&] { return members.presenceEventsSeen() == 1; }));
    clock.advance(MembersSidebar::kPresenceDebounceMs);
    // Waits only until the request is counted, not until its result is shown, so that the newer
    // list can be handed over while the load is still running.
    ASSERT_TRUE(waitUntil([&] { return memberReads() == reads + 1; })) << "the reload is on its way";
    Member cy;
    cy.userId = QStringLiteral("u-cy");
    MembersSidebarInputs inputs = members.inputs();
    inputs.handedMembers = QList<Member>{cy};
    inputs.handedVersion = 3;
    members.setInputs(inputs);
    ASSERT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    // The condition is never true, so this just keeps events running for 50 ms. A late result thus
    // has time to overwrite the handed list before the check.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(members.shownUserIds(), QStringList{"u-cy"});
}

TEST_F(MembersSidebarTest, TheMenuOffersWhatTheRightsAllowAndAFailedKickStillReloads) {
    addMember(ownId(), "online");
    addMember("u-owner", "online");
    addMember("u-bob", "online");
    MembersSidebarInputs inputs;
    inputs.permissions = 0x20 | 0x40000; // Manage Members and Timeout Members
    MembersSidebar& members = open(inputs);
    EXPECT_TRUE(members.menuEntriesFor("u-owner").isEmpty());
    EXPECT_TRUE(members.menuEntriesFor(QString::fromStdString(ownId())).isEmpty());
    EXPECT_EQ(members.menuEntriesFor("u-bob"), (QStringList{"profile", "nickname", "kick"}))
        << "timeout and ban appear once their dialogs are installed";
    // The ban and timeout entries depend on these functions being set. Their result does not
    // matter here, as the test never runs either entry.
    PeopleDialogSeams::instance().ban = [](QWidget*, QString, QString) -> QCoro::Task<bool> {
        co_return false;
    };
    PeopleDialogSeams::instance().timeout = [](QWidget*, QString, QString) -> QCoro::Task<bool> {
        co_return false;
    };
    EXPECT_EQ(members.menuEntriesFor("u-bob"),
              (QStringList{"profile", "nickname", "timeout", "kick", "ban"}));

    // The server refuses the kick (the user lacks the right there): a notice, then a reload anyway.
    const int reads = memberReads();
    // The coroutine runs until it waits for the confirm dialog, so the task is kept here, the
    // dialog is found and clicked, and only then is the task awaited. Awaiting it first would
    // block, with nobody to press the button.
    QCoro::Task<> kicking = members.runMenuEntry(QStringLiteral("u-bob"), QStringLiteral("kick"));
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == u"kick_dialog" && widget->isVisible())
                dialog = qobject_cast<ConfirmDialog*>(widget);
        return dialog != nullptr;
    }));
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("kick_confirm"), Qt::LeftButton);
    belmiq::testing::awaitTask(std::move(kicking));
    EXPECT_EQ(requests("DELETE /members/u-bob"), 1);
    // The reload must follow although the kick was refused, so the list again shows what the
    // server holds.
    EXPECT_TRUE(waitUntil([&] { return memberReads() == reads + 1; }));
}

TEST_F(MembersSidebarTest, FiveThousandMembersPaintOnlyTheRowsInView) {
    // Every third member, starting with the first, is online: 1667 online and 3333 offline, so
    // both sections are far longer than the view.
    for (int i = 0; i < 5000; ++i)
        addMember(
            "u-" + std::to_string(i), i % 3 ? "offline" : "online",
            {{"roles",
              Json::array({{{"id", "r1"}, {"name", "Regular"}, {"color", "#3BA55D"}, {"position", 1}}})}});
    MembersSidebar& members = open({});
    ASSERT_EQ(members.shownUserIds().size(), 5000);
    // A reload's cost on screen: the list handed over again, split and laid out.
    QList<Member> handed;
    for (int i = 0; i < 5000; ++i)
        handed.append(Member::fromJson(community.state().members["u-" + std::to_string(i)]));
    MembersSidebarInputs inputs = members.inputs();
    inputs.handedMembers = handed;
    inputs.handedVersion = 1;
    QElapsedTimer loadTimer;
    loadTimer.start();
    // The handed list is applied within this call, so the timer covers splitting and layout
    // without any network time. The figure is only printed; no limit is set on it.
    members.setInputs(inputs);
    const qint64 loadMs = loadTimer.elapsed();
    ASSERT_EQ(members.shownUserIds().size(), 5000);
    RowListView* list = members.list();
    QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // This thread's CPU time: the frames' own cost, however many other processes share the core.
    const qint64 paintStartNs = belmiq::testing::threadCpuNs();
    int frames = 0;
    int mostRows = 0;
    for (int step = 0; step < 60; ++step) {
        // Spreads 60 positions evenly from the top to the very end: step 0 gives 0 and step 59
        // gives the scroll bar's maximum.
        list->verticalScrollBar()->setValue(step * list->verticalScrollBar()->maximum() / 59);
        list->viewport()->render(&frame);
        mostRows = std::max(mostRows, list->lastPaintedRows());
        ++frames;
    }
    // Nanoseconds divided by 1e6 are milliseconds, then averaged over the 60 frames. Moving the
    // scroll bar is part of the measured cost.
    const double msPerFrame = double(belmiq::testing::threadCpuNs() - paintStartNs) / 1e6 / frames;
    std::printf(
        "[bench] members sidebar, 5000 members: split and lay out %lld ms, %.2f ms per scrolled frame, "
        "at most %d rows painted\n",
        static_cast<long long>(loadMs), msPerFrame, mostRows);
    EXPECT_LE(mostRows, 30) << "only the rows in view are painted";
    EXPECT_LT(msPerFrame, 50.0) << "a frame fits well inside a smooth scroll, even under the sanitizers";
}

TEST_F(MembersSidebarTest, PicturesOfTheMembersList) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const std::string now = recently().toStdString();
    const Json mod = {{"id", "r-mod"}, {"name", "Moderator"}, {"color", "#E67E22"}, {"position", 3}};
    const Json reg = {{"id", "r-reg"}, {"name", "Regular"}, {"color", "#3BA55D"}, {"position", 1}};
    addMember("u-owner", "online", {{"roles", Json::array({mod})}});
    // This profile replaces the default one from addMember whole, which is why it repeats the id,
    // status and last-seen time.
    addMember("u-ada", "online",
              {{"roles", Json::array({mod, reg})},
               {"profiles",
                {{"id", "u-ada"},
                 {"username", "ada"},
                 {"display_name", "Ada Lovelace"},
                 {"status", "online"},
                 {"last_seen", now},
                 {"status_message", "Counting engines"},
                 {"activity_name", "Obby Tower"},
                 {"activity_updated_at", now}}}});
    addMember("u-bob", "away", {{"roles", Json::array({reg})}});
    addMember("u-cy", "offline");
    // The role has the highest position but a malformed colour, so the picture shows a name in the
    // default colour.
    addMember("u-dee", "offline",
              {{"roles", Json::array({{{"name", "Broken"}, {"color", "abc"}, {"position", 9}}})}});
    addMember("u-bot", "online", {{"is_bot", true}, {"bot_online", true}});
    // The palette is shared by the whole application, so it is set before each sidebar is built,
    // and the sidebar is destroyed before the next palette is set.
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        MembersSidebar& members = open({});
        members.resize(280, 560);
        QTest::qWait(100);
        EXPECT_TRUE(members.grab().save(folder + QStringLiteral("/members_") +
                                        (light ? QStringLiteral("light") : QStringLiteral("dark")) +
                                        QStringLiteral(".png")));
        sidebar.reset();
    }
    // Leaves the dark palette in place, so the light one does not carry over into tests that run
    // later in the same process.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}

// The animation starts at level 5: level 4 stays still. The argument of glowOpacity is the part of
// the cycle that has passed. The glow rises from 0.25 to 0.45 at a quarter and is back at 0.25 by
// the half, where a small tolerance allows for rounding.
TEST(SparksLevelBadgeTest, TopLevelsPulseAndTheIconNamesTheLevel) {
    SparksLevelBadge silver(*defaultSparksLevel(4));
    SparksLevelBadge gold(*defaultSparksLevel(5));
    EXPECT_FALSE(silver.isAnimated());
    EXPECT_TRUE(gold.isAnimated());
    EXPECT_DOUBLE_EQ(SparksLevelBadge::glowOpacity(0), 0.25);
    EXPECT_DOUBLE_EQ(SparksLevelBadge::glowOpacity(0.25), 0.45) << "the glow peaks twice per cycle";
    EXPECT_NEAR(SparksLevelBadge::glowOpacity(0.5), 0.25, 1e-9);
    EXPECT_EQ(SparksLevelIcon::tooltip(*defaultSparksLevel(5)), QStringLiteral("Supporter level: Gold"));
}
