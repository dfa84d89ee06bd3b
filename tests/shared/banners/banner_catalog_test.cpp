/*
 * Checks the banner catalog and the memory of which user wears which banner. That memory is shared
 * by the whole process, and its change signal is deferred: several changes in one run are gathered
 * into one notification. The fixture therefore clears the memory around each of its tests, and the
 * tests call flush to deliver what is due before they count signals.
 */
#include "shared/banners/banner_catalog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using namespace belmiq;

namespace {

class WornBannerTest : public ::testing::Test {
protected:
    // Clearing may itself queue a notification. It is delivered here so that a test's spy does not
    // count it.
    WornBannerTest() {
        clearWornBanners();
        flush();
    }
    ~WornBannerTest() override {
        clearWornBanners();
        flush();
    }
    // Runs the deferred notification, if one is due.
    static void flush() { QCoreApplication::sendPostedEvents(&bannerChanges(), QEvent::MetaCall); }
};

TEST(BannerCatalog, HoldsTheTwentyBanners) {
    const QList<BannerItem>& items = bannerCatalog();
    ASSERT_EQ(items.size(), 20);
    EXPECT_EQ(items.front().id, "red");
    EXPECT_EQ(items.back().id, "storm");
    // Indexed by the tier's number, so the tiers must count from 0 to 2 in order.
    int perTier[3] = {};
    for (const BannerItem& item : items) {
        ++perTier[int(item.tier)];
        // A second colour is there exactly when the tier is not plain.
        EXPECT_EQ(item.color2.has_value(), item.tier != BannerTier::plain) << item.id.toStdString();
    }
    EXPECT_EQ(perTier[0], 10);
    EXPECT_EQ(perTier[1], 6);
    EXPECT_EQ(perTier[2], 4);
    EXPECT_TRUE(bannerById(QStringLiteral("white"))->isLight());
    EXPECT_FALSE(bannerById(QStringLiteral("black"))->isLight());
    EXPECT_EQ(bannerById(QStringLiteral("Red")), nullptr);
    EXPECT_EQ(bannerDisplayName(*bannerById(QStringLiteral("royal"))), "Royal");
    const BannerItem plain = BannerItem::plain(QColor(0xFF112233));
    // The colour goes into the id as a decimal number, here plain:4279312947. Such a banner has no
    // name to show.
    EXPECT_EQ(plain.id, QStringLiteral("plain:%1").arg(0xFF112233u));
    EXPECT_EQ(bannerDisplayName(plain), QString());
}

TEST_F(WornBannerTest, RemembersKnownAndUnknownBanners) {
    QSignalSpy changes(&bannerChanges(), &BannerChanges::changed);
    rememberBanner(QString(), "red");
    flush();
    EXPECT_EQ(changes.count(), 0);

    EXPECT_FALSE(bannerKnown(QStringLiteral("u1")));
    // None of these values names a banner, yet the user becomes known. Known without a banner
    // differs from never seen, which is what bannerKnown tells apart.
    for (const Json& value : {Json(3), Json(""), Json("banner_from_the_future"), Json(nullptr)}) {
        rememberBanner(QStringLiteral("u1"), value);
        EXPECT_TRUE(bannerKnown(QStringLiteral("u1")));
        EXPECT_EQ(bannerOf(QStringLiteral("u1")), std::nullopt);
    }
    flush();
    EXPECT_EQ(changes.count(), 1); // never seen -> none, then none again and again

    rememberBanner(QStringLiteral("u1"), "stars");
    flush();
    EXPECT_EQ(bannerOf(QStringLiteral("u1")), "stars");
    rememberBanner(QStringLiteral("u1"), "stars");
    flush();
    // Setting the same banner again adds no notification.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(bannerOf(std::nullopt), std::nullopt);
}

TEST_F(WornBannerTest, TwentyRemembersGiveOneNotificationAfterTheRun) {
    QSignalSpy changes(&bannerChanges(), &BannerChanges::changed);
    const QList<BannerItem>& items = bannerCatalog();
    for (int i = 0; i < 20; ++i)
        rememberBanner(QStringLiteral("user%1").arg(i), Json(items[i].id.toStdString()));
    EXPECT_EQ(changes.count(), 0); // never inside the parsers' run
    flush();
    EXPECT_EQ(changes.count(), 1);
    flush();
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(WornBannerTest, AppliesBannersChangedEvents) {
    // Without an object under "banners" the event changes nothing.
    for (const Json& event : {Json{{"banners", Json::array({"red"})}}, Json{{"banners", "red"}}, Json::object()})
        applyBannersChanged(event);
    EXPECT_FALSE(bannerKnown(QStringLiteral("7")));
    // A null takes the banner off but still makes the user known.
    applyBannersChanged(Json{{"type", "banners_changed"}, {"banners", {{"7", "aurora"}, {"8", nullptr}}}});
    EXPECT_EQ(bannerOf(QStringLiteral("7")), "aurora");
    EXPECT_TRUE(bannerKnown(QStringLiteral("8")));
    EXPECT_EQ(bannerOf(QStringLiteral("8")), std::nullopt);
}

TEST_F(WornBannerTest, SignOutForgetsEveryone) {
    rememberBanner(QStringLiteral("u1"), "red");
    // Delivered before the spy exists, so that only the sign-out is counted.
    flush();
    QSignalSpy changes(&bannerChanges(), &BannerChanges::changed);
    clearWornBanners();
    flush();
    EXPECT_FALSE(bannerKnown(QStringLiteral("u1")));
    EXPECT_EQ(changes.count(), 1);
}

} // namespace
