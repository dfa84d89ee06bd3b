/*
 * Exercises the preference store against a real JSON file, often with a second store on the same
 * path standing for another process or the next launch. Writes change memory at once and reach the
 * file later, so the tests distinguish what getters return, what flush() reports and what is on
 * disk. Others cover a file that cannot be written or understood, where the user's data must not
 * be lost. Change signals are checked along the way, since they must follow real changes.
 */
#include "core/utils/preferences.h"

#include "core/utils/debug_print.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    // The "nested" folder does not exist at first, so a store has to create it before it can
    // write.
    QString path() const { return dir.filePath("nested/preferences.json"); }
    void writeRaw(const QByteArray& bytes) const {
        QDir().mkpath(dir.filePath("nested"));
        QFile file(path());
        // ASSERT_TRUE returns from this helper alone; the calling test would carry on after a
        // failure here.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PreferencesTest, TypesSurviveAReloadFromDisk) {
    // 9223372036854775806 has no exact double form and would round to 2^63, so a store that passed
    // integers through double would fail the comparison.
    const qint64 big = std::numeric_limits<qint64>::max() - 1;
    {
        // No flush is called before the store goes out of scope, yet the second store must see all
        // the values.
        Preferences prefs(path());
        EXPECT_TRUE(prefs.setBool("flag", true));
        EXPECT_TRUE(prefs.setString("text", "true"));
        EXPECT_TRUE(prefs.setInt("big", big));
        EXPECT_TRUE(prefs.setInt("small", -3));
        // A whole number on purpose: after the reload it must still be a double, with getInt()
        // finding nothing.
        EXPECT_TRUE(prefs.setDouble("ratio", 1.0));
        EXPECT_TRUE(prefs.setStringList("list", {"a", "b"}));
    }
    Preferences reread(path());
    EXPECT_EQ(reread.getBool("flag"), true);
    // A getter of the wrong type yields nothing and does not convert: the bool true is not the
    // string "true", nor the other way round.
    EXPECT_EQ(reread.getString("flag"), std::nullopt);
    EXPECT_EQ(reread.getString("text"), QString("true"));
    EXPECT_EQ(reread.getBool("text"), std::nullopt);
    EXPECT_EQ(reread.getInt("big"), big);
    EXPECT_EQ(reread.getInt("small"), -3);
    EXPECT_EQ(reread.getDouble("ratio"), 1.0);
    EXPECT_EQ(reread.getInt("ratio"), std::nullopt);
    EXPECT_EQ(reread.getDouble("big"), std::nullopt);
    EXPECT_EQ(reread.getStringList("list"), (QStringList{"a", "b"}));
    EXPECT_EQ(reread.getStringList("text"), std::nullopt);
    // Keys come back in the order they were first set.
    EXPECT_EQ(reread.keys(), (QStringList{"flag", "text", "big", "small", "ratio", "list"}));
}

TEST_F(PreferencesTest, ReloadPicksUpAnotherWriterAndReportsChangedKeys) {
    Preferences mine(path());
    Preferences theirs(path());
    mine.setString("kept", "same");
    mine.setString("gone", "x");
    // This store was opened before the two writes, so it reloads to learn of them; otherwise it
    // would have no "gone" to remove.
    theirs.reload();
    theirs.setString("token_set", "yes");
    theirs.remove("gone");

    // Attached after the store's own writes, so it records what the reload reports: one key added,
    // one removed, and nothing for the unchanged "kept".
    QSignalSpy changed(&mine, &Preferences::changed);
    mine.reload();
    EXPECT_EQ(mine.getString("token_set"), QString("yes"));
    EXPECT_FALSE(mine.contains("gone"));
    QStringList keys;
    for (const auto& call : changed)
        keys << call.at(0).toString();
    // Sorted because the order in which a reload reports its keys is not part of the check.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"gone", "token_set"}));
}

TEST_F(PreferencesTest, WritesReplaceTheFileWhole) {
    Preferences prefs(path());
    prefs.setString("a", "1");
    prefs.setString("a", "2");
    ASSERT_TRUE(prefs.flush());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(parseJson(file.readAll()), parseJson(R"({"a": "2"})"));
    // Neither the group nor others may read the file.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.filePath("nested")).entryList(QDir::Files), QStringList{"preferences.json"});
}

TEST_F(PreferencesTest, WritesOfOneTurnReachTheFileTogether) {
    Preferences prefs(path());
    prefs.setString("a", "1");
    prefs.setInt("b", 2);
    prefs.remove("a");
    EXPECT_EQ(prefs.getInt("b"), 2) << "memory changes at once";
    EXPECT_FALSE(QFile::exists(path())) << "the file is written after the turn, not per write";
    // Opened while the writes of the first store are still waiting; it must see 2 for "b" and no
    // trace of "a".
    Preferences reader(path());
    EXPECT_EQ(reader.getInt("b"), 2) << "a store that reads the file first gets what waits";
    EXPECT_FALSE(reader.contains("a"));
    prefs.setString("c", "3");
    // Lets the event loop turn once, which is what the deferred write waits for.
    QCoreApplication::processEvents();
    ASSERT_TRUE(prefs.flush());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(parseJson(file.readAll()), parseJson(R"({"b": 2, "c": "3"})"));
}

TEST_F(PreferencesTest, AFileThatCannotBeWrittenIsReportedAndRetried) {
    Preferences prefs(path());
    ASSERT_TRUE(prefs.setString("a", "1"));
    ASSERT_TRUE(prefs.flush());
    // A folder where the file should be makes every write fail.
    QFile::remove(path());
    QDir().mkpath(path());
    DebugPrintCapture log;
    // Accepted into memory, since the write is deferred; flush() is then the first call that can
    // report the failure.
    EXPECT_TRUE(prefs.setString("a", "2")) << "the failure is not known yet";
    EXPECT_FALSE(prefs.flush());
    EXPECT_TRUE(waitUntil([&] { return log.contains("[prefs] cannot write"); }));
    QSignalSpy changed(&prefs, &Preferences::changed);
    EXPECT_FALSE(prefs.setString("a", "3")) << "now the write is tried at once and fails";
    // The refused "3" leaves no trace, while "2", accepted before the failure was known, stays in
    // memory though it never reached the disk.
    EXPECT_EQ(prefs.getString("a"), QString("2"));
    EXPECT_EQ(changed.count(), 0);

    // With the obstacle gone the next write succeeds at once, so a fresh store reads "4" without a
    // flush.
    QDir().rmdir(path());
    EXPECT_TRUE(prefs.setString("a", "4"));
    EXPECT_EQ(Preferences(path()).getString("a"), QString("4"));
}

TEST_F(PreferencesTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    // Three ways to be unreadable: broken syntax, valid JSON that is not an object, and a valid
    // object padded with 70 MiB of spaces, which leaves its size as the reason to refuse it.
    const QByteArray cases[] = {"{not json", "[1, 2]", "{\"a\": " + QByteArray(70 * 1024 * 1024, ' ') + "1}"};
    for (const QByteArray& unreadable : cases) {
        // Starts each round with an empty folder, so the count of exactly one file set aside holds
        // for that case alone.
        QDir(dir.filePath("nested")).removeRecursively();
        writeRaw(unreadable);
        Preferences prefs(path());
        EXPECT_TRUE(prefs.keys().isEmpty());
        ASSERT_TRUE(prefs.setString("a", "1"));
        ASSERT_TRUE(prefs.flush());
        const QStringList aside = QDir(dir.filePath("nested")).entryList({"preferences.json.unreadable-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << unreadable.left(20).toStdString();
        QFile kept(dir.filePath("nested/" + aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), unreadable) << "kept as it was, not overwritten";
    }
    writeRaw("[1, 2]");
    Preferences prefs(path());
    ASSERT_TRUE(prefs.setString("a", "1"));
    ASSERT_TRUE(prefs.flush());
    // Spoils the file under a store that already holds values. Unlike opening, which starts empty,
    // a reload then throws and leaves the values in memory as they were.
    writeRaw("[1, 2]");
    EXPECT_THROW(prefs.reload(), PreferencesError);
    EXPECT_EQ(prefs.getString("a"), QString("1"));
}

TEST_F(PreferencesTest, RemoveAndChangeSignals) {
    Preferences prefs(path());
    QSignalSpy changed(&prefs, &Preferences::changed);
    prefs.setInt("n", 1);
    EXPECT_TRUE(prefs.remove("n"));
    // Removing an absent key counts as success but sends no signal, so the total stays at two: one
    // for the set and one for the real removal.
    EXPECT_TRUE(prefs.remove("never there"));
    EXPECT_FALSE(prefs.contains("n"));
    EXPECT_EQ(changed.count(), 2);
}

TEST(PreferencesKeys, NamespaceOnlyNonCoreServers) {
    // An empty server name leaves the key as it is; otherwise "@" and the host with its port are
    // appended.
    EXPECT_EQ(Preferences::namespacedKey("access_token", ""), "access_token");
    EXPECT_EQ(Preferences::namespacedKey("access_token", "chat.example.org:8443"),
              "access_token@chat.example.org:8443");
}

TEST(PreferencesInstance, CanBeReplacedByATestStore) {
    QTemporaryDir dir;
    Preferences mine(dir.filePath("p.json"));
    Preferences::setInstance(&mine);
    EXPECT_EQ(&Preferences::instance(), &mine);
    // The instance is a plain pointer to a local object, so it has to be reset before that object
    // goes out of scope.
    Preferences::setInstance(nullptr);
    EXPECT_TRUE(Preferences::defaultFilePath().endsWith("/preferences.json"));
}
