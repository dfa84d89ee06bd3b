/*
 * Checks two widgets around the connection to the core: the banner shown when it cannot be reached
 * and the toggle between app modes. Both report clicks through callbacks given to their
 * constructors and leave the decision to the owner, who passes the new state back in. The last
 * test uses the shared mode controller instead, so it sets a known mode first.
 */
#include "core/l10n/translations.h"
#include "shared/widgets/app_mode_toggle.h"
#include "shared/widgets/core_unreachable_banner.h"
#include "tests/core/api/await_task.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

TEST(CoreUnreachableBanner, ExplainsAndRetriesUnlessAProbeRuns) {
    // No failure kind and no host reads as a core that was not set up, which gets its own message;
    // a refused connection to a named host gets the short unreachable one.
    EXPECT_EQ(coreUnreachableMessage({CoreReachability::unreachable, std::nullopt, QString()}), l10n::tr("core_unconfigured"));
    EXPECT_EQ(coreUnreachableMessage({CoreReachability::unreachable, NetworkFailureKind::refused, "core.example"}),
              l10n::tr("core_unreachable_short"));

    int retries = 0, switches = 0;
    CoreUnreachableBanner banner([&] { ++retries; }, [&] { ++switches; });
    auto* retry = banner.findChild<QPushButton*>("core_unreachable_retry");
    // The button is disabled while a probe is running and enabled in the other three states. The
    // unreachable state comes last, so the button is enabled again for the click that follows; a
    // disabled one would not react.
    for (const auto& [reachability, enabled] :
         {std::pair{CoreReachability::checking, false}, std::pair{CoreReachability::unknown, true},
          std::pair{CoreReachability::ok, true}, std::pair{CoreReachability::unreachable, true}}) {
        banner.setState({reachability, std::nullopt, "core.example"});
        EXPECT_EQ(retry->isEnabled(), enabled) << int(reachability);
    }
    QTest::mouseClick(retry, Qt::LeftButton);
    QTest::mouseClick(banner.findChild<QPushButton*>("core_unreachable_use_rivovur"), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(switches, 1);
}

TEST(AppModeToggle, TheExpandedCardReportsTheOtherSideAndShowsWhatItIsGiven) {
    QList<bool> chosen;
    AppModeToggle toggle(false, [&](bool rivovur) { chosen.append(rivovur); });
    // Gives the card a definite size, so the click at (20, 20) further down lands inside it.
    toggle.resize(400, 70);
    EXPECT_EQ(toggle.findChild<QLabel*>("app_mode_title")->text(), l10n::tr("app_mode_core"));
    // The click reports true, the side not shown, yet the switch stays unchecked until the owner
    // calls setRivovur.
    QTest::mouseClick(toggle.modeSwitch(), Qt::LeftButton);
    EXPECT_FALSE(toggle.modeSwitch()->isChecked()) << "the owner decides";
    toggle.setRivovur(true);
    EXPECT_EQ(toggle.findChild<QLabel*>("app_mode_title")->text(), l10n::tr("app_mode_rivovur"));
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(20, 20));
    // The switch reported true while in core mode, and the card reported false once rivovur was
    // shown. The setRivovur call in between added no entry, so a change made by the owner is not
    // echoed back.
    EXPECT_EQ(chosen, (QList<bool>{true, false}));
}

TEST(AppModeToggle, SwitchingToTheCurrentModeDoesNothing) {
    // Has to come before the spy is attached, so a mode change made here is not counted as an
    // announcement.
    AppModeController::exitToCore();
    QSignalSpy announced(&AppModeController::instance(), &AppModeController::notifiedModeChanged);
    awaitTask(AppModeToggle::setMode(AppMode::core));
    EXPECT_EQ(announced.size(), 0);
    EXPECT_EQ(AppModeController::current(), AppMode::core);
}

} // namespace
