/*
 * Tests the channel that names running and windowed processes, first with scripted process and
 * window lists, then the system's process list with real children. The channel tests set up the
 * scripted lists and call by method name; the channel joins windows to processes through their
 * pids and skips what it can't match. The system tests start or fork processes of their own and
 * look them up by pid, so whatever else runs on the machine doesn't matter.
 */
#include "runner/activity_channel.h"
#include "tests/runner/channel_call.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace belmiq;
using belmiq::testing::callChannel;

namespace {

// Stands for the runner itself: it is in the scripted snapshot and is also given to the channel as
// its own pid.
constexpr quint32 kOwnPid = 50;

class ScriptedProcessList final : public runner::ProcessList {
public:
    std::vector<runner::ProcessEntry> entries;
    std::vector<quint32> ended;
    // Mutable because snapshot() is const yet has to count its calls; tests use the count to limit
    // how often the channel reads the process list.
    mutable int snapshots = 0;

    std::vector<runner::ProcessEntry> snapshot() const override {
        ++snapshots;
        return entries;
    }
    bool hasEnded(quint32 pid) const override { return std::find(ended.begin(), ended.end(), pid) != ended.end(); }
};

class ScriptedWindowList final : public runner::WindowList {
public:
    std::vector<runner::ListedWindow> listed;
    std::map<quint64, quint32> processes;

    std::vector<runner::ListedWindow> windows() const override { return listed; }
    std::optional<quint32> processOfWindow(quint64 id) const override {
        const auto found = processes.find(id);
        // No value means there is no such window. That differs from a window whose process is 0,
        // which the scripted map can hold as well.
        return found == processes.end() ? std::nullopt : std::optional(found->second);
    }
};

class ActivityChannelTest : public ::testing::Test {
protected:
    ActivityChannelTest() {
        auto processList = std::make_unique<ScriptedProcessList>();
        auto windowList = std::make_unique<ScriptedWindowList>();
        // The plain pointers are taken before the lists move into the channel, so that tests can
        // go on changing what the channel sees.
        processes = processList.get();
        windows = windowList.get();
        // Pids 7 and 8 share a name to show where duplicates are kept and where merged. Pid 10 is
        // in the snapshot but marked as ended.
        processes->entries = {{kOwnPid, "belmiq"}, {7, "game.exe"}, {8, "game.exe"}, {9, "editor"}, {10, "gone"}};
        processes->ended = {10};
        channel = std::make_unique<runner::ActivityChannel>(std::move(processList), std::move(windowList), kOwnPid);
    }

    engine::MethodReply call(const char* method, const QVariant& arguments = {}) {
        return callChannel(runner::ActivityChannel::kName, QString::fromLatin1(method), arguments);
    }

    // Borrowed: the channel owns both lists, so these are valid only while it lives.
    ScriptedProcessList* processes = nullptr;
    ScriptedWindowList* windows = nullptr;
    std::unique_ptr<runner::ActivityChannel> channel;
};

TEST_F(ActivityChannelTest, RunningNamesKeepDuplicatesAndTheRunnerButNotEndedProcesses) {
    EXPECT_EQ(call("getRunningProcessNames").value.toStringList(),
              (QStringList{"belmiq", "game.exe", "game.exe", "editor"}));
    EXPECT_EQ(call("getSomething").kind, engine::MethodReply::Kind::NotImplemented);
}

TEST_F(ActivityChannelTest, WindowedProcessesListEachProgramOnceWithItsFirstTitle) {
    windows->listed = {{1, kOwnPid, "Belmiq"},      {2, 7, ""},          {3, 7, "Game — level 1"},
                       {4, 8, "Game launcher"},     {5, 0, "No process"}, {6, 99, "Not in the snapshot"},
                       {7, 9, "notes.txt — editor"}};
    // Of seven windows two remain. The runner's own is left out, an empty title is passed over for
    // the next one of pid 7, and pid 8 adds nothing because game.exe is already listed. Pid 0 and
    // pid 99 have no entry in the snapshot.
    EXPECT_EQ(call("getWindowedProcesses").value.toList(),
              (QVariantList{QVariantMap{{"process", "game.exe"}, {"title", "Game — level 1"}},
                            QVariantMap{{"process", "editor"}, {"title", "notes.txt — editor"}}}));
}

TEST_F(ActivityChannelTest, WindowIdsMapToTheirProcessNamesWithTheKeysAsSent) {
    windows->processes = {{42, 7}, {43, 0}, {44, 12345}, {45, 9}};
    const QVariantList ids{"42",  " 45",  "+42",    "0",   "",     "42abc", "9223372036854775808",
                           "43",  "44",   "1000",   45,    QVariant()};
    // Blanks in front and a plus sign are accepted, and the key returns exactly as sent. Left out
    // are zero, empty text, trailing letters, a number one above the signed 64-bit maximum,
    // windows without a known process, and entries that aren't text, even the number 45 whose
    // window exists.
    EXPECT_EQ(call("getWindowProcessNames", ids).value.toMap(),
              (QVariantMap{{"42", "game.exe"}, {" 45", "editor"}, {"+42", "game.exe"}}));
    // One snapshot serves the whole list of ids, however many windows match.
    EXPECT_EQ(processes->snapshots, 1);
}

TEST_F(ActivityChannelTest, WindowIdsNeedAListAndTakeNoSnapshotWithoutALiveWindow) {
    windows->processes = {{42, 7}};
    EXPECT_TRUE(call("getWindowProcessNames", QVariantMap{{"42", "42"}}).value.toMap().isEmpty());
    EXPECT_TRUE(call("getWindowProcessNames", QStringLiteral("42")).value.toMap().isEmpty());
    EXPECT_TRUE(call("getWindowProcessNames").value.toMap().isEmpty());
    EXPECT_TRUE(call("getWindowProcessNames", QVariantList{"77", "0"}).value.toMap().isEmpty());
    // Neither an argument that isn't a list nor a list without a live window may cost a process
    // snapshot.
    EXPECT_EQ(processes->snapshots, 0);
}

// A child that runs until the test ends.
std::unique_ptr<QProcess> startSleeper(const QString& program) {
    auto child = std::make_unique<QProcess>();
    // The argument is in seconds, so a child that is never killed still ends by itself.
    child->start(program, {QStringLiteral("30")});
    return child->waitForStarted(5000) ? std::move(child) : nullptr;
}

TEST(SystemProcessList, ListsTwoSleepChildrenAndTheFullNameOfALongExecutable) {
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    QTemporaryDir folder;
    // At 37 characters this is well over the 15 that Linux keeps in a process's short name, so a
    // list relying on that would report "a-sleeper-with-".
    const QString longName = QStringLiteral("a-sleeper-with-a-long-executable-name");
    ASSERT_TRUE(QFile::copy(sleep, QDir(folder.path()).filePath(longName)));
    QFile::setPermissions(QDir(folder.path()).filePath(longName), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const auto first = startSleeper(sleep);
    const auto second = startSleeper(sleep);
    const auto third = startSleeper(QDir(folder.path()).filePath(longName));
    ASSERT_TRUE(first && second && third);

    const auto list = runner::ProcessList::createSystem();
    // Keyed by pid because both sleep children have the same name; at() below throws if a child is
    // missing.
    const auto names = [&] {
        std::map<quint32, QString> byPid;
        for (const runner::ProcessEntry& entry : list->snapshot())
            byPid[entry.pid] = entry.executableName;
        return byPid;
    }();
    EXPECT_EQ(names.at(quint32(first->processId())), QStringLiteral("sleep"));
    EXPECT_EQ(names.at(quint32(second->processId())), QStringLiteral("sleep"));
    EXPECT_EQ(names.at(quint32(third->processId())), longName);
    EXPECT_EQ(names.at(quint32(QCoreApplication::applicationPid())),
              QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_FALSE(list->hasEnded(quint32(first->processId())));

    // Waiting after the kill reaps each child before the temporary folder with the copied program
    // is removed.
    for (QProcess* child : {first.get(), second.get(), third.get()}) {
        child->kill();
        child->waitForFinished(5000);
    }
}

TEST(SystemProcessList, AChildThatExitedButWasNotReapedCountsAsEnded) {
    // The child leaves through _exit, so it runs none of the exit handlers or static destructors
    // it inherited from the test process.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    const auto list = runner::ProcessList::createSystem();
    // The child may not have exited yet, hence the polling. Until it is reaped its pid still
    // exists, so checking for the pid alone would call it running; waitpid therefore comes only
    // after this check.
    EXPECT_TRUE(belmiq::testing::waitUntil([&] { return list->hasEnded(quint32(child)); }));
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace
