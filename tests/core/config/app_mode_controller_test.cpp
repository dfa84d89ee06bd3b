#include "core/config/app_mode_controller.h"
#include "core/config/device_identity.h"
#include "core/utils/preferences.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace belmiq;

namespace {

class AppModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        preferences = std::make_unique<Preferences>(dir.filePath("preferences.json"));
        Preferences::setInstance(preferences.get());
    }
    void TearDown() override {
        AppModeController::exitToCore();
        AppModeController::setHideRailToggle(false);
        AppModeController::notifySwitched();
        Preferences::setInstance(nullptr);
    }
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
};

TEST_F(AppModeTest, OnlyTheExactLowerCaseTextMeansSelfHosted) {
    const std::pair<QString, AppMode> cases[] = {
        {"rivovur", AppMode::rivovur}, {"RIVOVUR", AppMode::core}, {"core", AppMode::core}, {"", AppMode::core}};
    for (const auto& [stored, expected] : cases) {
        preferences->setString("app_mode", stored);
        AppModeController::restore();
        EXPECT_EQ(AppModeController::current(), expected) << stored.toStdString();
        EXPECT_EQ(AppModeController::notifiedMode(), expected) << stored.toStdString();
    }
    preferences->setBool("app_mode", true);
    AppModeController::restore();
    EXPECT_EQ(AppModeController::current(), AppMode::core);
}

TEST_F(AppModeTest, ListenersLearnOfASwitchOnlyWhenItIsComplete) {
    QSignalSpy notified(&AppModeController::instance(), &AppModeController::notifiedModeChanged);
    AppModeController::enterRivovur();
    EXPECT_EQ(AppModeController::current(), AppMode::rivovur);
    EXPECT_EQ(AppModeController::notifiedMode(), AppMode::core);
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(preferences->getString("app_mode"), "rivovur");

    EXPECT_EQ(AppModeController::notifySwitched(), AppMode::rivovur);
    EXPECT_EQ(notified.count(), 1);

    AppModeController::exitToCore();
    EXPECT_FALSE(preferences->contains("app_mode"));
}

TEST_F(AppModeTest, RailToggleChoicePersistsAndSelfHostedAlwaysShowsIt) {
    AppModeController::setHideRailToggle(true);
    EXPECT_EQ(preferences->getBool("app_mode_hide_rail_toggle"), true);
    EXPECT_FALSE(AppModeController::showsRailToggle());
    AppModeController::enterRivovur();
    EXPECT_TRUE(AppModeController::showsRailToggle());
    AppModeController::exitToCore();

    AppModeController::setHideRailToggle(false);
    EXPECT_FALSE(preferences->contains("app_mode_hide_rail_toggle"));
    preferences->setBool("app_mode_hide_rail_toggle", true);
    AppModeController::restoreHideRailToggle();
    EXPECT_TRUE(AppModeController::hideRailToggle());
}

TEST_F(AppModeTest, DeviceIdIsMadeOnceAndAnEmptyOneIsReplaced) {
    preferences->setString("push_device_id", "");
    const QString id = installDeviceId();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(installDeviceId(), id);
    preferences->reload();
    EXPECT_EQ(preferences->getString("push_device_id"), id);
}

} // namespace
