/*
 * Tests the profile dialog and the rules for the actions it offers. Two rule functions are checked
 * with plain tables and no window; the other tests use a fixture that signs Ada in against the
 * devserver. These write a profile into the server's state, open the dialog through open(), wait
 * for its loading, and inspect child widgets by object name. Fetched profiles are cached and the
 * fixture tracks one dialog at a time, so loops that change a profile invalidate the cache and
 * delete the dialog between cases. The last test writes pictures and runs only when a folder is
 * given.
 */
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/friend_service.h"
#include "core/services/friend_store.h"
#include "core/services/profile_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/transient_notice.h"
#include "features/friends/widgets/friends_view.h"
#include "features/profile/moderation_visibility.h"
#include "features/profile/widgets/activity_join_button.h"
#include "features/profile/widgets/user_profile_dialog.h"
#include "features/rewards/widgets/reward_collection_strip.h"
#include "shared/rewards/reward_texts.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/people_dialog_seams.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/hostile_text.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

TEST(ProfileActionsTest, EachActionShowsOnlyWhereItApplies) {
    // The list for a plain person, with every fact at its default. The cases below add to it or
    // take from it.
    const QStringList person{"friend", "block", "report"};
    // The lists are compared in order, so the position of an action counts too: "safety" goes
    // between "block" and "report", kick and ban follow "report", and "staff" comes last. The own
    // profile yields nothing although staff is set. A guest loses friend, block and report but can
    // still be kicked or banned.
    struct Case {
        const char* what;
        ProfileActionFacts facts;
        QStringList actions;
    } cases[] = {
        {"another person", {}, person},
        {"the own profile, even for staff and moderators",
         {.self = true, .canModerate = false, .staff = true},
         {}},
        {"a guest account keeps kick and ban", {.guest = true, .canModerate = true}, {"kick", "ban"}},
        {"self-hosted: no report", {.selfHosted = true}, {"friend", "block"}},
        {"someone blocked: no block", {.blocked = true}, {"friend", "report"}},
        {"with the safety number", {.canVerify = true}, {"friend", "block", "safety", "report"}},
        {"a moderator who is staff",
         {.canModerate = true, .staff = true},
         {"friend", "block", "report", "kick", "ban", "staff"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(profileActionsFor(c.facts), c.actions);
    }
}

TEST(ProfileActionsTest, KickAndBanNeedARightAServerAndAMemberWhoIsNotTheOwner) {
    const QString me = QStringLiteral("u-me");
    // The bits are the viewer's rights on the server and the list is its members. No list at all
    // means it has not loaded yet, which is not the same as a list that lacks the person.
    const auto moderation = [](qint64 bits, std::optional<QStringList> members) {
        return ProfileModeration{QStringLiteral("s-1"), QStringLiteral("u-owner"), bits, std::move(members)};
    };
    // Rights alone are not enough. With 0x40 set, u-cy is refused when the list holds only u-bob
    // but allowed while no list has arrived. The owner, oneself, an empty id and a missing server
    // are refused even then, so these checks do not depend on the member list.
    struct Case {
        const char* what;
        ProfileModeration moderation;
        const char* userId;
        bool allowed;
    } cases[] = {
        {"Manage Members, a listed member", moderation(0x20, QStringList{"u-bob"}), "u-bob", true},
        {"Administrator, a listed member", moderation(0x40, QStringList{"u-bob"}), "u-bob", true},
        {"Manage Roles only", moderation(0x10, QStringList{"u-bob"}), "u-bob", false},
        {"the owner, even to an administrator", moderation(0x40, std::nullopt), "u-owner", false},
        {"oneself", moderation(0x40, std::nullopt), "u-me", false},
        {"someone no longer a member", moderation(0x40, QStringList{"u-bob"}), "u-cy", false},
        {"while the member list loads", moderation(0x40, std::nullopt), "u-cy", true},
        {"no server selected", ProfileModeration{std::nullopt, {}, 0x40, std::nullopt}, "u-bob", false},
        {"an empty id", moderation(0x40, std::nullopt), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(canModerateProfile(c.moderation, QString::fromLatin1(c.userId), me), c.allowed);
    }
}

namespace {

// Ada signed in, looking at Bob's profile (and others) on the devserver.
class UserProfileDialogTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // Starts with no friendships, so Bob is a stranger to Ada unless a test adds a row.
        coreServer().account().friends.rows = Json::array();
        ada = signIn(QStringLiteral("ada@example.com"));
        // The id comes from signing in, so Ada's profile can only be stored after that step.
        coreServer().state().profiles[ada.toStdString()] = {{"username", "ada"}};
        coreServer().state().profiles["u-bob"] = {{"username", "bob"}, {"display_name", "Bob"}};
        window = std::make_unique<QWidget>();
        notices = new TransientNoticeHost(window.get());
    }
    void TearDown() override {
        // A dialog that closed itself has already cleared this guarded pointer, so only one still
        // open is deleted. It must go before the window it was shown in.
        if (dialog)
            delete dialog.data();
        // Lets running requests finish while the window and the core objects still exist, so no
        // reply arrives in the middle of the teardown.
        if (const std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi())
            waitUntil([&] { return core->requestsInFlight() == 0; });
        window.reset();
        PeopleDialogSeams::instance() = PeopleDialogSeams();
        ProcessCoreTest::TearDown();
    }
    // The window gets its width before the dialog is made, because that width decides between
    // sheet and card. The returned reference is good only until the dialog closes or is deleted,
    // and the fixture remembers only the latest one, so delete it before opening another.
    UserProfileDialog& open(UserProfileRequest request, int windowWidth = 1280) {
        window->resize(windowWidth, 800);
        window->show();
        dialog = showUserProfile(window.get(), std::move(request));
        // The pointer is tested on every poll because the dialog can disappear while the events
        // are being processed.
        EXPECT_TRUE(waitUntil([&] { return dialog && !dialog->isLoading(); }));
        return *dialog;
    }
    // With the default empty map nothing is known in advance, so whatever the dialog shows about
    // Bob has to come from the server.
    UserProfileRequest bob(Json initial = Json::object()) {
        UserProfileRequest request;
        request.initialProfile = std::move(initial);
        request.userId = QStringLiteral("u-bob");
        return request;
    }

    QString ada;
    std::unique_ptr<QWidget> window;
    TransientNoticeHost* notices = nullptr;
    QPointer<UserProfileDialog> dialog;
};

} // namespace

TEST_F(UserProfileDialogTest, NarrowerThan992PixelsItIsASheetWithAGrabHandleAndAClose) {
    // The two widths sit on either side of the limit: 991 still gives a sheet, 992 is the first to
    // give a card.
    struct Case {
        int width;
        bool sheet;
    } cases[] = {{991, true}, {992, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        UserProfileDialog& shown = open(bob(), c.width);
        EXPECT_EQ(shown.asSheet(), c.sheet);
        // Grab handle and sheet close exist only in the sheet, the other close button only in the
        // card, so each form has exactly one of the two close buttons.
        EXPECT_EQ(shown.findChild<QWidget*>("profile_grab_handle") != nullptr, c.sheet);
        EXPECT_EQ(shown.findChild<QWidget*>("profile_sheet_close") != nullptr, c.sheet);
        EXPECT_EQ(shown.findChild<QWidget*>("profile_close") != nullptr, !c.sheet);
        if (!c.sheet) {
            EXPECT_EQ(shown.width(), 400);
            EXPECT_LE(shown.maximumHeight(), 640);
        }
        // The next width needs a new dialog, since open() keeps track of just one.
        delete dialog.data();
    }
    UserProfileDialog& small = open(bob(), 300);
    EXPECT_EQ(small.asSheet(), true) << "300 px is narrow too";
}

TEST_F(UserProfileDialogTest, APersonsProfileLoadsShowsTheFriendActionAndAddsAFriend) {
    UserProfileDialog& shown = open(bob());
    // The display name is the title and the username becomes the handle with an @ in front.
    EXPECT_EQ(shown.findChild<QLabel*>("profile_name")->text(), QStringLiteral("Bob"));
    EXPECT_EQ(shown.findChild<QLabel*>("profile_handle")->text(), QStringLiteral("@bob"));
    // The stored profile has no creation date, yet the row is still there and says "recently".
    EXPECT_EQ(shown.infoRowKeys(), QStringList{"member_since"});
    EXPECT_EQ(shown.findChild<QLabel*>("profile_member_since_value")->text(),
              l10n::tr(QStringLiteral("recently")));
    // Loading being over does not mean the friendship is known, so the actions are polled until
    // both are there.
    ASSERT_TRUE(waitUntil([&] {
        return shown.actionIds() == (QStringList{"friend", "block"});
    })) << "report and ban wait for their dialogs";

    QAbstractButton* add = shown.findChild<QAbstractButton*>("profile_action_friend");
    // The button is looked up again on every poll, in case the actions are rebuilt while their
    // data arrives. The pointer that is clicked is then the current one.
    ASSERT_TRUE(waitUntil([&] {
        return (add = shown.findChild<QAbstractButton*>("profile_action_friend")) && add->isEnabled();
    }));
    QTest::mouseClick(add, Qt::LeftButton);
    // The guarded pointer turns null when the dialog is destroyed, so this waits for the dialog to
    // be gone and not just hidden.
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); })) << "a sent request closes the profile";
    EXPECT_TRUE(waitUntil(
        [&] { return notices->isShowing() && notices->text() == l10n::tr(QStringLiteral("invite_sent")); }));
    // Exactly one request must have reached the server for the single click.
    EXPECT_EQ(coreServer().api().requestCount("POST /friends/request"), 1);
}

TEST_F(UserProfileDialogTest, TheWornHatAndWeaponSayHowTheyWereEarned) {
    // An empty source gives no reason to show, so the weapon's subtitle label must be absent
    // altogether, not present and blank.
    struct Case {
        const char* name;
        const char* weaponSource;
        const char* weaponId;
        bool weaponReason;
    } cases[] = {{"an earned weapon", "marble_battle_won", "katana", true},
                 {"a weapon of no known source", "", "dagger", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coreServer().state().profiles["u-bob"] = {{"username", "bob"},
                                                  {"worn_hat_id", "top_hat"},
                                                  {"worn_hat_source", "friends_3"},
                                                  {"worn_weapon_id", c.weaponId},
                                                  {"worn_weapon_source", c.weaponSource}};
        // Without this the second case would still be shown the katana from the first.
        ProfileService::instance().invalidateAll();
        UserProfileDialog& shown = open(bob());
        const auto* hatReason = shown.findChild<QLabel*>("profile_hat_subtitle");
        ASSERT_TRUE(hatReason);
        // The profile stores bare ids such as "top_hat", while reward texts are looked up with the
        // kind in front, as in "hat:top_hat".
        EXPECT_EQ(hatReason->text(),
                  rewardReasonNeutral(QStringLiteral("friends_3"), QStringLiteral("hat:top_hat")));
        const auto* weaponReason = shown.findChild<QLabel*>("profile_weapon_subtitle");
        EXPECT_EQ(weaponReason != nullptr, c.weaponReason);
        // Guards the case without a label, where there is no text to compare.
        if (weaponReason) {
            EXPECT_EQ(weaponReason->text(), rewardReasonNeutral(QString::fromLatin1(c.weaponSource),
                                                                QStringLiteral("weapon:") + c.weaponId));
        }
        delete dialog.data();
    }
}

TEST_F(UserProfileDialogTest, ANameBioAndStatusInMarkupAreShownAsWritten) {
    // Each text goes into the display name, the bio and the status message at once, so one dialog
    // covers all three places.
    for (const QString& text : belmiq::testing::hostileTexts()) {
        SCOPED_TRACE(text.left(40).toStdString());
        const std::string written = text.toStdString();
        coreServer().state().profiles["u-bob"] = {
            {"username", "bob"}, {"display_name", written}, {"bio", written}, {"status_message", written}};
        // A profile once fetched is shown from the cache.
        ProfileService::instance().invalidateAll();
        UserProfileDialog& shown = open(bob());
        // An empty result means nothing was found to be altered. Comparing with an empty string
        // also prints the helper's answer when the check fails.
        EXPECT_EQ(belmiq::testing::shownAsWritten(shown, text), QString());
        delete dialog.data();
    }
}

TEST_F(UserProfileDialogTest, TheJoinButtonFollowsTheVisibilityAndTheFriendship) {
    // The real current time goes into both last_seen and activity_updated_at, so neither the
    // presence nor the activity looks out of date.
    const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    // Builds Bob playing a game. A null visibility leaves the key out entirely, to test a profile
    // that says nothing about joining. The details hold only spaces, for the check on the detail
    // line.
    const auto playing = [&](const char* visibility) {
        Json profile = {{"id", "u-bob"},
                        {"username", "bob"},
                        {"status", "online"},
                        {"last_seen", now},
                        {"activity_name", "Obby"},
                        {"activity_updated_at", now},
                        {"activity_join_id", "j 1"},
                        {"activity_details", "   "}};
        if (visibility)
            profile["activity_join_visibility"] = visibility;
        return profile;
    };
    // Of these values only "everyone" gives a stranger the button. "friends" does not, because the
    // fixture starts Ada without friendships, and an absent value is treated like "nobody".
    struct Case {
        const char* visibility;
        bool join;
    } cases[] = {{"everyone", true}, {"nobody", false}, {"friends", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visibility ? c.visibility : "absent");
        // The fetch returns nothing newer, so the map handed in stays.
        coreServer().state().profiles["u-bob"] = playing(c.visibility);
        ProfileService::instance().invalidateAll();
        UserProfileDialog& shown = open(bob(playing(c.visibility)));
        // The dialog was handed a map, so it need not count as loading while the fetch still runs.
        // Waiting for a completed load makes sure the checks see the state after it.
        ASSERT_TRUE(waitUntil([&] { return shown.loadsCompleted() >= 1; }));
        EXPECT_TRUE(shown.infoRowKeys().contains("activity"));
        EXPECT_EQ(shown.hasJoinButton(), c.join);
        EXPECT_FALSE(shown.findChild<QLabel*>("profile_activity_detail"))
            << "a blank detail line is left out";
        delete dialog.data();
    }
}

TEST_F(UserProfileDialogTest, ABotShowsItsEmptyDocsAndAChoiceWithoutAMaskChangesNothing) {
    UserProfileRequest request;
    // This test stores no profile for b-1 on the server, so the name has to come from the map
    // handed in here.
    request.initialProfile = {{"id", "b-1"}, {"username", "helper"}, {"display_name", "Helper"}};
    request.userId = QStringLiteral("b-1");
    request.bot = botCardFor(request.userId, true, true, true);
    ASSERT_TRUE(request.bot.has_value());
    EXPECT_TRUE(request.bot->online);
    EXPECT_FALSE(botCardFor(QStringLiteral("u-bob"), true, false).has_value())
        << "a person, per caller and overlay";
    bool asked = false;
    // Stands in for the permissions dialog. It records that it was asked and returns a choice with
    // nothing set, which differs from returning no choice: the dialog was answered, but there is
    // no mask to send.
    PeopleDialogSeams::instance().botPermissions =
        [&asked](QWidget*, QString, qint64, qint64) -> QCoro::Task<std::optional<BotPermissionsChoice>> {
        asked = true;
        co_return BotPermissionsChoice{};
    };
    UserProfileDialog& shown = open(std::move(request));
    // A bot gets its own pair of actions in place of the friend and block actions a person has.
    EXPECT_EQ(shown.actionIds(), (QStringList{"bot_permissions", "bot_remove"}));
    EXPECT_TRUE(shown.findChild<QWidget*>("profile_bot_commands_none"));
    EXPECT_FALSE(shown.findChild<QWidget*>("profile_handle")) << "a bot has no @ line";
    EXPECT_FALSE(shown.findChild<QWidget*>("profile_status_pill"));
    // The action's id is part of the button's object name, after "profile_action_".
    QTest::mouseClick(shown.findChild<QAbstractButton*>("profile_action_bot_permissions"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return asked; }));
    // The condition can never hold, so this is a plain wait of 100 ms with events still being
    // processed. A notice raised late would get the chance to appear and fail the next check.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(notices->isShowing()) << "nothing was sent, nothing to report";
}

TEST_F(UserProfileDialogTest, PicturesOfTheFriendsViewTheMembersAndAProfile) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    // In an ordinary run the variable is unset and the test is skipped before it touches the
    // server's data.
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    devserver::FriendGraph& graph = coreServer().account().friends;
    // Stores a complete profile in which only id, name, status, hat and weapon differ. The current
    // time in last_seen and activity_updated_at keeps these people from looking long gone in the
    // pictures.
    const auto person = [&](const char* id, const char* name, const char* status, const char* hat,
                            const char* weapon) {
        // What profiles say people carry is remembered as the app's profile reading does.
        rememberWeapon(QString::fromLatin1(id), weapon);
        coreServer().state().profiles[id] = {{"id", id},
                                             {"worn_hat_id", hat},
                                             {"worn_hat_source", "friends_3"},
                                             {"worn_weapon_id", weapon},
                                             {"worn_weapon_source", "marble_battle_won"},
                                             {"username", name},
                                             {"display_name", name},
                                             {"status", status},
                                             {"last_seen", now},
                                             {"status_message", "Out exploring"},
                                             {"activity_name", "Obby Tower"},
                                             {"activity_updated_at", now},
                                             {"created_at", "2024-03-05T10:00:00Z"},
                                             {"bio", "Builds towers, mostly."}};
    };
    person("u-bob", "Bob", "online", "top_hat", "katana");
    person("u-cy", "Cyrielle", "away", "crown", "dagger");
    person("u-dee", "Dee", "offline", "beanie", "wooden_sword");
    person("u-eve", "Eve", "online", "halo", "sword");
    // Bob's public collection, under his profile's card.
    for (const char* item : {"hat:top_hat", "hat:beanie", "weapon:katana", "weapon:dagger"})
        coreServer().rewards().grant(QStringLiteral("u-bob"), QString::fromLatin1(item),
                                     QStringLiteral("register"));
    // Supplies the widget that draws the reward collection in the profile. It has to be in place
    // before the profile is opened below.
    PeopleDialogSeams::instance().collectionStrip =
        [](const RewardCollection& collection, std::optional<QString> hat, std::optional<QString> weapon,
           bool isSelf) -> QWidget* { return new RewardCollectionStrip(collection, hat, weapon, isSelf); };
    // A row has a direction: the first id is the one who asked, the second the one who was asked.
    // Ids are numbered from the graph's own counter, so they do not clash with each other.
    const auto row = [&](const QString& from, const QString& to, const char* status) {
        graph.rows.push_back({{"id", "fr-" + std::to_string(graph.nextId++)},
                              {"user_id", from.toStdString()},
                              {"friend_id", to.toStdString()},
                              {"status", status}});
    };
    row(ada, QStringLiteral("u-bob"), "accepted");
    row(ada, QStringLiteral("u-cy"), "accepted");
    row(ada, QStringLiteral("u-dee"), "accepted");
    // Eve asks Ada, so this is an incoming request, and it is the one that the waits for a pending
    // badge of 1 depend on.
    row(QStringLiteral("u-eve"), ada, "pending");
    for (const bool light : {false, true}) {
        // The palette must be set first, because the theme on the next line is built from whatever
        // palette is current.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const int width : {900, 1280}) {
            window->resize(width, 640);
            window->show();
            auto* wide = new FriendsView(FriendsTab::all, nullptr, window.get());
            wide->resize(width, 640);
            wide->show();
            // The badge reaches 1 only when Eve's request has arrived, so the picture is not taken
            // of a list that is still empty.
            ASSERT_TRUE(waitUntil([&] { return !wide->isLoading() && wide->pendingBadge() == 1; }));
            QTest::qWait(100);
            // Theme and width are part of the name, as in friends_dark_900.png. Together with the
            // add tab and the profile, each theme gives four pictures.
            EXPECT_TRUE(wide->grab().save(folder + QStringLiteral("/friends_") + theme + u'_' +
                                          QString::number(width) + QStringLiteral(".png")));
            // The views share one parent window, so each is removed before the next is put in the
            // same place.
            delete wide;
        }
        auto* friends = new FriendsView(FriendsTab::all, nullptr, window.get());
        friends->resize(900, 640);
        friends->show();
        ASSERT_TRUE(waitUntil([&] { return !friends->isLoading() && friends->pendingBadge() == 1; }));
        friends->selectTab(FriendsTab::add);
        EXPECT_TRUE(
            friends->grab().save(folder + QStringLiteral("/friends_add_") + theme + QStringLiteral(".png")));
        delete friends;

        window->resize(1280, 800);
        UserProfileDialog& shown = open(bob());
        // The friend action appears once the friendship is known, so waiting for it as well as for
        // the load gives a finished row of buttons.
        ASSERT_TRUE(
            waitUntil([&] { return shown.loadsCompleted() >= 1 && shown.actionIds().contains("friend"); }));
        // The header is optional: if it is there, a click opens the collection for the picture,
        // and if not, the profile is taken without it.
        if (auto* collection = shown.findChild<QAbstractButton*>("reward_collection_header"))
            QTest::mouseClick(collection, Qt::LeftButton);
        QTest::qWait(250); // the strip has opened
        EXPECT_TRUE(shown.grab().save(folder + QStringLiteral("/profile_") + theme + QStringLiteral(".png")));
        delete dialog.data();
    }
    // The palette is shared by the whole process and the last round leaves the light one set, so
    // the dark blue one is put back for later tests.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}
