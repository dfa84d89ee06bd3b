/*
 * Covers a settings store that keeps short values in the preferences file and moves long ones into
 * files of their own, leaving a marker in their place. The tests look at both sides, the raw
 * preference under the "setting." prefix and the file in the blob folder, as well as at what the
 * store returns. A start-up step also moves long values that are still inline and renames files
 * that follow an older naming scheme.
 */
#include "core/services/device_settings_store.h"
#include "core/utils/preferences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace belmiq;

namespace {

class DeviceSettingsStoreTest : public ::testing::Test {
protected:
    // The initialisers depend on the order of the member declarations: dir gives both paths, and
    // the store takes a pointer to preferences and the folder name. Reordering the members would
    // use them before they exist.
    DeviceSettingsStoreTest()
        : preferences(dir.filePath("preferences.json"))
        , blobFolder(dir.filePath("device_settings"))
        , store(&preferences, std::make_unique<FileDeviceSettingsBlobs>(blobFolder)) {}

    QString blobFile(const QString& name) const { return QDir(blobFolder).filePath(name); }

    QTemporaryDir dir;
    Preferences preferences;
    QString blobFolder;
    DeviceSettingsStore store;
};

TEST_F(DeviceSettingsStoreTest, ValuesOverTheLimitGoToTheirFile) {
    // A value of exactly 8192 characters still stays inline; one more sends it to a file.
    const QString atLimit(8192, 'a');
    const QString overLimit(8193, 'b');
    ASSERT_TRUE(store.set("short", atLimit));
    ASSERT_TRUE(store.set("call_sound_custom", overLimit));

    EXPECT_EQ(preferences.getString("setting.short"), atLimit);
    EXPECT_EQ(preferences.getString("setting.call_sound_custom"), "belmiq-blob:v1");
    EXPECT_TRUE(QFile::exists(blobFile("call_sound_custom.txt")));
    EXPECT_EQ(store.get("call_sound_custom"), overLimit);
    EXPECT_TRUE(store.has("call_sound_custom"));
    // all() leaves out values that live in files, even though has() and get() know them.
    EXPECT_FALSE(store.all().contains("call_sound_custom"));
    EXPECT_EQ(store.all().value("short"), atLimit);
}

TEST_F(DeviceSettingsStoreTest, RewritingABlobKeepsOrDropsTheFile) {
    ASSERT_TRUE(store.set("tone", QString(9000, 'x')));
    ASSERT_TRUE(store.set("tone", QString(9001, 'y')));
    EXPECT_EQ(store.get("tone"), QString(9001, 'y'));

    ASSERT_TRUE(store.set("tone", "short"));
    EXPECT_EQ(preferences.getString("setting.tone"), "short");
    // A value that shrinks below the limit must take its old file with it, or stale content would
    // stay on disk.
    EXPECT_FALSE(QFile::exists(blobFile("tone.txt")));
}

TEST_F(DeviceSettingsStoreTest, UnsafeKeyCharactersAreSpelledOut) {
    // Characters become a percent sign and their hex code: a space is %20, a slash %2F. Capitals
    // are treated alike, T being %54, so Tone and tone get different names even where the file
    // system ignores case.
    ASSERT_TRUE(store.set("a b/c", QString(9000, 'z')));
    EXPECT_TRUE(QFile::exists(blobFile("a%20b%2Fc.txt")));
    ASSERT_TRUE(store.set("Tone", QString(9000, 'T')));
    EXPECT_TRUE(QFile::exists(blobFile("%54one.txt")));
}

TEST_F(DeviceSettingsStoreTest, KeysThatOnceSharedAFileKeepTheirOwnValues) {
    // Replacing odd characters by an underscore would turn all three keys into a_b. Spelled out,
    // they are a%20b, a%2Fb and a_b, so removing one cannot touch another.
    ASSERT_TRUE(store.set("a b", QString(9000, '1')));
    ASSERT_TRUE(store.set("a/b", QString(9000, '2')));
    ASSERT_TRUE(store.set("a_b", QString(9000, '3')));
    EXPECT_EQ(store.get("a b"), QString(9000, '1'));
    EXPECT_EQ(store.get("a/b"), QString(9000, '2'));
    EXPECT_EQ(store.get("a_b"), QString(9000, '3'));
    ASSERT_TRUE(store.remove("a/b"));
    EXPECT_EQ(store.get("a b"), QString(9000, '1'));
}

TEST_F(DeviceSettingsStoreTest, StartUpMovesFilesOfTheOlderNamingOnce) {
    QDir().mkpath(blobFolder);
    const auto writeFile = [&](const QString& name, const QByteArray& content) {
        QFile file(blobFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    preferences.setString("setting.voice image", "belmiq-blob:v1");
    // The older name has an underscore for the space. Only one key maps to it, so the owner is
    // certain and the file can be renamed.
    writeFile("voice_image.txt", "picture");
    // Two keys that once shared one file: whose value it holds is unknown, so it stays.
    preferences.setString("setting.x y", "belmiq-blob:v1");
    preferences.setString("setting.x/y", "belmiq-blob:v1");
    writeFile("x_y.txt", "whose");
    // Old and new names are the same for this key, so its file has to survive the step untouched.
    preferences.setString("setting.call_sound_custom", "belmiq-blob:v1");
    writeFile("call_sound_custom.txt", "tone");

    store.moveLargeValuesOut();
    EXPECT_EQ(store.get("voice image"), "picture");
    EXPECT_FALSE(QFile::exists(blobFile("voice_image.txt")));
    EXPECT_EQ(store.get("x y"), std::nullopt);
    EXPECT_TRUE(QFile::exists(blobFile("x_y.txt")));
    EXPECT_EQ(store.get("call_sound_custom"), "tone");
    // This flag limits the renaming to one run; without it, late_one.txt below would qualify just
    // as voice_image.txt did.
    EXPECT_EQ(preferences.getBool("device_settings_blob_names_v2"), true);

    // Later starts leave files alone.
    preferences.setString("setting.late one", "belmiq-blob:v1");
    writeFile("late_one.txt", "late");
    store.moveLargeValuesOut();
    EXPECT_TRUE(QFile::exists(blobFile("late_one.txt")));
}

TEST_F(DeviceSettingsStoreTest, StartUpMoveTakesOnlyLongInlineSettings) {
    preferences.setString("setting.big", QString(20000, 'q'));
    preferences.setString("setting.small", QString(8192, 's'));
    preferences.setString("setting.marker", "belmiq-blob:v1");
    preferences.setString("other.big", QString(20000, 'o'));

    // The result counts the moved values. Of the four, small sits exactly at the limit, marker is
    // already moved out, and other.big lacks the "setting." prefix.
    EXPECT_EQ(store.moveLargeValuesOut(), 1);
    EXPECT_EQ(preferences.getString("setting.big"), "belmiq-blob:v1");
    EXPECT_EQ(store.get("big"), QString(20000, 'q'));
    EXPECT_EQ(preferences.getString("setting.small")->size(), 8192);
    EXPECT_EQ(preferences.getString("other.big")->size(), 20000);
}

TEST_F(DeviceSettingsStoreTest, LargeValueStaysInlineWhenTheFolderCannotBeMade) {
    QFile blocker(blobFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // Falling back to the preferences counts as success: the value is kept, only not in a file.
    ASSERT_TRUE(store.set("tone", QString(9000, 'x')));
    EXPECT_EQ(preferences.getString("setting.tone"), QString(9000, 'x'));
}

TEST_F(DeviceSettingsStoreTest, RemoveDeletesTheFileAndAbsentKeysAreFine) {
    ASSERT_TRUE(store.set("tone", QString(9000, 'x')));
    EXPECT_TRUE(store.remove("tone"));
    EXPECT_FALSE(QFile::exists(blobFile("tone.txt")));
    EXPECT_FALSE(store.has("tone"));
    EXPECT_TRUE(store.remove("never_set"));
}

TEST_F(DeviceSettingsStoreTest, MarkerWithoutItsFileReadsAsNoValue) {
    preferences.setString("setting.lost", "belmiq-blob:v1");
    EXPECT_EQ(store.get("lost"), std::nullopt);
    // has() goes by the preference entry alone, so a true answer does not promise that get()
    // returns a value.
    EXPECT_TRUE(store.has("lost"));
}

} // namespace
