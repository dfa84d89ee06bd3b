/*
 * Drives the staff sheets for users, servers and bots, and the flag that tells whether the account
 * is staff, against the fixture's local server. Each test begins signed in as a fresh account that
 * the server lists as staff, and some then drop that right or sign in another account. A sheet
 * sends its requests asynchronously, so tests wait until it is no longer loading or busy, or until
 * a control appears, and then compare its notice and controls with what the server stored.
 */
#include "core/l10n/translations.h"
#include "features/staff/providers/staff_access.h"
#include "features/staff/widgets/staff_sheets.h"
#include "tests/features/auth/auth_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class StaffSheetsTest : public belmiq::testing::SignInTest {
protected:
    // The base class has to be set up first because the sign-in needs its server.
    void SetUp() override {
        SignInTest::SetUp();
        staffId = signIn(freshEmail("staff"));
        server().staff().staff.insert(staffId);
    }
    void TearDown() override {
        server().staff().staff.remove(staffId);
        // Requests still on their way use this test's clock when they finish: let them land.
        waitUntil([] { return false; }, 300);
        SignInTest::TearDown();
    }
    // Without a type argument this only asks whether a widget of that name exists; the result is
    // null if there is none.
    template <typename T = QWidget> static T* find(QWidget* in, const QString& name) {
        return in->findChild<T*>(name);
    }
    QString staffId;
};

TEST_F(StaffSheetsTest, ABanReloadsTheUserIntoItsBannedFormWithTheTrimmedReason) {
    // The owned server is already banned from the listing, so its button must offer to lift that
    // ban.
    server().staff().users["target-1"] = {
        {"username", "mallory"},
        {"display_name", "Mal"},
        {"servers",
         Json::array({{{"id", "srv-9"}, {"name", "Mal's place"}, {"public_listing_banned", true}}})}};
    // The name passed in is shown only until the user's record has loaded.
    StaffUserSheet sheet("target-1", "mallory?", StaffUserOperations::service());
    EXPECT_EQ(find<QLabel>(&sheet, "staff_user_name")->text(), "mallory?");
    ASSERT_TRUE(waitUntil([&] { return !sheet.isLoading(); }));
    EXPECT_EQ(find<QLabel>(&sheet, "staff_user_name")->text(), "Mal (@mallory)");
    ASSERT_NE(find(&sheet, "staff_listing_srv-9"), nullptr);
    EXPECT_EQ(find<QPushButton>(&sheet, "staff_listing_srv-9")->text(), l10n::tr("staff_lift_listing_ban"));

    find<QLineEdit>(&sheet, "staff_ban_reason")->setText("  spam  ");
    QTest::mouseClick(find<QPushButton>(&sheet, "staff_ban_account"), Qt::LeftButton);
    // The sheet is busy as soon as the click returns, while the answer is still on its way.
    EXPECT_TRUE(sheet.isBusy());
    // The unban button belongs to the banned form, so its appearance shows that the reload is
    // done.
    ASSERT_TRUE(waitUntil([&] { return find(&sheet, "staff_unban_account") != nullptr; }));
    EXPECT_EQ(server().staff().users["target-1"]["ban_reason"], "spam");
    EXPECT_EQ(sheet.notice(), "account_banned");
    EXPECT_FALSE(sheet.noticeIsError());
    auto* box = find<QLabel>(&sheet, "staff_banned_box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("2026-01-01"));
    EXPECT_TRUE(box->text().endsWith(QStringLiteral("\u2014 spam")));
    // The reason field is hidden but not removed, and its text goes along with the next request
    // below.
    EXPECT_FALSE(find(&sheet, "staff_ban_reason")->isVisibleTo(&sheet));

    // Lifting the owned server's listing ban sends the kept reason field's text, trimmed.
    QTest::mouseClick(find<QPushButton>(&sheet, "staff_listing_srv-9"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server().staff().listingBans.contains("srv-9"); }));
    EXPECT_EQ(server().staff().listingBans["srv-9"]["banned"], false);
    EXPECT_EQ(server().staff().listingBans["srv-9"]["reason"], "spam");
}

// For an unknown user the sheet keeps the name it was given and offers no ban button. A refused
// ban, in contrast, leaves a loaded sheet and its button in place.
TEST_F(StaffSheetsTest, RefusalsShowTheirKeyInTheDangerColourAndLeaveTheSheet) {
    StaffUserSheet missing("nobody", "ghost", StaffUserOperations::service());
    ASSERT_TRUE(waitUntil([&] { return !missing.isLoading(); }));
    EXPECT_EQ(missing.notice(), "action_failed");
    EXPECT_TRUE(missing.noticeIsError());
    EXPECT_EQ(find<QLabel>(&missing, "staff_user_name")->text(), "ghost");
    EXPECT_EQ(find(&missing, "staff_ban_account"), nullptr);

    // The staff account needs a user record of its own, or the sheet would fail at loading and
    // never get to the ban.
    server().staff().users[staffId.toStdString()] = {{"username", "me"}};
    StaffUserSheet self(staffId, "me", StaffUserOperations::service());
    ASSERT_TRUE(waitUntil([&] { return !self.isLoading(); }));
    QTest::mouseClick(find<QPushButton>(&self, "staff_ban_account"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !self.isBusy(); }));
    EXPECT_EQ(self.notice(), "staff_cannot_ban_self");
    EXPECT_TRUE(self.noticeIsError());
    EXPECT_NE(find(&self, "staff_ban_account"), nullptr) << "the sheet stays as it was";
}

TEST_F(StaffSheetsTest, TheServerSheetBansAgainOnEveryPressAndKeepsItsTexts) {
    Server listed;
    listed.id = "srv-1";
    listed.name = "Listed";
    StaffServerSheet sheet(listed, &StaffService::setServerListingBan);
    find<QLineEdit>(&sheet, "staff_listing_reason")->setText(" scam ");
    auto* confirm = find<QPushButton>(&sheet, "staff_listing_confirm");
    EXPECT_EQ(confirm->text(), l10n::tr("staff_ban_listing"));
    for (int press = 0; press < 2; ++press) {
        // Removing the entry before each press makes sure that the check sees what this press
        // wrote and not the result of the one before.
        server().staff().listingBans.erase("srv-1");
        QTest::mouseClick(confirm, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !sheet.isBusy(); }));
        EXPECT_EQ(server().staff().listingBans["srv-1"], (Json{{"banned", true}, {"reason", "scam"}}));
        EXPECT_EQ(sheet.notice(), "listing_banned");
        EXPECT_TRUE(confirm->isEnabled());
        EXPECT_EQ(confirm->text(), l10n::tr("staff_ban_listing"));
    }

    // Not staff: the server refuses and the sheet says so.
    server().staff().staff.remove(staffId);
    // The bot sheet shares the confirm button's name with the server sheet but is given another
    // service call.
    StaffBotSheet bot("bot-1", "Botty", &StaffService::setBotListingBan);
    QTest::mouseClick(find<QPushButton>(&bot, "staff_listing_confirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !bot.isBusy(); }));
    EXPECT_EQ(bot.notice(), "staff_not_allowed");
}

TEST_F(StaffSheetsTest, TheStaffFlagFollowsTheSignedInAccount) {
    StaffAccess& access = StaffAccess::instance();
    // The flag drops to false with each refresh and turns true only when the server has answered
    // for the current account.
    access.refresh();
    EXPECT_FALSE(access.isStaff()) << "false while asking";
    ASSERT_TRUE(waitUntil([&] { return access.isStaff(); }));
    signIn(freshEmail("not-staff"));
    access.refresh();
    EXPECT_FALSE(access.isStaff());
    // The condition is never true, so this waits its full 300 ms and gives a late answer the time
    // to set the flag by mistake.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(access.isStaff());
    // Only the day part of the timestamp is kept, and text too short to hold one gives an empty
    // string.
    EXPECT_EQ(staffBanDate("2026-03-04T05:06:07Z"), "2026-03-04");
    EXPECT_EQ(staffBanDate("2026-03"), "");
}

} // namespace
