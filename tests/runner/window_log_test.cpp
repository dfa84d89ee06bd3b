#include "runner/window_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace belmiq::runner;

namespace {

struct LogFolderCase {
    const char* name;
    LogFolderSources sources;
    QString expected;
};

void PrintTo(const LogFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class LogFolderTest : public ::testing::TestWithParam<LogFolderCase> {};

TEST_P(LogFolderTest, PicksTheFirstQualifyingBase) {
    EXPECT_EQ(logFolder(GetParam().sources), GetParam().expected);
}

const QString kLongValue = QStringLiteral("/") + QString(259, QLatin1Char('l'));

INSTANTIATE_TEST_SUITE_P(
    Sources, LogFolderTest,
    ::testing::Values(
        LogFolderCase{"LocalAppData", {QStringLiteral("/local"), QStringLiteral("/temp"), "/data", "/tmp"},
                      "/local/Belmiq"},
        LogFolderCase{"DataFolderWhenLocalAppDataUnset", {std::nullopt, QStringLiteral("/temp"), "/data", "/tmp"},
                      "/data/Belmiq"},
        LogFolderCase{"TempWhenLocalAppDataEmpty", {QString(), QStringLiteral("/temp"), "/data", "/tmp"},
                      "/temp/Belmiq"},
        LogFolderCase{"TempWhenLocalAppDataTooLong", {kLongValue, QStringLiteral("/temp"), "/data", "/tmp"},
                      "/temp/Belmiq"},
        LogFolderCase{"LocalAppDataOf259Characters",
                      {kLongValue.left(259), QStringLiteral("/temp"), "/data", "/tmp"},
                      kLongValue.left(259) + "/Belmiq"},
        LogFolderCase{"TemporaryFolderWhenBothUnset", {std::nullopt, std::nullopt, QString(), "/tmp"},
                      "/tmp/Belmiq"},
        LogFolderCase{"CurrentFolderWhenNothingQualifies", {QString(), QString(), "/data", "/tmp"}, "."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowLogLine, CarriesTimeElapsedMillisecondsAndCrLf) {
    EXPECT_EQ(formatLogLine(QTime(9, 5, 3, 42), 0, QStringLiteral("[launch] hello")),
              QByteArray("09:05:03.042 +0ms  [launch] hello\r\n"));
    EXPECT_EQ(formatLogLine(QTime(23, 59, 59, 999), 12345, QStringLiteral("x")),
              QByteArray("23:59:59.999 +12345ms  x\r\n"));
    EXPECT_EQ(formatLogLine(QTime(1, 0, 0, 0), 5, QStringLiteral("launch: a\r\n01:00:00.000 +0ms  [launch] forged")),
              QByteArray("01:00:00.000 +5ms  launch: a  01:00:00.000 +0ms  [launch] forged\r\n"));
}

TEST(WindowLogLine, LongMessagesAreCutWithoutSplittingACharacter) {
    // 1,022 ASCII bytes, then a two-byte character that would end at byte 1,024.
    const QString message = QString(1022, QLatin1Char('a')) + QStringLiteral("é") + QStringLiteral("tail");
    const QByteArray line = formatLogLine(QTime(1, 2, 3, 4), 7, message);
    EXPECT_TRUE(line.endsWith(QByteArray(1022, 'a') + "\r\n"));

    const QByteArray longest = formatLogLine(QTime(1, 2, 3, 4), 123456789012345, QString(2000, QLatin1Char('b')));
    EXPECT_LE(longest.size(), 1199);
    EXPECT_TRUE(longest.endsWith("\r\n"));
}

class WindowLogFile : public ::testing::Test {
protected:
    QString path() const { return QDir(folder.path()).filePath(QStringLiteral("Belmiq/window.log")); }

    void writeExisting(qint64 size) const {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'o'));
    }

    qint64 sizeAfterOneLine() const {
        WindowLog log(path());
        log.line(QStringLiteral("[launch] first"));
        return QFileInfo(path()).size();
    }

    QTemporaryDir folder;
};

TEST_F(WindowLogFile, AFileOfExactlyOneMebibyteIsAppendedTo) {
    writeExisting(1'048'576);
    EXPECT_GT(sizeAfterOneLine(), 1'048'576);
}

TEST_F(WindowLogFile, AFileOneByteLargerIsEmptiedAtTheFirstLine) {
    writeExisting(1'048'577);
    const qint64 size = sizeAfterOneLine();
    EXPECT_GT(size, 0);
    EXPECT_LT(size, 100);
}

TEST_F(WindowLogFile, TheSizeRuleRunsOncePerProcessAndLinesAppend) {
    WindowLog log(path());
    log.line(QStringLiteral("[launch] one"));
    {
        QFile grow(path());
        ASSERT_TRUE(grow.open(QIODevice::Append));
        grow.write(QByteArray(1'100'000, 'g'));
    }
    log.line(QStringLiteral("[launch] two"));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("  [launch] one\r\n"));
    EXPECT_TRUE(text.endsWith("  [launch] two\r\n"));
}

TEST_F(WindowLogFile, FolderAndFileArePrivate) {
    WindowLog log(path());
    log.line(QStringLiteral("[launch] private"));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(path()).permissions() & others);
    EXPECT_FALSE(QFileInfo(QFileInfo(path()).absolutePath()).permissions() & others);
}

} // namespace
