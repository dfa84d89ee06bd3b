#include "core/cache/cache_manager.h"
#include "core/cache/lru_cache.h"
#include "core/utils/clock.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

class LruCacheTest : public ::testing::Test {
protected:
    LruCacheTest() { Clock::setInstance(&clock); }
    ~LruCacheTest() override { Clock::setInstance(nullptr); }

    ManualClock clock;
};

} // namespace

TEST_F(LruCacheTest, EvictsTheLeastRecentlyUsed) {
    LruCache<QString, int> cache(2);
    cache.put("a", 1);
    cache.put("b", 2);
    EXPECT_EQ(cache.get("a"), 1);
    cache.put("c", 3);
    EXPECT_EQ(cache.keys(), (QStringList{"a", "c"}));
    EXPECT_EQ(cache.get("b"), std::nullopt);

    // Testing a key leaves the order alone; putting it again moves it to the end.
    EXPECT_TRUE(cache.containsKey("a"));
    cache.put("d", 4);
    EXPECT_EQ(cache.keys(), (QStringList{"c", "d"}));
    cache.put("c", 5);
    EXPECT_EQ(cache.keys(), (QStringList{"d", "c"}));
    EXPECT_EQ(cache.get("c"), 5);
}

TEST_F(LruCacheTest, EntriesExpireFromTheirPutNotTheirLastRead) {
    LruCache<QString, int> cache(10, std::chrono::minutes(10));
    cache.put("a", 1);
    for (int minute = 1; minute <= 10; ++minute) {
        clock.advance(60 * 1000);
        EXPECT_EQ(cache.get("a"), 1) << minute;
    }
    clock.advance(1);
    EXPECT_EQ(cache.get("a"), std::nullopt);
    EXPECT_EQ(cache.length(), 0);
}

TEST_F(LruCacheTest, ExpiryIsStrictlyAfterTheLifetime) {
    LruCache<QString, int> cache(10, std::chrono::seconds(5));
    cache.put("a", 1);
    cache.put("b", 2);
    clock.advance(5000);
    EXPECT_TRUE(cache.containsKey("a"));
    clock.advance(1);
    // Expired entries still count until they are read, tested or evicted.
    EXPECT_EQ(cache.length(), 2);
    EXPECT_FALSE(cache.containsKey("a"));
    EXPECT_EQ(cache.keys(), QStringList{"b"});
    // remove hands back an expired value too.
    EXPECT_EQ(cache.remove("b"), 2);
    EXPECT_EQ(cache.remove("b"), std::nullopt);

    cache.put("c", 3);
    clock.advance(4000);
    cache.put("c", 4); // a new put restarts the age
    clock.advance(4000);
    EXPECT_EQ(cache.get("c"), 4);
}

TEST_F(LruCacheTest, AStoredNullIsToldFromNoEntryByContainsKey) {
    LruCache<QString, Json> previews(2);
    previews.put("https://a", Json());
    EXPECT_TRUE(previews.get("https://a")->is_null());
    EXPECT_TRUE(previews.containsKey("https://a"));
    EXPECT_FALSE(previews.containsKey("https://b"));
    EXPECT_FALSE(previews.get("https://b"));
}

TEST_F(LruCacheTest, TheManagerClearsEveryCacheAtOnce) {
    CacheManager& caches = CacheManager::instance();
    caches.users.put("u1", User());
    caches.memberOverlays.put("k", CommunityMemberOverlay());
    caches.failedImageUrls.put("https://x", true);
    caches.linkPreviews.put("https://y", Json());
    caches.clearAll();
    EXPECT_EQ(caches.users.length() + caches.memberOverlays.length() + caches.failedImageUrls.length() +
                  caches.linkPreviews.length(),
              0);

    // Profiles live ten minutes, failed images thirty.
    caches.users.put("u1", User());
    caches.failedImageUrls.put("https://x", true);
    clock.advance(10 * 60 * 1000 + 1);
    EXPECT_FALSE(caches.users.containsKey("u1"));
    EXPECT_TRUE(caches.failedImageUrls.containsKey("https://x"));
    clock.advance(20 * 60 * 1000);
    EXPECT_FALSE(caches.failedImageUrls.containsKey("https://x"));
    caches.clearAll();
}
