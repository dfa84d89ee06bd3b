#include "core/utils/preferences.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace belmiq;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("nested/preferences.json"); }
    void writeRaw(const QByteArray& bytes) const {
        QDir().mkpath(dir.filePath("nested"));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PreferencesTest, TypesSurviveAReloadFromDisk) {
    const qint64 big = std::numeric_limits<qint64>::max() - 1;
    {
        Preferences prefs(path());
        EXPECT_TRUE(prefs.setBool("flag", true));
        EXPECT_TRUE(prefs.setString("text", "true"));
        EXPECT_TRUE(prefs.setInt("big", big));
        EXPECT_TRUE(prefs.setInt("small", -3));
        EXPECT_TRUE(prefs.setDouble("ratio", 1.0));
        EXPECT_TRUE(prefs.setStringList("list", {"a", "b"}));
    }
    Preferences reread(path());
    EXPECT_EQ(reread.getBool("flag"), true);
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
    EXPECT_EQ(reread.keys(), (QStringList{"flag", "text", "big", "small", "ratio", "list"}));
}

TEST_F(PreferencesTest, ReloadPicksUpAnotherWriterAndReportsChangedKeys) {
    Preferences mine(path());
    Preferences theirs(path());
    mine.setString("kept", "same");
    mine.setString("gone", "x");
    theirs.reload();
    theirs.setString("token_set", "yes");
    theirs.remove("gone");

    QSignalSpy changed(&mine, &Preferences::changed);
    mine.reload();
    EXPECT_EQ(mine.getString("token_set"), QString("yes"));
    EXPECT_FALSE(mine.contains("gone"));
    QStringList keys;
    for (const auto& call : changed)
        keys << call.at(0).toString();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"gone", "token_set"}));
}

TEST_F(PreferencesTest, WritesReplaceTheFileWhole) {
    Preferences prefs(path());
    prefs.setString("a", "1");
    prefs.setString("a", "2");
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(parseJson(file.readAll()), parseJson(R"({"a": "2"})"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.filePath("nested")).entryList(QDir::Files), QStringList{"preferences.json"});
}

TEST_F(PreferencesTest, AFailedWriteChangesNothingAndSaysSo) {
    Preferences prefs(path());
    ASSERT_TRUE(prefs.setString("a", "1"));
    // A folder where the file should be makes every write fail.
    QFile::remove(path());
    QDir().mkpath(path());
    QSignalSpy changed(&prefs, &Preferences::changed);
    EXPECT_FALSE(prefs.setString("a", "2"));
    EXPECT_EQ(prefs.getString("a"), QString("1"));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PreferencesTest, AMalformedFileStartsEmptyAndFailsAReload) {
    writeRaw("{not json");
    Preferences prefs(path());
    EXPECT_TRUE(prefs.keys().isEmpty());
    ASSERT_TRUE(prefs.setString("a", "1"));
    writeRaw("[1, 2]");
    EXPECT_THROW(prefs.reload(), PreferencesError);
    EXPECT_EQ(prefs.getString("a"), QString("1"));
}

TEST_F(PreferencesTest, RemoveAndChangeSignals) {
    Preferences prefs(path());
    QSignalSpy changed(&prefs, &Preferences::changed);
    prefs.setInt("n", 1);
    EXPECT_TRUE(prefs.remove("n"));
    EXPECT_TRUE(prefs.remove("never there"));
    EXPECT_FALSE(prefs.contains("n"));
    EXPECT_EQ(changed.count(), 2);
}

TEST(PreferencesKeys, NamespaceOnlyNonCoreServers) {
    EXPECT_EQ(Preferences::namespacedKey("access_token", ""), "access_token");
    EXPECT_EQ(Preferences::namespacedKey("access_token", "chat.example.org:8443"),
              "access_token@chat.example.org:8443");
}

TEST(PreferencesInstance, CanBeReplacedByATestStore) {
    QTemporaryDir dir;
    Preferences mine(dir.filePath("p.json"));
    Preferences::setInstance(&mine);
    EXPECT_EQ(&Preferences::instance(), &mine);
    Preferences::setInstance(nullptr);
    EXPECT_TRUE(Preferences::defaultFilePath().endsWith("/preferences.json"));
}
