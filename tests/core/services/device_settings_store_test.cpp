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
    const QString atLimit(8192, 'a');
    const QString overLimit(8193, 'b');
    ASSERT_TRUE(store.set("short", atLimit));
    ASSERT_TRUE(store.set("call_sound_custom", overLimit));

    EXPECT_EQ(preferences.getString("setting.short"), atLimit);
    EXPECT_EQ(preferences.getString("setting.call_sound_custom"), "belmiq-blob:v1");
    EXPECT_TRUE(QFile::exists(blobFile("call_sound_custom.txt")));
    EXPECT_EQ(store.get("call_sound_custom"), overLimit);
    EXPECT_TRUE(store.has("call_sound_custom"));
    EXPECT_FALSE(store.all().contains("call_sound_custom"));
    EXPECT_EQ(store.all().value("short"), atLimit);
}

TEST_F(DeviceSettingsStoreTest, RewritingABlobKeepsOrDropsTheFile) {
    ASSERT_TRUE(store.set("tone", QString(9000, 'x')));
    ASSERT_TRUE(store.set("tone", QString(9001, 'y')));
    EXPECT_EQ(store.get("tone"), QString(9001, 'y'));

    ASSERT_TRUE(store.set("tone", "short"));
    EXPECT_EQ(preferences.getString("setting.tone"), "short");
    EXPECT_FALSE(QFile::exists(blobFile("tone.txt")));
}

TEST_F(DeviceSettingsStoreTest, UnsafeKeyCharactersBecomeUnderscores) {
    ASSERT_TRUE(store.set("a b/c", QString(9000, 'z')));
    EXPECT_TRUE(QFile::exists(blobFile("a_b_c.txt")));
}

TEST_F(DeviceSettingsStoreTest, StartUpMoveTakesOnlyLongInlineSettings) {
    preferences.setString("setting.big", QString(20000, 'q'));
    preferences.setString("setting.small", QString(8192, 's'));
    preferences.setString("setting.marker", "belmiq-blob:v1");
    preferences.setString("other.big", QString(20000, 'o'));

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
    EXPECT_TRUE(store.has("lost"));
}

} // namespace
