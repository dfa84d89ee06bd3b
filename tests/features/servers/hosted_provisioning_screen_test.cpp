/*
 * Tests the screen that follows a hosted server from reservation to opening, along with the small
 * functions that word its times, addresses, sizes and steps. The fixture signs in an owner, puts a
 * hosting status on the test server and opens the screen in a Navigator. A test then changes that
 * status and moves the test clock by a poll interval, since the screen learns of a change by
 * polling. Answers arrive asynchronously, so each such step waits for the screen's state before it
 * looks at the widgets. A separate fixture checks the colours after a brightness switch.
 */
#include "core/l10n/translations.h"
#include "core/services/pending_join.h"
#include "core/utils/navigator.h"
#include "features/auth/screens/auth_gate.h"
#include "features/servers/screens/hosted_provisioning_screen.h"
#include "tests/features/auth/auth_fixture.h"
#include "tests/support/theme_switch_check.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

TEST(HostedProvisioningTexts, HoldTimesAddressesSizesAndSteps) {
    // Hours appear from 3600 seconds on, without padding, and do not wrap at a day: 26 * 3600 +
    // 300 reads "26:05:00". Below that, minutes keep two digits, so 125 is "02:05". A hold already
    // past, such as -5, stays at zero.
    const struct {
        qint64 seconds;
        const char* text;
    } holds[] = {{0, "00:00"},      {3599, "59:59"}, {3600, "1:00:00"}, {26 * 3600 + 300, "26:05:00"},
                 {3725, "1:02:05"}, {125, "02:05"},  {-5, "00:00"}};
    for (const auto& c : holds)
        EXPECT_EQ(formatHoldRemaining(std::chrono::seconds(c.seconds)), c.text) << c.seconds;

    const struct {
        const char* address;
        const char* host;
    } hosts[] = {{"https://cave.example.net//", "cave.example.net"},
                 {"HTTP://cave.example", "cave.example"},
                 {"cave.example", "cave.example"},
                 {"cave.example/x/https://y", "cave.example/x/https://y"}};
    for (const auto& c : hosts)
        EXPECT_EQ(hostOf(c.address), c.host) << c.address;

    EXPECT_EQ(hostingSizeLabel(""), "");
    EXPECT_EQ(hostingSizeLabel("xl"), "Xl");

    const auto status = [](Json json) { return HostingStatus::fromJson(json); };
    // A running server that cannot be reached counts 3 steps only with a start time; without one,
    // as with an unknown or empty phase, there is no value at all rather than 0.
    const struct {
        HostingStatus status;
        std::optional<int> steps;
    } steps[] = {
        {status({{"status", "running"}, {"reachable", false}, {"started_at", "2025-01-01T11:00:00Z"}}), 3},
        {status({{"status", "running"}, {"reachable", true}}), 4},
        {status({{"status", "provisioning"}, {"phase", "container_ready"}}), 2},
        {status({{"status", "provisioning"}, {"phase", "pool_selected"}}), 1},
        {status({{"status", "provisioning"}, {"phase", "unheard_of"}}), std::nullopt},
        {status({{"status", "provisioning"}, {"phase", ""}}), std::nullopt},
        {status({{"status", "running"}, {"reachable", false}}), std::nullopt},
    };
    // The cases carry no label, so a failure prints status and phase to tell them apart.
    for (const auto& c : steps)
        EXPECT_EQ(completedSteps(c.status), c.steps)
            << c.status.status.toStdString() << " " << c.status.phase.toStdString();
}

// Gives each test a signed-in owner and a hosted server in the middle of its build; a test that
// needs another state calls setStatus before opening the screen.
class HostedProvisioningScreenTest : public belmiq::testing::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        userId = signIn(freshEmail("owner"));
        // The counter is shared by the tests of this class, so each gets an id of its own,
        // "hosted-1", "hosted-2" and so on.
        serverId = QStringLiteral("hosted-%1").arg(++counter);
        server().state().servers.push_back({{"id", serverId.toStdString()}, {"name", "Hosted"}});
        // Needs userId and serverId, which are set above: they become the entry's owner and key.
        setStatus(
            {{"status", "provisioning"}, {"phase", "container_ready"}, {"phase_at", "2025-01-01T11:58:55Z"}});
    }
    void TearDown() override {
        // The pending server is reached through a static call and so is not tied to the fixture;
        // taking it here keeps it from reaching the next test.
        PendingHostedServer::take();
        // The pages go first, while the sign-in fixture they were opened under still stands. The
        // wait below has a condition that never holds, so it simply runs its 300 ms.
        pages.reset();
        // Requests still on their way use this test's clock when they finish: let them land.
        waitUntil([] { return false; }, 300);
        SignInTest::TearDown();
    }
    // Replaces the server's whole entry, not single fields: a key left out of the new status is
    // gone. An open screen notices at its next poll.
    void setStatus(Json status) {
        server().account().hosting.servers[serverId.toStdString()] = {{"owner_id", userId.toStdString()},
                                                                      {"status", status}};
    }
    // The flag decides what leaving can do: with a page underneath the screen can pop, while as
    // the only page it has nothing to return to.
    HostedProvisioningScreen* open(bool overAnotherPage) {
        pages = std::make_unique<Navigator>();
        if (overAnotherPage)
            pages->push(new QWidget);
        auto* screen = new HostedProvisioningScreen(serverId, "https://hosted.example/", "monthly");
        pages->push(screen);
        return screen;
    }
    // The shown one: views replaced by a refresh linger until the event loop deletes them.
    template <typename T = QWidget> T* find(const char* name) const {
        // isVisibleTo asks whether the widget would show if the navigator did, so the tests need
        // not put the navigator on the screen.
        for (T* widget : pages->findChildren<T*>(QString::fromLatin1(name)))
            if (widget->isVisibleTo(pages.get()))
                return widget;
        return nullptr;
    }
    QString panelTitle() const {
        auto* title = find<QLabel>("hosted_panel_title");
        return title ? title->text() : QString();
    }

    static inline int counter = 0;
    QString userId;
    QString serverId;
    std::unique_ptr<Navigator> pages;
};

TEST_F(HostedProvisioningScreenTest, TheBuildIsFollowedStepByStepUntilTheOwnerCanOpenTheServer) {
    HostedProvisioningScreen* screen = open(false);
    ASSERT_TRUE(waitUntil([&] { return screen->status().has_value(); }));
    EXPECT_EQ(panelTitle(), l10n::tr("hosted_building"));
    // The phase container_ready means 2 completed steps, so step 2 is done, step 3 is current and
    // step 4 waits.
    EXPECT_NE(find("provisioning_step_2_done"), nullptr);
    EXPECT_NE(find("provisioning_step_3_current"), nullptr);
    EXPECT_NE(find("provisioning_step_4_pending"), nullptr);
    // The phase began at 11:58:55 and the test clock stands at 12:00:00, which makes 65 seconds.
    // Unlike the hold time, this clock does not pad its minutes.
    EXPECT_EQ(find<QLabel>("provisioning_step_elapsed")->text(), "1:05");

    setStatus(
        {{"status", "running"}, {"reachable", true}, {"done", true}, {"url", "https://hosted.example"}});
    // Moving the clock makes the poll due; its answer and the joining that follows take real time,
    // hence the wait.
    clock.advance(HostedProvisioningScreen::kPollMs);
    ASSERT_TRUE(waitUntil([&] { return screen->isJoined(); }));
    EXPECT_FALSE(screen->isPolling()) << "a settled status ends the polling";
    EXPECT_EQ(panelTitle(), l10n::tr("hosted_ready"));
    bool listed = false;
    for (const Json& entry : server().state().serverLists[userId.toStdString()])
        listed = listed || entry.value("server_id", "") == serverId.toStdString();
    EXPECT_TRUE(listed) << "the owner became a member before the server can be opened";

    auto* openButton = find<QPushButton>("hosted_open_server");
    ASSERT_TRUE(openButton && openButton->isEnabled());
    QTest::mouseClick(openButton, Qt::LeftButton);
    // The only page: the sign-in gate takes over and its home selects the hosted server first.
    ASSERT_EQ(pages->depth(), 1);
    EXPECT_NE(qobject_cast<AuthGate*>(pages->top()), nullptr);
}

// The panel is built again only when what it shows changes: its clocks run in place, its
// spinners go on turning, and a press held across a tick still lands on the button pressed.
TEST_F(HostedProvisioningScreenTest, TicksSetTheClocksInPlaceAndKeepTheButtonUnderAPress) {
    HostedProvisioningScreen* screen = open(false);
    ASSERT_TRUE(waitUntil([&] { return screen->status().has_value(); }));
    // The pointer is kept to compare identity later: a rebuilt panel would show the same text in a
    // different label.
    auto* elapsed = find<QLabel>("provisioning_step_elapsed");
    ASSERT_NE(elapsed, nullptr);
    clock.advance(1000);
    EXPECT_EQ(find<QLabel>("provisioning_step_elapsed"), elapsed) << "a tick keeps the panel";
    EXPECT_EQ(elapsed->text(), "1:06");

    setStatus(
        {{"status", "running"}, {"reachable", true}, {"done", true}, {"url", "https://hosted.example"}});
    clock.advance(HostedProvisioningScreen::kPollMs);
    ASSERT_TRUE(waitUntil([&] { return screen->isJoined(); }));
    EXPECT_EQ(panelTitle(), l10n::tr("hosted_ready")) << "a changed status builds the panel again";
    auto* openButton = find<QPushButton>("hosted_open_server");
    ASSERT_TRUE(openButton && openButton->isEnabled());
    // Press and release are sent apart because a click needs both on the same button. If the tick
    // between them replaced the panel, the release would not complete the click.
    QTest::mousePress(openButton, Qt::LeftButton);
    clock.advance(1000);
    ASSERT_EQ(find<QPushButton>("hosted_open_server"), openButton)
        << "the pressed button is still the one shown";
    QTest::mouseRelease(openButton, Qt::LeftButton);
    EXPECT_NE(qobject_cast<AuthGate*>(pages->top()), nullptr);
}

TEST_F(HostedProvisioningScreenTest, FailedPollsCountUpAndAGoneReservationEndsPolling) {
    HostedProvisioningScreen* screen = open(true);
    ASSERT_TRUE(waitUntil([&] { return screen->status().has_value(); }));
    // With the entry erased, the next poll finds no reservation, which the screen treats as final.
    server().account().hosting.servers.erase(serverId.toStdString());
    clock.advance(HostedProvisioningScreen::kPollMs);
    ASSERT_TRUE(waitUntil([&] { return screen->message().has_value(); }));
    EXPECT_EQ(screen->message(), l10n::tr("hosted_reservation_gone"));
    EXPECT_FALSE(screen->isPolling());
    // Three more intervals pass to show that the end is settled: the count of failures stays at 0.
    clock.advance(HostedProvisioningScreen::kPollMs * 3);
    EXPECT_EQ(screen->failures(), 0);

    // Starts with a value on purpose. Only a signal that carries nothing can clear it, so the
    // check below also proves that the signal was sent.
    std::optional<HostedProvisioningExit> exit{HostedProvisioningExit{"x", true}};
    QObject::connect(screen, &HostedProvisioningScreen::left,
                     [&](std::optional<HostedProvisioningExit> value) { exit = value; });
    QTest::mouseClick(find<QPushButton>("hosted_panel_close"), Qt::LeftButton);
    EXPECT_FALSE(exit.has_value()) << "closing leaves without a value";
    EXPECT_EQ(pages->depth(), 1) << "a pushed screen pops";
    // Closing leaves no server waiting to be opened after sign-in.
    EXPECT_FALSE(PendingHostedServer::take());
}

TEST_F(HostedProvisioningScreenTest, AnAwaitedPaymentCountsDownAndAnExpiredHoldOffersToReserveAgain) {
    // The hold ends 125 seconds after the test clock's 12:00:00, hence "02:05" at first and
    // "02:04" one second later.
    setStatus(
        {{"status", "awaiting_payment"}, {"size", "small"}, {"reserved_until", "2025-01-01T12:02:05Z"}});
    HostedProvisioningScreen* screen = open(true);
    ASSERT_TRUE(waitUntil([&] { return screen->status().has_value(); }));
    EXPECT_EQ(panelTitle(), l10n::tr("hosted_waiting_payment"));
    EXPECT_EQ(find<QLabel>("hosted_panel_text")->text(), l10n::tr("hosted_finish_payment_body_noprice"))
        << "no price catalogue yet: the text without the amount";
    EXPECT_EQ(find<QLabel>("hosted_hold_remaining")->text(), "02:05");
    EXPECT_EQ(find<QLabel>("hosted_hold_address")->text(), "hosted.example");
    clock.advance(1000);
    EXPECT_EQ(find<QLabel>("hosted_hold_remaining")->text(), "02:04");

    // Together with the second above this makes 126 seconds, one past the end of the hold.
    clock.advance(125 * 1000);
    ASSERT_NE(find("hosted_reserve_again"), nullptr);
    // Starts empty, as this exit is expected to carry a value.
    std::optional<HostedProvisioningExit> exit;
    QObject::connect(screen, &HostedProvisioningScreen::left,
                     [&](std::optional<HostedProvisioningExit> value) { exit = value; });
    QTest::mouseClick(find<QPushButton>("hosted_reserve_again"), Qt::LeftButton);
    ASSERT_TRUE(exit.has_value());
    EXPECT_TRUE(exit->reserveAgain);
    // Reserving again starts over, so the exit names no server.
    EXPECT_TRUE(exit->serverId.isEmpty());
}

TEST_F(HostedProvisioningScreenTest, TheAwaitedPaymentNamesItsPriceOnceThePricesHaveAnswered) {
    setStatus({{"status", "awaiting_payment"}, {"size", "small"}});
    // The loader is static and must be set before the screen opens. It is a coroutine that yields
    // a lookup function, not a price.
    HostedProvisioningScreen::setPriceLoader([]() -> QCoro::Task<HostedProvisioningScreen::PriceLookup> {
        co_return [](const QString& product, const QString& interval) {
            // Answers for one pair only, so "$5" in the text proves that the screen asked with the
            // size from the status and the interval it was opened with.
            return product == u"hosting_small" && interval == u"monthly" ? QStringLiteral("$5") : QString();
        };
    });
    HostedProvisioningScreen* screen = open(true);
    ASSERT_TRUE(waitUntil([&] { return screen->status().has_value(); }));
    // Taken back because a static loader would otherwise stay for later tests, one of which
    // expects the text without a price.
    HostedProvisioningScreen::setPriceLoader({});
    EXPECT_EQ(
        find<QLabel>("hosted_panel_text")->text(),
        l10n::trArgs("hosted_finish_payment_body", {{"amount", "$5"}, {"plan", hostingSizeLabel("small")}}));
}

class HostedProvisioningThemeTest : public belmiq::testing::ThemeSwitchTest {};

// The screen stays open while the brightness is changed in the settings; its panel, built by its
// state, is built again in the new colours.
TEST_F(HostedProvisioningThemeTest, TheShownScreenFollowsABrightnessSwitch) {
    // The helper gets a function that builds the screen rather than a finished one, and here the
    // screen stands alone, without a Navigator.
    belmiq::testing::expectPartsFollowTheBrightness(
        {{"the bar and the panel",
          [] {
              return belmiq::testing::shownAt(std::make_unique<HostedProvisioningScreen>(
                                                  "hosted-theme", "https://hosted.example/", "monthly"),
                                              QSize(900, 600));
          },
          QString()}});
}

} // namespace
