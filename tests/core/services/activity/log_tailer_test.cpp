/*
 * Follows a game's log file up to the published activity: a tailer polls a folder and emits whole
 * lines, a parser turns them into a session, and a provider joins the two and puts snapshots on a
 * stream. The files are real but the polling runs on a manual clock, so a test writes first and
 * then advances the clock to have it read. That clock is installed for the whole process, before
 * any tailer starts watching, and removed at the end of the test. The parser tests need no files
 * and feed lines directly.
 */
#include "core/services/activity/log_tailer.h"
#include "core/services/activity/roblox_log_parser.h"
#include "core/services/activity/roblox_log_provider.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace belmiq;

namespace {

constexpr char kJobId[] = "0a1b2c3d-0000-1111-2222-333344445555";

// A log folder on a manual clock that starts at the real time (file times are real).
class RobloxLogFolderTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // The global pointer must not outlast `clock`, which goes with the fixture.
    void TearDown() override { Clock::setInstance(nullptr); }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    void write(const QString& name, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Append,
               qint64 ageSeconds = 0) {
        // Append adds to the file and Truncate replaces its content. An ASSERT that fails in here
        // ends this helper, not the test that called it.
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | mode));
        file.write(bytes);
        // Flushed before the time is set, because bytes written later would give the file the
        // system's time again.
        ASSERT_TRUE(file.flush());
        // The age is taken from the manual clock, which the system's own file times would not
        // follow.
        ASSERT_TRUE(file.setFileTime(clock.now().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }

    ManualClock clock{QDateTime::currentDateTimeUtc()};
    QTemporaryDir folder;
};

class LogTailerTest : public RobloxLogFolderTest {
protected:
    void SetUp() override {
        RobloxLogFolderTest::SetUp();
        QObject::connect(&tailer, &LogTailer::line, [this](const QString& line) { lines << line; });
    }
    // One poll: the first is due at once, the others each second.
    QStringList poll() {
        // Only the lines of this poll are returned, so a line delivered twice shows up in a later
        // result.
        lines.clear();
        if (!watching) {
            tailer.watch();
            watching = true;
            // Runs the timer that is due at once without moving the time.
            clock.advance(0);
        } else {
            clock.advance(LogTailer::kPollMs);
        }
        return lines;
    }

    LogTailer tailer{folder.path()};
    bool watching = false;
    QStringList lines;
};

// `count` lines of exactly `width` bytes, numbered from `first`.
QByteArray numberedLines(int first, int count, int width) {
    QByteArray bytes;
    for (int i = first; i < first + count; ++i) {
        // Dots fill the line up to the newline, which is the last byte: number 768 at width 1,024
        // is followed by 1,020 dots.
        QByteArray line = QByteArray::number(i).leftJustified(width - 1, '.');
        bytes += line + '\n';
    }
    return bytes;
}

// Without the game installed nothing may wake the app each second; once its logs appear they are
// followed as if they had been there all along, and if they go the polling stops again.
TEST_F(RobloxLogFolderTest, AMissingLogFolderIsWatchedInsteadOfPolledUntilItAppears) {
    LogTailer tailer{path("game/logs")};
    QStringList lines;
    QObject::connect(&tailer, &LogTailer::line, [&](const QString& line) { lines << line; });
    tailer.watch();
    clock.advance(0);
    EXPECT_FALSE(tailer.isPolling());
    EXPECT_EQ(clock.pendingTimers(), 0);

    ASSERT_TRUE(QDir(folder.path()).mkpath("game/logs"));
    write("game/logs/a_Player_1.log", "joined\n");
    // The folder's appearance is noticed through the event loop at no fixed moment, so each try
    // also advances the clock by one poll.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(LogTailer::kPollMs);
        return !lines.isEmpty();
    }));
    // The line was written before the tailer had found the folder, and still it is not skipped.
    EXPECT_EQ(lines, QStringList{"joined"});
    EXPECT_TRUE(tailer.isPolling());

    ASSERT_TRUE(QDir(path("game")).removeRecursively());
    // This poll finds the folder gone and leaves no timer behind.
    clock.advance(LogTailer::kPollMs);
    EXPECT_FALSE(tailer.isPolling());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(LogTailerTest, AnOldLogIsFollowedFromItsEndAndARecentOneFromTheLookBack) {
    write("a_Player_1.log", "old line\n", QIODevice::Truncate, 601);
    EXPECT_TRUE(poll().isEmpty()) << "modified 10 min 1 s ago: its old lines are skipped";
    // The write makes the file recent, but it is already being followed from its end, so the old
    // line stays unread.
    write("a_Player_1.log", "new li");
    EXPECT_TRUE(poll().isEmpty()) << "half a line waits";
    // "new li" is held back until its newline arrives. The age of 120 s keeps this file older than
    // the next one, which is written with 60 s.
    write("a_Player_1.log", "ne\r\n\r\nnext\n", QIODevice::Append, 120);
    EXPECT_EQ(poll(), (QStringList{"new line", "next"})) << "whole, once, without CR and empty lines";

    // A newer log takes over at the next pick, read from the look-back: 1 MiB from byte 786,432.
    write("b_Player_2.log", numberedLines(0, 1024, 1024), QIODevice::Truncate, 60);
    lines.clear();
    // A different file is chosen only every kRepickMs, so poll(), which advances by kPollMs, would
    // not do here.
    clock.advance(LogTailer::kRepickMs);
    // 1,048,576 - 786,432 = 262,144 bytes, which is 256 lines of 1,024, and the first of them is
    // number 768.
    ASSERT_EQ(lines.size(), 256);
    EXPECT_TRUE(lines.first().startsWith("768.")) << lines.first().toStdString();
    EXPECT_TRUE(tailer.followedPath().endsWith("b_Player_2.log"));
}

TEST_F(LogTailerTest, ASmallRecentLogIsReadWholeAndTheGreaterPathWinsATie) {
    write("a_Player_x.log", numberedLines(0, 100, 1024), QIODevice::Truncate, 60);
    write("b_Player_x.log", numberedLines(500, 100, 1024), QIODevice::Truncate, 60);
    // From here on come candidates newer than both logs, any of which would be picked if only the
    // time counted. These two fail by name, for the case of the ending and for the lack of
    // "_Player_".
    write("z_Player_x.LOG", "wrong case\n", QIODevice::Truncate);
    write("z_Client_x.log", "not a player log\n", QIODevice::Truncate);
    // The directory and the link do have fitting names, so they must be passed over for not being
    // regular files.
    ASSERT_TRUE(QDir(folder.path()).mkdir("zz_Player_.log"));
    ASSERT_TRUE(QFile::link(path("z_Client_x.log"), path("zzz_Player_link.log")));
    const QStringList read = poll();
    // 102,400 bytes are less than the look-back of 262,144, so reading starts at the beginning.
    ASSERT_EQ(read.size(), 100) << "100 KiB is read from byte 0";
    EXPECT_TRUE(read.first().startsWith("500.")) << "equal times: the greater path";
}

TEST_F(LogTailerTest, ATruncatedOrReplacedFileIsReadAgainFromItsStart) {
    write("s_Player_1.log", "first session line\n", QIODevice::Truncate);
    EXPECT_EQ(poll(), QStringList{"first session line"});
    // 6 bytes are fewer than the 19 already read, which shows that the content is new.
    write("s_Player_1.log", "short\n", QIODevice::Truncate);
    EXPECT_EQ(poll(), QStringList{"short"}) << "shrunk in place";

    // Another file under the same name, larger than the offset reached.
    const QString replacement = path("replacement");
    {
        QFile file(replacement);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("replaced line one\nreplaced line two\n");
    }
    // The new file has 36 bytes against an offset of 6, so by size it looks like mere growth.
    // Unless the tailer tells the two files apart, it would start in the middle of the first line.
    ASSERT_TRUE(QFile::remove(path("s_Player_1.log")));
    ASSERT_TRUE(QFile::rename(replacement, path("s_Player_1.log")));
    EXPECT_EQ(poll(), (QStringList{"replaced line one", "replaced line two"}));
}

TEST_F(LogTailerTest, ABurstIsReadOverSeveralPollsWithoutLosingOrSplittingALine) {
    write("p_Player_1.log", "", QIODevice::Truncate);
    EXPECT_TRUE(poll().isEmpty());
    // 600 lines of 1,000 bytes are more than two look-backs of 262,144 bytes, so at least three
    // polls are needed.
    write("p_Player_1.log", numberedLines(0, 600, 1000));
    QStringList all;
    int polls = 0;
    // The limit of ten polls ends the loop if lines go missing.
    while (all.size() < 600 && polls < 10) {
        const QStringList read = poll();
        // 262 whole lines fit in one read, and the rest held from the poll before can complete one
        // more.
        EXPECT_LE(read.size(), 263) << "at most the look-back per poll";
        all += read;
        ++polls;
    }
    ASSERT_EQ(all.size(), 600);
    EXPECT_GE(polls, 3);
    // Comparing each line in full finds a lost, repeated or split one, since all lines after it
    // would be shifted.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(all[i], QString::fromLatin1(numberedLines(i, 1, 1000).chopped(1))) << i;
}

TEST(RobloxLogParser, LinesMoveTheSessionThroughItsStates) {
    // Noon, two hours after the time in the log lines, so a start taken from the clock would be
    // noticed.
    ManualClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC));
    Clock::setInstance(&clock);
    const QString prefix = "2025-06-01T10:00:00.500Z,12.5,1f,6 [FLog::";
    RobloxLogParser parser;
    // feed() tells whether the line changed the session. A disconnect without a session changes
    // nothing, nor does a second replicator once joined or a report whose id is already known.
    // Garbage and an empty line are passed over.
    const struct {
        QString line;
        bool changed;
    } steps[] = {
        {prefix + "Output] [BelmiqRPC] {\"command\":\"SetRichPresence\",\"data\":{\"details\":\"x\"}}", false},
        {prefix + "Network] Time to disconnect replication data: 1", false},
        {prefix + "Output] ! Joining game '" + kJobId + "' place 1818 at 10.0.0.1", true},
        {prefix + "Network] Replicator created: 1", true},
        {prefix + "Network] Replicator created: 2", false},
        {prefix + "GameJoinLoadTime] Report game_join_loadtime: placeid:1818, universeid:99", true},
        {prefix + "GameJoinLoadTime] Report game_join_loadtime: placeid:1818, universeid:99", false},
        {"garbage [FLog::Output] ! Joining game", false},
        {"", false},
    };
    for (const auto& step : steps)
        EXPECT_EQ(parser.feed(step.line), step.changed) << step.line.toStdString();
    ASSERT_TRUE(parser.session());
    EXPECT_EQ(parser.session()->jobId, kJobId);
    EXPECT_EQ(parser.session()->placeId, "1818");
    EXPECT_EQ(parser.session()->universeId, "99");
    EXPECT_TRUE(parser.session()->joined);
    // The start is the time stamp of the join line, with its half second.
    EXPECT_EQ(parser.session()->startedAt, QDateTime(QDate(2025, 6, 1), QTime(10, 0, 0, 500), Qt::UTC));

    EXPECT_TRUE(parser.feed(prefix + "SingleSurfaceApp] leaveUGCGameInternal"));
    EXPECT_FALSE(parser.session());
    // A join written in the future starts now.
    EXPECT_TRUE(parser.feed("2099-01-01T00:00:00Z,0 [FLog::Output] ! Joining game '" + QString(kJobId) + "' place 7 at 1"));
    // 2099 lies ahead of the clock, and a time played that is counted from it would be negative.
    EXPECT_EQ(parser.session()->startedAt, clock.now());
    Clock::setInstance(nullptr);
}

TEST(RobloxLogParser, RichPresenceTakesCleanTextNullClearsAndAnythingElseIsIgnored) {
    RobloxLogParser parser;
    const QString prefix = "2025-06-01T10:00:00Z,0 [FLog::";
    // The checks below read through parser.session(), so a session has to be open first.
    ASSERT_TRUE(parser.feed(prefix + "Output] ! Joining game '" + kJobId + "' place 1 at 1"));
    const auto rpc = [&](const QString& json, const char* category = "Output") {
        return parser.feed(prefix + category + "] [BloxstrapRPC] " + json);
    };
    // Runs of spaces shrink to one and the ends are trimmed. The command need not be a particular
    // word, but a number in its place is refused below.
    EXPECT_TRUE(rpc(R"({"command":"x","data":{"details":"  In   the lobby ","state":"Waiting"}})", "CreatorOutput"));
    EXPECT_EQ(parser.session()->details, "In the lobby");
    EXPECT_EQ(parser.session()->state, "Waiting");

    const QString longDetails = QString(300, QChar(0x00e9));
    // In turn: a command that is no text, data that is no object, blank details beside a numeric
    // state, JSON cut short, and a payload one character too long. The JSON around the text takes
    // 37 characters, so the last is 4,097 in all.
    const QString notChanging[] = {
        R"({"command":3,"data":{"details":"a"}})",
        R"({"command":"x","data":[]})",
        R"({"command":"x","data":{"details":"   ","state":5}})",
        R"({"command":"x","data":{"details":"a")",
        "{\"command\":\"x\",\"data\":{\"details\":\"" + QString(4'097 - 37, 'a') + "\"}}",
    };
    for (const QString& payload : notChanging)
        EXPECT_FALSE(rpc(payload)) << payload.left(60).toStdString();
    EXPECT_EQ(parser.session()->details, "In the lobby") << "bad lines leave the session as it was";
    EXPECT_TRUE(rpc("{\"command\":\"x\",\"data\":{\"details\":\"" + QString(4'096 - 37, 'a') + "\"}}"))
        << "4,096 characters still fit";

    EXPECT_TRUE(rpc(R"({"command":"x","data":{"details":")" + longDetails + "\"}}"));
    // Cut to 128 characters, not bytes: each of these takes two bytes in UTF-8.
    EXPECT_EQ(parser.session()->details, QString(128, QChar(0x00e9)));
    // An explicit null clears a field, while a key that is absent leaves it alone, so the state is
    // still the one set at the start.
    EXPECT_TRUE(rpc(R"({"command":"x","data":{"details":null}})"));
    EXPECT_EQ(parser.session()->details, std::nullopt);
    EXPECT_EQ(parser.session()->state, "Waiting");
}

TEST_F(RobloxLogFolderTest, TheProviderPublishesTheExperienceWithItsJoinTargetAndWarnsOnce) {
    RobloxLogProvider provider(folder.path());
    ASSERT_TRUE(provider.isSupported());
    QList<MaybeActivity> seen;
    QObject::connect(&provider.watch(), &ActivityStream::received, [&](const MaybeActivity& value) { seen << value; });
    // The log is there but empty at the first poll, so what follows arrives as new lines.
    write("r_Player_1.log", "", QIODevice::Truncate);
    clock.advance(0);

    const QString prefix = "2025-06-01T10:00:00Z,0 [FLog::";
    DebugPrintCapture output;
    write("r_Player_1.log", (prefix + "Output] ! Joining game '" + kJobId + "' place 1818 at 1\n" + prefix +
                             "Network] Replicator created: 1\n")
                                .toUtf8());
    clock.advance(LogTailer::kPollMs);
    // Both lines arrive in one poll and each changes the session, hence two snapshots. Both are
    // empty, since without a universe id there is no game key.
    EXPECT_EQ(seen, (QList<MaybeActivity>{std::nullopt, std::nullopt}));
    EXPECT_EQ(output.lines().filter("no universe id yet").size(), 1) << "warned once, not once per line";

    // The universe id completes the snapshot. It forms the game key, while the join target is made
    // of the place and job ids from the join line.
    write("r_Player_1.log", (prefix + "GameJoinLoadTime] Report game_join_loadtime: universeid:99\n").toUtf8());
    clock.advance(LogTailer::kPollMs);
    ASSERT_TRUE(seen.last());
    EXPECT_EQ(seen.last()->gameKey, "roblox:99");
    EXPECT_EQ(seen.last()->activityName, "Roblox");
    EXPECT_EQ(seen.last()->join, (JoinTarget{"roblox", {{"placeId", "1818"}, {"gameInstanceId", kJobId}}}));

    write("r_Player_1.log", (prefix + "Network] Time to disconnect replication data: 1\n").toUtf8());
    clock.advance(LogTailer::kPollMs);
    // The disconnect ends the session, which is published as an empty snapshot.
    EXPECT_EQ(seen.last(), std::nullopt);
    QCoro::waitFor(provider.dispose());
    EXPECT_TRUE(provider.watch().isClosed());

    // Without a folder there is nothing to follow, so the stream is closed from the start.
    RobloxLogProvider unknown(std::nullopt);
    EXPECT_FALSE(unknown.isSupported());
    EXPECT_TRUE(unknown.watch().isClosed());
}

} // namespace
