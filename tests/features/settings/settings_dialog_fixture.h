#pragma once

#include "core/l10n/translations.h"
#include "core/services/account_preferences_services.h"
#include "core/utils/clock.h"
#include "core/utils/pending_network_work.h"
#include "features/home/widgets/account_corner.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/settings_seams.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QToolButton>

namespace belmiq::testing {

// The signed-in home against the devserver, with its settings dialog opened from the gear.
class SettingsDialogTest : public belmiq::testing::SignedInHomeTest {
protected:
    void SetUp() override {
        SignedInHomeTest::SetUp();
        NotificationPrefsService::resetCache();
        SettingsSeams::instance() = SettingsSeams{};
    }
    void TearDown() override {
        if (screen)
            screen->close();
        waitUntil([this] { return !screen; }, 2000);
        SettingsSeams::instance() = SettingsSeams{};
        NotificationPrefsService::resetCache();
        // The home's last reads end here, not on the services of the next case's home.
        gate.reset();
        waitUntil([] { return PendingNetworkWork::count() == 0; });
        SignedInHomeTest::TearDown();
        Clock::setInstance(nullptr);
    }
    // Before the home opens: its timers and the dialog's then run on this clock, which outlives both.
    ManualClock& useManualClock() {
        Clock::setInstance(&manualClock);
        return manualClock;
    }

    // Opens the dialog from the account corner's gear, as the user does, and waits for the profile.
    // The home opens first: what a test puts on the server before is what both read.
    SettingsScreen* openFromCorner() {
        if (!gate && !showHome())
            return nullptr;
        auto* gear = gate->findChild<AccountCorner*>()->findChild<QToolButton*>("account_settings_button");
        EXPECT_NE(gear, nullptr);
        if (!gear)
            return nullptr;
        gear->click();
        screen = shownDialog<SettingsScreen>();
        waitUntil([this] { return screen && !screen->state().loadingProfile; });
        return screen;
    }
    template <typename W> W* inDialog(const QString& name) const {
        W* found = nullptr;
        waitUntil([&] {
            found = screen ? screen->findChild<W*>(name) : nullptr;
            return found && found->isVisible();
        });
        return found;
    }
    template <typename D> static D* shownDialog() {
        D* found = nullptr;
        // Child dialogs of the settings as well as windows of their own.
        waitUntil([&found] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
    Json& myProfile() { return coreServer().state().profiles[userId.toStdString()]; }
    devserver::CoreAccount& myAccount() { return *coreServer().auth().account(userId); }
    bool statusIs(const QString& key, bool error = false) const {
        return waitUntil([&] {
            return screen && screen->statusText() == l10n::tr(key) && screen->statusIsError() == error;
        });
    }

    ManualClock manualClock;
    QPointer<SettingsScreen> screen;
};

} // namespace belmiq::testing
