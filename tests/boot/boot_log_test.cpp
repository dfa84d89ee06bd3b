#include "boot/boot_log.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace belmiq;
using belmiq::testing::ScopedEnv;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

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

TEST(BootLog, TheFileIsOnlyForItsUser) {
    QTemporaryDir dir;
    ScopedEnv local("LOCALAPPDATA", dir.path().toUtf8());
    const QString path = dir.filePath("Belmiq/window.log");
    bootLog("fresh");
    EXPECT_EQ(modeOf(path), 0600u);

    // A file that another writer left readable for everyone is closed at the next line.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    bootLog("again");
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(BootLog, LinkArgumentsLoseTheirCodesQueryValuesAndFragments) {
    const std::pair<QString, QString> cases[] = {
        {"--autostart", "--autostart"},
        {"belmiq://join/demo?invite=SECRET1&ref=abc", "belmiq://join/...?invite=...&ref=..."},
        {"https://app.example/i/x?token=t0k3n#frag", "https://app.example/.../...?token=...#..."},
        {"belmiq://callback#access_token=t0k3n&state=1", "belmiq://callback#..."},
        {"https://app.example/j/demo?code=SECRET1", "https://app.example/j/...?code=..."},
        {"https://club.belmiq.gg/invite/SECRET1", "https://club.belmiq.gg/invite/..."},
        {"https://app.example/?flag=", "https://app.example/?flag"},
        {"https://bad host/SECRET1", "https://..."},
        {"https://me:SECRET1@chat.home.test/", "https://chat.home.test/"},
    };
    for (const auto& [argument, logged] : cases) {
        const QString line = argumentsForLog({argument}).constFirst();
        EXPECT_EQ(line, logged) << argument.toStdString();
        EXPECT_FALSE(line.contains("SECRET1") || line.contains("t0k3n")) << argument.toStdString();
    }
}

} // namespace
