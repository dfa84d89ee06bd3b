#include "boot/boot_log.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace belmiq;
using belmiq::testing::ScopedEnv;

namespace {

TEST(BootLog, LineLayoutIsPaddedTimeTenSpacesTextAndCrLf) {
    EXPECT_EQ(formatBootLogLine(QTime(9, 5, 3, 42), "[boot] env (+12ms)"),
              QByteArray("09:05:03.042          [boot] env (+12ms)\r\n"));
}

TEST(BootLog, PathFollowsTheLocalAppDataVariable) {
    {
        ScopedEnv local("LOCALAPPDATA", QByteArray("/data/user"));
        EXPECT_EQ(bootLogPath(), "/data/user/Belmiq/window.log");
    }
    {
        ScopedEnv local("LOCALAPPDATA", QByteArray(""));
        ScopedEnv temp("TEMP", QByteArray("/tmp/other"));
        EXPECT_EQ(bootLogPath(), std::nullopt);
    }
}

TEST(BootLog, AppendsLinesAndCreatesTheFolder) {
    QTemporaryDir dir;
    ScopedEnv local("LOCALAPPDATA", dir.path().toUtf8());
    bootLog("first");
    bootLog("second");
    QFile file(dir.filePath("Belmiq/window.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("          first\r"));
    EXPECT_TRUE(lines[1].endsWith("          second\r"));
}

TEST(BootLog, EmptyLocalAppDataWritesNoFile) {
    QTemporaryDir dir;
    ScopedEnv local("LOCALAPPDATA", QByteArray(""));
    ScopedEnv temp("TEMP", dir.path().toUtf8());
    bootLog("nowhere");
    EXPECT_FALSE(QFile::exists(dir.filePath("Belmiq/window.log")));
}

TEST(BootLog, LinkArgumentsLoseTheirQueryValues) {
    const QStringList logged = argumentsForLog(
        {"--autostart", "belmiq://join/demo?invite=SECRET1&ref=abc", "https://app.example/i/x?token=t0k3n#frag"});
    EXPECT_EQ(logged[0], "--autostart");
    EXPECT_EQ(logged[1], "belmiq://join/demo?invite=...&ref=...");
    EXPECT_EQ(logged[2], "https://app.example/i/x?token=...");
    EXPECT_FALSE(logged.join(' ').contains("SECRET1"));
    EXPECT_FALSE(logged.join(' ').contains("t0k3n"));
}

} // namespace
