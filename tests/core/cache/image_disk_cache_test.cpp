#include "core/cache/image_disk_cache.h"
#include "core/utils/clock.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace belmiq;

namespace {

struct KeyCase {
    const char* name;
    QString url;
    QString key;
};

class ImageDiskCacheKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ImageDiskCacheKey, LeavesOutWhatSignsTheAddress) {
    EXPECT_EQ(ImageDiskCache::keyOf(QUrl(GetParam().url)), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageDiskCacheKey,
    ::testing::Values(
        KeyCase{"a plain address", "https://cdn.example/a/b.png", "https://cdn.example/a/b.png"},
        KeyCase{"a presigned address",
                "https://bucket.example/a.png?X-Amz-Algorithm=AWS4&X-Amz-Signature=abc&X-Amz-Expires=60",
                "https://bucket.example/a.png"},
        KeyCase{"signing and naming parameters", "https://cdn.example/a.png?size=64&Signature=s&token=t&v=2",
                "https://cdn.example/a.png?size=64&v=2"},
        KeyCase{"user info and fragment", "https://me:secret@cdn.example/a.png#top", "https://cdn.example/a.png"}),
    belmiq::testing::NamedCase{});

class ImageDiskCacheTest : public ::testing::Test {
protected:
    ImageDiskCacheTest() { Clock::setInstance(&clock); }
    ~ImageDiskCacheTest() override { Clock::setInstance(nullptr); }

    static QUrl urlOf(int n) { return QUrl(QStringLiteral("https://cdn.example/avatars/%1.png?X-Amz-Signature=t%1").arg(n)); }
    QStringList fileNames() const { return QDir(folder.path() + "/images").entryList(QDir::Files); }

    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)};
    QTemporaryDir folder;
};

TEST_F(ImageDiskCacheTest, KeepsPicturesUnderHashedNamesInAPrivateFolder) {
    const QString images = folder.path() + "/images";
    {
        ImageDiskCache cache(images);
        cache.write(urlOf(1), "picture one").waitForFinished();
    }
    ImageDiskCache reopened(images);
    const QUrl resigned("https://cdn.example/avatars/1.png?X-Amz-Signature=another");
    EXPECT_EQ(reopened.read(resigned).result(), QByteArray("picture one")) << "a new signature, the same entry";
    EXPECT_FALSE(reopened.read(urlOf(2)).result().has_value());
    ASSERT_EQ(fileNames().size(), 1);
    const QString name = fileNames().first();
    EXPECT_EQ(name.size(), 64) << "a hash of the key";
    EXPECT_FALSE(name.contains("avatars") || name.contains("t1"));
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(images + "/" + name).permissions() & others);
    EXPECT_FALSE(QFileInfo(images).permissions() & others);
}

TEST_F(ImageDiskCacheTest, StaysUnderItsCapDroppingTheLeastRecentlyUsed) {
    const QByteArray picture(1024, 'p');
    ImageDiskCache cache(folder.path() + "/images", 16 * 1024);
    for (int n = 0; n < 10; ++n) {
        cache.write(urlOf(n), picture).waitForFinished();
        clock.advance(1000);
    }
    ASSERT_TRUE(cache.read(urlOf(0)).result()) << "the first one is used again";
    clock.advance(1000);
    for (int n = 10; n < 20; ++n) {
        cache.write(urlOf(n), picture).waitForFinished();
        clock.advance(1000);
    }
    EXPECT_LE(cache.storedBytes(), cache.maxBytes());
    EXPECT_TRUE(cache.read(urlOf(0)).result());
    EXPECT_TRUE(cache.read(urlOf(19)).result());
    EXPECT_FALSE(cache.read(urlOf(1)).result()) << "the least recently used went first";
    EXPECT_EQ(cache.storedBytes(), fileNames().size() * picture.size());

    cache.write(urlOf(99), QByteArray(cache.maxBytes() / ImageDiskCache::kMaxEntryShare + 1, 'x')).waitForFinished();
    EXPECT_FALSE(cache.read(urlOf(99)).result()) << "too large a share of the cap";
}

} // namespace
