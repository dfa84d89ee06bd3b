/*
 * Drives UpdateController through both update channels, the store package and the direct
 * installer, with time under the test's control. A fake runner answers the store calls and can
 * hold back a download, while an update site serves the manifest and installer for the direct
 * channel. The controller's timers run on the manual clock, but answers still arrive through the
 * event loop, so the helpers move the clock and then let the loop run. Each state change is
 * recorded, which lets tests check passing states as well as the final one. Some tests use
 * StoreUpdateService without a controller to pin down how raw answers are read.
 */
#include "core/services/update_controller.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "engine/plugin_registrar.h"
#include "tests/core/services/fake_store_runner.h"
#include "tests/core/services/update_site_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::FakeStoreRunner;
using belmiq::testing::waitUntil;

namespace {

// The folder of the executable picks the channel, so these two paths are what makes a controller a
// store or a direct one.
const QString kStorePath = QStringLiteral("C:\\Program Files\\WindowsApps\\Belmiq_1.0.0.0_x64\\belmiq.exe");
const QString kDirectPath = QStringLiteral("/opt/belmiq/belmiq");

class UpdateControllerTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // Order matters: a held download is answered first so that nothing stays waiting for it, then
    // the controller goes, and the clock is removed last because late answers may still use it.
    void TearDown() override {
        if (runner.heldDownload)
            runner.finishDownload(false);
        controller.reset();
        waitUntil([] { return false; }, 20); // lets the last answers arrive before the clock goes
        Clock::setInstance(nullptr);
    }

    std::unique_ptr<UpdateController> makeController(const QString& executable,
                                                     std::unique_ptr<DirectUpdateService> direct = nullptr) {
        // Both callbacks read the fixture at the time of the call, so a test can change writable
        // later, and an exit is only counted instead of ending the test process.
        UpdateController::Platform platform{executable, [this] { return writable; }, [this] { ++exits; }};
        // Tests of the store channel pass no direct service; they get one with an empty manifest
        // address and a folder inside the temporary directory.
        if (!direct)
            direct = std::make_unique<DirectUpdateService>(QUrl(), work.filePath(QStringLiteral("update")));
        auto made = std::make_unique<UpdateController>(platform, std::move(direct));
        // Connected after construction, so states holds later changes only and never the starting
        // state.
        QObject::connect(made.get(), &UpdateController::stateChanged,
                         [this](const UpdateUiState& state) { states << state; });
        return made;
    }
    void startStoreController() { controller = makeController(kStorePath); }

    // Advances the clock and lets the channel's answers (one event-loop turn away) arrive.
    void advance(qint64 ms) {
        clock.advance(ms);
        waitUntil([] { return false; }, 10);
    }
    void settle() { waitUntil([] { return false; }, 10); }

    // A store download under way, as the first check starts it.
    void startStoreDownload(bool mandatory = false) {
        // The check is spawned, not awaited, so the test can go on while the runner holds back the
        // download's answer. The helper returns once that answer is held.
        runner.checkAnswer = QVariantMap{{"available", true}, {"mandatory", mandatory}};
        startStoreController();
        spawn(controller->checkNow(), controller.get(), "check");
        ASSERT_TRUE(waitUntil([&] { return bool(runner.heldDownload); }));
    }
    // The answer is set before the clock moves by one poll interval, so one call stands for one
    // poll that reads this value.
    void reportProgress(double progress) {
        runner.progressAnswer = QVariantMap{{"phase", 1}, {"progress", progress}};
        advance(UpdateController::kStoreProgressPollMs);
    }
    UpdateStatus status() const { return controller->state().status; }

    ManualClock clock;
    FakeStoreRunner runner;
    QTemporaryDir work;
    bool writable = true;
    int exits = 0;
    QList<UpdateUiState> states;
    // Declared last, so even without TearDown it would be destroyed before the clock, runner and
    // folder it uses.
    std::unique_ptr<UpdateController> controller;
};

struct ChannelCase {
    const char* name;
    QString executable;
    UpdateChannel channel;
};

class UpdateChannelChoice : public ::testing::TestWithParam<ChannelCase> {};

// The package folder has to match as a whole name, in any letter case: windowsAPPS selects the
// store, MyWindowsApps does not.
TEST_P(UpdateChannelChoice, FollowsTheExecutablesFolder) {
    EXPECT_EQ(UpdateController::channelFor(GetParam().executable), GetParam().channel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateChannelChoice,
    ::testing::Values(ChannelCase{"a store package", kStorePath, UpdateChannel::store},
                      ChannelCase{"a package folder in any case", "D:\\windowsAPPS\\b\\belmiq.exe", UpdateChannel::store},
                      ChannelCase{"a folder merely named alike", "C:\\MyWindowsApps\\belmiq.exe", UpdateChannel::direct},
                      ChannelCase{"a Linux install", kDirectPath, UpdateChannel::direct}),
    belmiq::testing::NamedCase());

TEST_F(UpdateControllerTest, ChecksAfterEightSecondsAndThenEverySixHoursFromCreation) {
    startStoreController();
    EXPECT_EQ(controller->state().channel, UpdateChannel::store);
    constexpr qint64 eightSeconds = 8'000;
    constexpr qint64 sixHours = 6 * 3'600'000;
    // One millisecond before and then at the limit: nothing at 7,999 ms, the first check at 8,000
    // ms.
    advance(eightSeconds - 1);
    EXPECT_EQ(runner.calls("checkForUpdates"), 0);
    advance(1);
    EXPECT_EQ(runner.calls("checkForUpdates"), 1);
    // The six hours count from creation, not from the first check, so 21,600,000 - 8,000 ms are
    // left. The second check comes at 21,600,000 ms and the third at 43,200,000 ms.
    advance(sixHours - eightSeconds - 1);
    EXPECT_EQ(runner.calls("checkForUpdates"), 1);
    advance(1);
    EXPECT_EQ(runner.calls("checkForUpdates"), 2);
    advance(sixHours);
    EXPECT_EQ(runner.calls("checkForUpdates"), 3);
    EXPECT_EQ(states, QList<UpdateUiState>()); // nothing newer: the state never changed

    // Disposing stops the timer: another six hours pass without a fourth check.
    controller->dispose();
    advance(sixHours);
    EXPECT_EQ(runner.calls("checkForUpdates"), 3);
}

TEST_F(UpdateControllerTest, FollowsAStoreDownloadThroughAStallToTheInstall) {
    startStoreDownload(/*mandatory=*/true);
    EXPECT_EQ(controller->state(), (UpdateUiState{UpdateStatus::downloading, 0.0, true, false, UpdateChannel::store}));
    EXPECT_TRUE(controller->state().showBanner());

    // A single poll moves the progress from 0.0 to 0.2. This is the last growth before the stall,
    // so the stall time counts from here.
    reportProgress(0.2);
    EXPECT_EQ(status(), UpdateStatus::downloading);
    EXPECT_DOUBLE_EQ(controller->state().progress, 0.2);

    // A check while downloading does nothing.
    awaitTask(controller->checkNow());
    EXPECT_EQ(runner.calls("checkForUpdates"), 1);

    // Repeating 0.2 brings polls but no growth. After 120 of them the download still counts as
    // running, and two polls later it is stalled.
    for (int i = 0; i < 120; ++i) // 60 s without growth
        reportProgress(0.2);
    EXPECT_EQ(status(), UpdateStatus::downloading);
    reportProgress(0.2);
    reportProgress(0.2);
    EXPECT_EQ(status(), UpdateStatus::stalled);

    // Any growth ends the stall, even a small step from 0.2 to 0.25.
    reportProgress(0.25);
    EXPECT_EQ(status(), UpdateStatus::downloading);
    EXPECT_DOUBLE_EQ(controller->state().progress, 0.25);

    // Progress never runs backwards: after 0.5 a report of 0.4 is ignored, so the bar does not
    // jump back.
    reportProgress(0.5);
    reportProgress(0.4);
    EXPECT_DOUBLE_EQ(controller->state().progress, 0.5);

    controller->dismiss(); // mandatory: stays
    EXPECT_FALSE(controller->state().dismissed);

    runner.finishDownload(true);
    ASSERT_TRUE(waitUntil([&] { return status() == UpdateStatus::ready; }));
    EXPECT_DOUBLE_EQ(controller->state().progress, 1.0);
    // The count is taken once the state is ready; five more intervals must not add to it.
    const int polls = runner.calls("getUpdateProgress");
    advance(5 * UpdateController::kStoreProgressPollMs);
    EXPECT_EQ(runner.calls("getUpdateProgress"), polls); // the poll ended with the download

    // A refused install returns to ready so that the user can try again. The last but one recorded
    // state shows that installing was entered in between.
    runner.installAnswer = false;
    awaitTask(controller->install());
    EXPECT_EQ(status(), UpdateStatus::ready);
    EXPECT_EQ(states[states.size() - 2].status, UpdateStatus::installing);

    runner.installAnswer = true;
    awaitTask(controller->install());
    EXPECT_EQ(status(), UpdateStatus::installing);
    EXPECT_EQ(runner.calls("installUpdate"), 2);
    EXPECT_EQ(exits, 0); // the store restarts the app itself
}

TEST_F(UpdateControllerTest, AFailedStoreDownloadStartsOverAndClearsTheDismissal) {
    // An optional download may be dismissed, which hides the banner while the download itself goes
    // on.
    startStoreDownload();
    controller->dismiss();
    EXPECT_TRUE(controller->state().dismissed);
    EXPECT_FALSE(controller->state().showBanner());

    // Failure resets everything to idle, including the dismissal, so the banner of a later attempt
    // is not hidden by the old choice.
    runner.finishDownload(false);
    ASSERT_TRUE(waitUntil([&] { return status() == UpdateStatus::idle; }));
    EXPECT_EQ(controller->state(), (UpdateUiState{UpdateStatus::idle, 0.0, false, false, UpdateChannel::store}));
}

TEST_F(UpdateControllerTest, InstallDoesNothingUnlessAnUpdateIsPrepared) {
    startStoreController();
    awaitTask(controller->install()); // idle
    // This replaces the idle controller with a new one. Its download is never finished in the
    // test, so TearDown answers it.
    startStoreDownload();
    awaitTask(controller->install()); // downloading
    EXPECT_EQ(status(), UpdateStatus::downloading);
    EXPECT_EQ(runner.calls("installUpdate"), 0);

    // The third case is an update that is known but not downloaded: with a folder that cannot be
    // written, the check stops at available, and install must not fetch the installer either.
    writable = false;
    belmiq::testing::UpdateSite site;
    site.offer(QStringLiteral("9.0"), QByteArray(10, 'x'));
    controller = makeController(kDirectPath, std::make_unique<DirectUpdateService>(site.manifestUrl(), work.filePath("u")));
    awaitTask(controller->checkNow());
    ASSERT_EQ(status(), UpdateStatus::available);
    awaitTask(controller->install());
    EXPECT_EQ(status(), UpdateStatus::available);
    EXPECT_EQ(site.installerRequests, 0);
}

TEST_F(UpdateControllerTest, ARunnerWithoutTheHandlerIsAskedFiveTimesThenMeansNoUpdate) {
    // The runner answers as if no handler were registered yet, which the service treats as a
    // reason to ask again rather than as a refusal.
    runner.checkNotImplemented = true;
    startStoreController();
    // The pauses between attempts run on the manual clock, so awaiting the check here would never
    // end.
    spawn(controller->checkNow(), controller.get(), "check");
    settle();
    for (int i = 0; i < 20; ++i)
        advance(100);
    // Each pause is 100 ms longer than the one before: 100, 200, 300 and 400 ms give the times 0,
    // 100, 300, 600 and 1000. The loop runs to 2,000 ms, which shows there is no sixth attempt and
    // stays short of the timed check at 8,000 ms.
    EXPECT_EQ(runner.checkTimes, (QList<qint64>{0, 100, 300, 600, 1000}));
    EXPECT_EQ(status(), UpdateStatus::idle);
    EXPECT_EQ(states, QList<UpdateUiState>());
    // The check is over: the next one asks again.
    runner.checkNotImplemented = false;
    awaitTask(controller->checkNow());
    EXPECT_EQ(runner.calls("checkForUpdates"), 6);
}

struct StoreAnswerCase {
    const char* name;
    QVariant check;
    StoreUpdateCheck expected;
};

// Joins the fixture with the parameter interface, since the cases need the fake runner and the
// clock as well as their row.
class StoreCheckAnswers : public UpdateControllerTest, public ::testing::WithParamInterface<StoreAnswerCase> {};

// Only a real boolean true counts. The number 1 and the text "true" read as false, and an answer
// that is not a map gives false for both flags.
TEST_P(StoreCheckAnswers, ReadOnlyTrueFlagsOfAMap) {
    runner.checkAnswer = GetParam().check;
    StoreUpdateService service;
    EXPECT_EQ(awaitTask(service.checkForUpdates()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreCheckAnswers,
    ::testing::Values(StoreAnswerCase{"available and mandatory", QVariantMap{{"available", true}, {"mandatory", true}},
                                      {true, true}},
                      StoreAnswerCase{"flags that are not booleans", QVariantMap{{"available", 1}, {"mandatory", "true"}},
                                      {false, false}},
                      StoreAnswerCase{"an answer that is not a map", QVariant(true), {false, false}}),
    belmiq::testing::NamedCase());

TEST_F(UpdateControllerTest, StoreAnswersOfTheWrongShapeReadAsNo) {
    StoreUpdateService service;
    // An unknown phase falls back to idle but leaves the other fields as they were sent.
    runner.progressAnswer = QVariantMap{{"phase", 7}, {"progress", 0.5}, {"bytesDownloaded", 10}, {"totalBytes", 20}};
    EXPECT_EQ(awaitTask(service.getProgress()), (UpdateProgress{UpdatePhase::idle, 0.5, 10, 20}));
    // A progress that is not a number discards the whole answer, including the valid phase; a
    // field that is merely missing, as in the next answer, reads as zero.
    runner.progressAnswer = QVariantMap{{"phase", 1}, {"progress", "half"}};
    EXPECT_EQ(awaitTask(service.getProgress()), UpdateProgress{});
    runner.progressAnswer = QVariantMap{{"phase", 2}};
    EXPECT_EQ(awaitTask(service.getProgress()), (UpdateProgress{UpdatePhase::ready, 0.0, 0, 0}));

    // The number 1 is not a boolean, so the install counts as refused.
    runner.installAnswer = 1;
    EXPECT_FALSE(awaitTask(service.installUpdate()));
}

TEST_F(UpdateControllerTest, ACheckThatGetsNoAnswerEndsAfterEightSeconds) {
    // Replaces the runner's handler with one that stores the result object and never answers, so
    // only the time limit can end the check.
    engine::PluginRegistrar::instance().setMethodHandler(
        QString::fromLatin1(StoreUpdateService::kChannel),
        [this](const engine::MethodCall&, engine::MethodResult result) { runner.heldDownload = std::move(result); });
    StoreUpdateService service;
    std::optional<StoreUpdateCheck> answer;
    // The service and the target are parameters, not captures: the lambda object is gone after
    // this statement, while references passed as parameters live on in the coroutine's frame.
    spawn([](StoreUpdateService& s, std::optional<StoreUpdateCheck>& out) -> QCoro::Task<> {
        out = co_await s.checkForUpdates();
    }(service, answer), nullptr, "check");
    ASSERT_TRUE(waitUntil([&] { return bool(runner.heldDownload); }));
    // Still waiting at 7,999 ms; at 8,000 ms the check ends with the default answer, no update.
    advance(8'000 - 1);
    EXPECT_FALSE(answer);
    advance(1);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, StoreUpdateCheck{});
    runner.finishDownload(QVariantMap{{"available", true}}); // too late: ignored
}

// Adds an update site and a known running version to the base fixture. The base TearDown destroys
// the controller, so site outlives the service that talks to it.
class DirectUpdateControllerTest : public UpdateControllerTest {
protected:
    void SetUp() override {
        UpdateControllerTest::SetUp();
        // Offered versions are compared with this one: 1.1.0 and 2.0 count as newer, 1.0.0 does
        // not. The value belongs to the whole application, so TearDown clears it for the other
        // tests.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    }
    void TearDown() override {
        QCoreApplication::setApplicationVersion(QString());
        UpdateControllerTest::TearDown();
    }
    void startDirectController() {
        controller = makeController(kDirectPath, std::make_unique<DirectUpdateService>(site.manifestUrl(), workFolder()));
    }
    QString workFolder() const { return work.filePath(QStringLiteral("update")); }

    belmiq::testing::UpdateSite site;
};

TEST_F(DirectUpdateControllerTest, DownloadsAVerifiedInstallerThenRunsItAndExits) {
    const QString folder = workFolder();
    QDir().mkpath(folder);
    // The offered installer is a real script that writes a file when it runs, so the test can see
    // that the program was started.
    const QString script = belmiq::testing::writeRecordingInstaller(work.path(), work.filePath("setup.sh"));
    QFile file(script);
    file.open(QIODevice::ReadOnly);
    const QByteArray installer = file.readAll();
    file.close();
    site.offer(QStringLiteral("1.1.0"), installer);
    startDirectController();
    EXPECT_EQ(controller->state().channel, UpdateChannel::direct);

    awaitTask(controller->checkNow());
    EXPECT_EQ(status(), UpdateStatus::ready);
    EXPECT_DOUBLE_EQ(controller->state().progress, 1.0);
    EXPECT_EQ(states.first().status, UpdateStatus::downloading);
    EXPECT_DOUBLE_EQ(states.first().progress, 0.0);
    // The file name is built from the offered version, whatever name the script had in the test's
    // folder.
    const QString downloaded = QDir(folder).filePath(QStringLiteral("Belmiq-1.1.0-windows-x64-setup.exe"));
    ASSERT_TRUE(QFile::exists(downloaded));
    // The downloaded file needs the execute right before it can be started as a program on Linux,
    // so the test grants it here.
    QFile::setPermissions(downloaded, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Spawned because install waits on the manual clock before it exits; the state is already
    // installing when spawn returns.
    spawn(controller->install(), controller.get(), "install");
    EXPECT_EQ(status(), UpdateStatus::installing);
    // The file appears in real time, not clock time, so the test waits for it before moving the
    // clock towards the exit.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(work.filePath("arguments")); }));
    advance(UpdateController::kExitAfterInstallerMs - 1);
    EXPECT_EQ(exits, 0);
    advance(1);
    EXPECT_EQ(exits, 1);
}

TEST_F(DirectUpdateControllerTest, AnInstallerThatDoesNotStartLeavesTheUpdateAvailable) {
    // The bytes match the manifest, so the download passes and the state is ready; the failure
    // only comes when they are run as a program.
    site.offer(QStringLiteral("1.1.0"), QByteArray(64, 'n')); // downloaded, but not a program
    startDirectController();
    awaitTask(controller->checkNow());
    ASSERT_EQ(status(), UpdateStatus::ready);
    awaitTask(controller->install());
    // The state falls back to available, not ready, and the app keeps running because no installer
    // has taken over.
    EXPECT_EQ(status(), UpdateStatus::available);
    EXPECT_EQ(exits, 0);
}

TEST_F(DirectUpdateControllerTest, AFolderItCannotWriteMakesTheUpdateOnlyAvailable) {
    writable = false;
    site.offer(QStringLiteral("2.0"), QByteArray(64, 'n'));
    startDirectController();
    awaitTask(controller->checkNow());
    // The check stops before the download: progress stays 0.0 and the site sees no request for the
    // installer.
    EXPECT_EQ(controller->state(), (UpdateUiState{UpdateStatus::available, 0.0, false, false, UpdateChannel::direct}));
    EXPECT_EQ(site.installerRequests, 0);
    // Available lets the next check run.
    awaitTask(controller->checkNow());
    EXPECT_EQ(site.manifestRequests, 2);
}

TEST_F(DirectUpdateControllerTest, ABadDownloadStartsOverAndNothingNewerCleansTheWorkFolder) {
    site.offer(QStringLiteral("1.1.0"), QByteArray(64, 'n'));
    // The length is the same 64 bytes, so a comparison of sizes alone would not notice the
    // difference; the contents have to be checked.
    site.installerBody = QByteArray(64, 'm'); // not what the manifest describes
    startDirectController();
    awaitTask(controller->checkNow());
    // A rejected download ends in idle, not available, although downloading had been announced
    // first.
    EXPECT_EQ(controller->state(), (UpdateUiState{UpdateStatus::idle, 0.0, false, false, UpdateChannel::direct}));
    EXPECT_EQ(states.first().status, UpdateStatus::downloading);
    const qsizetype changes = states.size();

    QDir().mkpath(workFolder());
    // Leaves an old installer in the work folder. The temporary QFile creates it empty and closes
    // it at the end of the statement.
    QFile(QDir(workFolder()).filePath("Belmiq-0.9-windows-x64-setup.exe")).open(QIODevice::WriteOnly);
    // The offer now equals the running version 1.0.0, so there is nothing newer and the check
    // clears the leftovers out of the work folder.
    site.offer(QStringLiteral("1.0.0"), QByteArray(64, 'n'));
    awaitTask(controller->checkNow());
    ASSERT_TRUE(waitUntil([&] { return QDir(workFolder()).isEmpty(); }));
    EXPECT_EQ(states.size(), changes); // nothing newer leaves the state alone
}

} // namespace
