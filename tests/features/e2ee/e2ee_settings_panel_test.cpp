/*
 * Checks that the encryption settings panel shows the right headline, buttons and device list for
 * the state of a device's service. Tests bring a device to a state through its service, its secure
 * storage or the shared test server, then open a panel with panelFor and look up child widgets by
 * object name. Device lists arrive later than the panel, so the tests wait for them before
 * checking rows. Picture tests reuse the same steps and skip themselves unless a folder is set.
 */
#include "core/crypto/e2ee_storage_keys.h"
#include "core/l10n/translations.h"
#include "features/e2ee/e2ee_screens.h"
#include "features/e2ee/widgets/e2ee_settings_panel.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/settings_seams.h"
#include "shared/widgets/e2ee_dialog_seams.h"
#include "shared/widgets/people_dialog_seams.h"
#include "tests/features/e2ee/e2ee_screens_fixture.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::E2eeDevice;
using belmiq::testing::waitUntil;

namespace {

class E2eeSettingsPanelTest : public belmiq::testing::E2eeDevicesTest {
protected:
    // Puts the device in use before the panel is built, so that the panel's requests go out under
    // that device's session. The panel works on d.service, so the device has to outlive it.
    std::unique_ptr<E2eeSettingsPanel> panelFor(E2eeDevice& d) {
        d.use();
        auto panel = std::make_unique<E2eeSettingsPanel>(d.service);
        panel->resize(560, 640);
        panel->show();
        return panel;
    }
    // A missing label gives an empty string, so the caller's comparison fails with a readable
    // message and no null pointer is followed.
    static QString headline(const QWidget& panel) {
        const auto* label = panel.findChild<QLabel*>("e2ee_pane_headline");
        return label ? label->text() : QString();
    }
    // Lists object names rather than button texts, so the checks don't depend on the language. No
    // pane and a pane without buttons both give an empty list; the headline check tells those two
    // apart.
    static QStringList actions(const QWidget& panel) {
        QStringList names;
        const QWidget* pane = panel.findChild<QWidget*>("e2ee_pane");
        for (const QPushButton* button : pane ? pane->findChildren<QPushButton*>() : QList<QPushButton*>())
            names << button->objectName();
        return names;
    }
};

// One row of the status table: arrange brings a fresh device to the state, and the other fields
// are what the service and the panel must then show.
struct PaneCase {
    const char* name;
    std::function<void(belmiq::testing::E2eeDevicesTest&, E2eeDevice&, devserver::DevServer&)> arrange;
    E2eeStatus status;
    const char* headlineKey;
    QStringList actions;
};

} // namespace

TEST_F(E2eeSettingsPanelTest, EachStatusHasItsPaneAndAction) {
    // Shared by the rows that need a key first: opting out and forgetting the key both start from
    // a finished enrollment.
    const auto enrolled = [](belmiq::testing::E2eeDevicesTest&, E2eeDevice& d, devserver::DevServer& s) {
        std::optional<PendingEnrollment> pending = d.service.beginEnrollment();
        awaitTask(d.service.completeEnrollment(*pending));
        (void)s;
    };
    const QList<PaneCase> cases = {
        {"fresh account", [](auto&, E2eeDevice& d, auto&) { awaitTask(d.service.evaluate()); },
         E2eeStatus::needsEnrollment, "e2ee_off_headline", {"e2ee_turn_on"}},
        {"enrolled", enrolled, E2eeStatus::ready, "e2ee_on_headline", {"e2ee_opt_out", "e2ee_remove_device"}},
        {"opted out",
         [&](auto& t, E2eeDevice& d, auto& s) {
             enrolled(t, d, s);
             awaitTask(d.service.setOptedOut(true));
         },
         E2eeStatus::optedOut, "e2ee_optout_headline", {"e2ee_opt_in"}},
        {"key removed here",
         [&](auto& t, E2eeDevice& d, auto& s) {
             enrolled(t, d, s);
             awaitTask(d.service.forgetOnThisDevice());
         },
         E2eeStatus::needsRestore, "e2ee_restore_headline", {"e2ee_restore_open"}},
        {"switched off on the server",
         [](auto&, E2eeDevice& d, devserver::DevServer& s) {
             // This flag belongs to the server shared by all rows, so the loop clears it before
             // each one; otherwise the rows after this would start on a switched-off server.
             s.keys().disabled = true;
             awaitTask(d.service.evaluate());
         },
         E2eeStatus::disabled, "e2ee_disabled_headline", {}},
        {"stored seed damaged",
         [](auto&, E2eeDevice& d, auto&) {
             // Overwrites the seed entry of this user with text that can't be decoded, then
             // evaluates again so that the service reads it and reports a fault rather than a
             // missing key.
             awaitTask(d.secure.write(e2eeUserKey("e2ee_seed", d.id()), "%%% not base64"));
             awaitTask(d.service.evaluate());
         },
         E2eeStatus::storageFault, "e2ee_storage_fault_headline", {"e2ee_retry"}},
        {"not decided", [](auto&, E2eeDevice&, auto&) {}, E2eeStatus::unknown, "e2ee_unknown_headline", {"e2ee_retry"}},
    };
    // Each case on a device of its own, all kept to the end, as the transport follows the session in use.
    std::vector<std::unique_ptr<E2eeDevice>> devices;
    for (const PaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.keys().disabled = false;
        // The size is read before the push, so the accounts run from user0 to user6 and no row
        // inherits keys enrolled by an earlier one.
        devices.push_back(device(QStringLiteral("user%1@example.com").arg(devices.size())));
        E2eeDevice* d = devices.back().get();
        c.arrange(*this, *d, server);
        // Checked before the panel exists, so a wrong arrangement stops here and isn't mistaken
        // for a wrong pane.
        ASSERT_EQ(d->service.status(), c.status);
        auto panel = panelFor(*d);
        EXPECT_EQ(headline(*panel), l10n::tr(QString::fromLatin1(c.headlineKey)));
        EXPECT_EQ(actions(*panel), c.actions);
        EXPECT_EQ(panel->findChild<QWidget*>("e2ee_devices") != nullptr, c.status == E2eeStatus::ready);
        // Waited for in every state, including those without a device list, so devicesListed() has
        // to become true there as well.
        ASSERT_TRUE(waitUntil([&] { return panel->devicesListed(); }));
    }
}

// The panel is opened before enrollment and kept open, so the new headline and the device row must
// come from the panel following the service, not from being built again.
TEST_F(E2eeSettingsPanelTest, FollowsTheStatusAndListsTheDevicesAgainOnceEncryptionIsOn) {
    auto alice = device("alice@example.com");
    awaitTask(alice->service.evaluate());
    auto panel = panelFor(*alice);
    EXPECT_EQ(headline(*panel), l10n::tr("e2ee_off_headline"));
    ASSERT_TRUE(waitUntil([&] { return panel->devicesListed(); }));
    enrol(*alice);
    ASSERT_TRUE(waitUntil([&] { return !server.keys().devices.value(alice->id()).isEmpty(); }));
    EXPECT_EQ(headline(*panel), l10n::tr("e2ee_on_headline"));
    EXPECT_NE(panel->findChild<QWidget*>("e2ee_verify_where"), nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>("e2ee_on_memory_only"), nullptr) << "the keyring holds the seed";
    EXPECT_TRUE(waitUntil([&] { return panel->findChildren<QWidget*>("e2ee_device_row").size() == 1; }))
        << "the device that just enrolled is listed, not \"no devices\"";

    // A new panel asks once, and later status changes do not ask again.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Added straight to the server's list, as if a second device had enrolled. The empty label
    // makes the row fall back to a general title, and 45 days since last seen reads as one month.
    server.keys().devices[alice->id()].append(
        Json{{"device_id", "tablet"}, {"label", ""}, {"platform", nullptr},
             {"last_seen_at", now.addDays(-45).toString(Qt::ISODateWithMs).toStdString()}});
    // Counted before the second panel opens, so the final check allows exactly one more request:
    // that panel's own listing.
    const int listings = requests("GET /keys/devices");
    auto second = panelFor(*alice);
    ASSERT_TRUE(waitUntil([&] { return !second->findChildren<QWidget*>("e2ee_device_row").isEmpty(); }));
    const QList<QWidget*> rows = second->findChildren<QWidget*>("e2ee_device_row");
    ASSERT_EQ(rows.size(), 2);
    // The device in use comes first and carries the marker; the added one follows without it.
    EXPECT_TRUE(rows[0]->property("thisDevice").toBool());
    EXPECT_NE(rows[0]->findChild<QLabel*>("e2ee_devices_this"), nullptr);
    EXPECT_FALSE(rows[1]->property("thisDevice").toBool());
    EXPECT_EQ(rows[1]->findChild<QLabel*>("e2ee_device_name")->text(), l10n::tr("e2ee_devices_title"));
    EXPECT_EQ(rows[1]->findChild<QLabel*>("e2ee_device_seen")->text(),
              l10n::trArgs("e2ee_devices_seen", {{"when", "1mo ago"}}));
    // The first panel is still open here, so neither panel may react to this evaluation with a
    // request. The short wait gives a stray one time to be counted.
    awaitTask(alice->service.evaluate());
    QTest::qWait(20);
    EXPECT_EQ(requests("GET /keys/devices"), listings + 1) << "status changes do not ask again";
}

// Ages are cut down, not rounded: 45 days is 1 month and 90 days is 3, while 29 days stays in
// days. Likewise 90 minutes is 1 hour, and 59 minutes is still "just now".
TEST(E2eeDeviceAgeTest, AgesAreWholeMonthsDaysOrHours) {
    const QDateTime now = QDateTime::fromString("2026-05-01T12:00:00Z", Qt::ISODate);
    EXPECT_EQ(deviceAgeText(now.addDays(-45), now), "1mo ago");
    EXPECT_EQ(deviceAgeText(now.addDays(-29), now), "29d ago");
    EXPECT_EQ(deviceAgeText(now.addSecs(-90 * 60), now), "1h ago");
    EXPECT_EQ(deviceAgeText(now.addSecs(-59 * 60), now), "just now");
    EXPECT_EQ(deviceAgeText(now.addDays(-90), now), "3mo ago");
}

TEST_F(E2eeSettingsPanelTest, PicturesOfThePanes) {
    if (qEnvironmentVariable("BELMIQ_SHOTS_DIR").isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    auto alice = device("alice@example.com");
    awaitTask(alice->service.evaluate());
    // Held outside the callback because the widget is grabbed after the callback returns; each
    // call replaces the panel of the previous theme.
    std::unique_ptr<E2eeSettingsPanel> panel;
    belmiq::testing::saveInBothThemes("settings_off", [&]() -> QWidget* {
        panel = panelFor(*alice);
        return panel.get();
    });
    // Comes after the first pair of pictures, which need the account without encryption.
    enrol(*alice);
    ASSERT_TRUE(waitUntil([&] { return !server.keys().devices.value(alice->id()).isEmpty(); }));
    server.keys().devices[alice->id()].append(
        Json{{"device_id", "tablet"}, {"label", "Work laptop"}, {"platform", "linux"},
             {"last_seen_at", QDateTime::currentDateTimeUtc().addDays(-3).toString(Qt::ISODateWithMs).toStdString()}});
    belmiq::testing::saveInBothThemes("settings_on", [&]() -> QWidget* {
        panel = panelFor(*alice);
        waitUntil([&] { return !panel->findChildren<QWidget*>("e2ee_device_row").isEmpty(); });
        return panel.get();
    });
}

// Goes through the real settings screen: installE2eeScreens() fills the seams, and the encryption
// tab then builds the panel from them. No evaluation is run here, so the headline is the one for
// an undecided status.
TEST_F(E2eeSettingsPanelTest, TheSettingsEncryptionTabShowsThePanel) {
    installE2eeScreens();
    SettingsScreenArgs args;
    args.initialTab = SettingsTab::encryption;
    auto* screen = new SettingsScreen(std::move(args), nullptr);
    screen->resize(900, 700);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<E2eeSettingsPanel*>() != nullptr; }));
    EXPECT_EQ(headline(*screen->findChild<E2eeSettingsPanel*>()), l10n::tr("e2ee_unknown_headline"));
    EXPECT_TRUE(bool(PeopleDialogSeams::instance().safetyNumber)) << "the profile offers the safety number";
    // The screen has no parent, so the test deletes it, and does so before the seams are emptied.
    // The seams are shared by the whole process and would otherwise carry over into later tests.
    delete screen;
    SettingsSeams::instance().encryptionPanel = nullptr;
    PeopleDialogSeams::instance().safetyNumber = nullptr;
    E2eeDialogSeams::instance() = {};
}
