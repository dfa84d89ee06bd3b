/*
 * Tests when an animated avatar may move and what its playback costs. The first suite feeds user
 * records to the avatar bookkeeping and asks avatarHeldStill() for a verdict. The second paints
 * GIFs served from memory through an ImageStore, moves a manual clock by hand and reads back
 * pixels, paint counts and fetch counts. Clock, app mode, sight and UI effects are process-wide,
 * so the fixtures put them back in TearDown.
 */
#include "core/api/token_manager.h"
#include "core/cache/cache_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/models/user.h"
#include "core/utils/clock.h"
#include "core/utils/platform/app_sight.h"
#include "shared/avatar/avatar_animation.h"
#include "shared/avatar/user_avatar.h"
#include "shared/utils/cosmetic_caches.h"
#include "shared/widgets/cached_image.h"
#include "tests/support/case_name.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::animatedGif;
using belmiq::testing::waitUntil;

namespace {

// The manual clock starts on 2025-01-01 at noon.
constexpr const char* kFuture = "2025-06-01T00:00:00Z";
constexpr const char* kPast = "2024-06-01T00:00:00Z";

// One row of the verdict table: the records to read, the URL to ask about and, in `held`, the
// expected answer.
struct HeldStillCase {
    const char* name;
    // The "avatar_animated_until" of each user record read, in order, as raw JSON; empty: the
    // record has no such key.
    QStringList untils;
    QString file; // of the avatar, under the user's folder
    bool selfHosted;
    bool held;
    // The URL is the user's avatar in one community rather than the account's own.
    bool communityAvatar = false;
};

class AvatarHeldStill : public ::testing::TestWithParam<HeldStillCase> {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        CosmeticCaches::install(session);
    }
    void TearDown() override {
        // The fixture's members are destroyed after TearDown, so the global hooks and clock are
        // reset while the objects behind them still exist.
        CosmeticCacheHooks::setInstance(nullptr);
        AppModeController::exitToCore();
        Clock::setInstance(nullptr);
    }

    ManualClock clock;
    TokenManager session;
};

TEST_P(AvatarHeldStill, FollowsTheOwnersAnimationDate) {
    const HeldStillCase& test = GetParam();
    // Each case has its own user and URLs: the records live for the whole process.
    const QString id = QStringLiteral("held-") + QString::fromUtf8(test.name).replace(' ', '-');
    const QString own = QStringLiteral("https://cdn.test/") + id + '/' + test.file;
    // Order matters, since later records act on what earlier ones left. In "unparsable date" a
    // future date is followed by "next tuesday" and the avatar ends up held; in "a later profile
    // without the key" the second record leaves the future date standing.
    for (const QString& until : test.untils) {
        Json record = {{"id", id.toStdString()}, {"username", "u"}, {"avatar_url", own.toStdString()}};
        // An empty string leaves the key out, whereas the text null stores a JSON null; the two
        // are separate cases.
        if (!until.isEmpty())
            record["avatar_animated_until"] = Json::parse(until.toStdString());
        User::fromJson(record);
    }
    QString url = own;
    if (test.communityAvatar) {
        url = QStringLiteral("https://community.test/") + id + QStringLiteral("/member.gif");
        // Ties the second URL to the same owner, so the account's date decides for the community
        // picture too.
        rememberAvatarUrl(id, url);
    }
    if (test.selfHosted)
        AppModeController::enterRivovur();
    EXPECT_EQ(avatarHeldStill(url), test.held);
}

const QString kPastJson = QStringLiteral("\"%1\"").arg(QLatin1String(kPast));
const QString kFutureJson = QStringLiteral("\"%1\"").arg(QLatin1String(kFuture));

// The past date alone does not hold a picture: a name ending in .anim.gif, in upper or lower case,
// and the self-hosted mode both let it move. "named by no profile" reads no record at all, so its
// URL has no known owner, and it moves as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, AvatarHeldStill,
    ::testing::Values(
        HeldStillCase{"date in the past", {kPastJson}, "party.gif", false, true},
        HeldStillCase{"date null", {"null"}, "party.gif", false, true},
        HeldStillCase{"no date ever", {""}, "party.gif", false, true},
        HeldStillCase{"date in the future", {kFutureJson}, "party.gif", false, false},
        HeldStillCase{"capped in any letter case", {kPastJson}, "P.Anim.GIF", false, false},
        HeldStillCase{"named by no profile", {}, "bot-icon.gif", false, false},
        HeldStillCase{"self-hosted", {kPastJson}, "party.gif", true, false},
        HeldStillCase{"unparsable date", {kFutureJson, "\"next tuesday\""}, "party.gif", false, true},
        HeldStillCase{"a later profile without the key", {kFutureJson, ""}, "party.gif", false, false},
        HeldStillCase{"community avatar of a moving account", {kFutureJson}, "party.gif", false, false, true},
        HeldStillCase{"community avatar of a still account", {kPastJson}, "party.gif", false, true, true}),
    belmiq::testing::NamedCase{});

// Stands in for the network: counts the request, then answers with the stored bytes, or with an
// empty array for an unknown URL. The URL is taken by value so the coroutine keeps its own copy;
// the two hashes are only pointed to and must outlive the task.
QCoro::Task<QByteArray> serveGif(const QHash<QString, QByteArray>* gifs, QHash<QString, int>* fetches,
                                 QUrl url) {
    ++(*fetches)[url.toString()];
    co_return gifs->value(url.toString());
}

// An avatar as a view of the app paints it, counting its paints.
class AvatarView : public QWidget {
public:
    AvatarView(const QString& url, ImageStore& images)
        : _images(images) {
        _spec.name = QStringLiteral("ada");
        _spec.avatarUrl = url;
        resize(40, 40);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter painter(this);
        UserAvatar::paint(painter, QPointF(2, 2), _spec, _images);
    }

private:
    // Not owned: the store has to outlive the view.
    ImageStore& _images;
    UserAvatarSpec _spec;
};

class AvatarPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        // The platform's own setting could ask for reduced motion, so it is saved, switched on for
        // the test and restored in TearDown.
        effectsWere = QApplication::isEffectEnabled(Qt::UI_General);
        QApplication::setEffectEnabled(Qt::UI_General, true);
        // The cache manager is shared by the whole process, so failures noted by an earlier test
        // would still be listed here.
        CacheManager::instance().failedAvatarUrls.clear();
    }
    void TearDown() override {
        AppSight::instance().setInSight(true);
        QApplication::setEffectEnabled(Qt::UI_General, effectsWere);
        Clock::setInstance(nullptr);
    }

    // The URL of a GIF avatar owned by a user whose animation runs until `until`.
    QString serve(const QString& file, const QByteArray& gif, const Json& until) {
        const QString url = QStringLiteral("https://cdn.test/playback/") + file;
        const QString owner = QStringLiteral("playback-") + file;
        gifs.insert(url, gif);
        // The date is filed under the owner and not under the URL, so both calls must name the
        // same owner. Deriving it from the file name keeps the avatars of different tests apart.
        rememberAvatarUrl(owner, url);
        rememberAvatarAnimation(owner, until);
        return url;
    }
    // Paints the avatar off screen at 36 x 36 and reads its middle pixel, which tells the frames
    // apart because each test frame has one colour. Painting is also what makes the store fetch a
    // picture, which loaded() relies on.
    QColor centreOf(const QString& url, ImageStore& images) {
        UserAvatarSpec spec;
        spec.name = QStringLiteral("ada");
        spec.avatarUrl = url;
        QImage image(36, 36, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        UserAvatar::paint(painter, QPointF(0, 0), spec, images);
        return image.pixelColor(18, 18);
    }
    // Paints on every poll and drops the colour, since without a paint nothing would ask for the
    // picture. The request checked has to match the one that the paint makes.
    bool loaded(const QString& url, ImageStore& images) {
        return waitUntil([&] {
            centreOf(url, images);
            return images.state(UserAvatar::imageRequestFor(url, 18, 1)) == ImageState::ready;
        });
    }
    ImageStore::Fetch fetch() {
        return [this](QUrl url, qint64) { return serveGif(&gifs, &fetches, url); };
    }

    ManualClock clock;
    bool effectsWere = true;
    QHash<QString, QByteArray> gifs;
    QHash<QString, int> fetches;
    // Declared last, so it is destroyed before the hashes that its fetch function points into.
    ImageStore store{fetch()};
};

// One row of the playback table; `moves` is the expected outcome of the other settings together.
struct PlaybackCase {
    const char* name;
    const char* file;
    Json until;
    bool inSight;
    bool motionEffects; // off: the platform asks for reduced motion
    bool moves;
};

class AvatarPlayback : public AvatarPlaybackTest, public ::testing::WithParamInterface<PlaybackCase> {};

TEST_P(AvatarPlayback, FramesFollowTheClockUnlessHeldStill) {
    const PlaybackCase& test = GetParam();
    const QString url =
        serve(QString::fromUtf8(test.file), animatedGif(3, {Qt::red, Qt::green, Qt::blue}, 10), test.until);
    AppSight::instance().setInSight(test.inSight);
    QApplication::setEffectEnabled(Qt::UI_General, test.motionEffects);
    ASSERT_TRUE(loaded(url, store));
    // Frame i shows from i x 100 ms in each 300 ms loop.
    clock.advance(300 - clock.monotonicMs() % 300);
    // The clock now stands on a multiple of 300 ms: at 1,250 ms, for instance, the remainder is 50
    // and the advance 250, giving 1,500. The three samples then fall at 0, 100 and 200 ms into the
    // loop, one for each frame.
    QList<QColor> shown;
    for (int i = 0; i < 3; ++i) {
        shown.append(centreOf(url, store));
        clock.advance(100);
    }
    const QList<QColor> moving{Qt::red, Qt::green, Qt::blue};
    // A held avatar shows its first frame, not a blank or whichever frame was current.
    const QList<QColor> still{Qt::red, Qt::red, Qt::red};
    EXPECT_EQ(shown, test.moves ? moving : still);
    EXPECT_EQ(store.isAnimating(), test.moves);
}

// The .anim.gif name overrides a lapsed date but not reduced motion, as the two capped rows show.
INSTANTIATE_TEST_SUITE_P(
    Cases, AvatarPlayback,
    ::testing::Values(PlaybackCase{"bought animation", "bought.gif", kFuture, true, true, true},
                      PlaybackCase{"lapsed animation", "lapsed.gif", kPast, true, true, false},
                      PlaybackCase{"capped", "capped.anim.gif", kPast, true, true, true},
                      PlaybackCase{"window out of sight", "hidden.gif", kFuture, false, true, false},
                      PlaybackCase{"reduced motion", "reduced.gif", kFuture, true, false, false},
                      PlaybackCase{"capped with reduced motion", "reduced.anim.gif", kPast, true, false,
                                   false}),
    belmiq::testing::NamedCase{});

TEST_F(AvatarPlaybackTest, OneDecodeRepaintsOnlyTheViewsThatShowIt) {
    const QString url =
        serve(QStringLiteral("wave.gif"), animatedGif(3, {Qt::red, Qt::green, Qt::blue}, 10), kFuture);
    AvatarView shown(url, store);
    AvatarView other(url, store);
    shown.show();
    other.show();
    ASSERT_TRUE(loaded(url, store));
    // Reads the count before running the step, so a paint that happens during the step is noticed
    // as well as one that comes later through the event loop.
    const auto paintedAfter = [&](AvatarView& view, auto&& step) {
        const int before = view.paints;
        step();
        return waitUntil([&] { return view.paints > before; });
    };
    // Both views paint once with the picture loaded, so that the repaint awaited below comes from
    // the change of frame.
    ASSERT_TRUE(paintedAfter(shown, [&] { shown.update(); }));
    ASSERT_TRUE(paintedAfter(other, [&] { other.update(); }));
    EXPECT_EQ(fetches.value(url), 1) << "both views show one download, decoded once";

    EXPECT_TRUE(paintedAfter(shown, [&] { clock.advance(100); })) << "the next frame repaints the view";
    other.hide();
    // Taken after hide(), so a paint that came before it is not held against the hidden view.
    const int hiddenPaints = other.paints;
    EXPECT_TRUE(paintedAfter(shown, [&] { clock.advance(100); }));
    EXPECT_EQ(other.paints, hiddenPaints) << "a view out of sight costs nothing";

    AppSight::instance().setInSight(false);
    ASSERT_TRUE(paintedAfter(shown, [&] { shown.update(); }));
    // Well over a second passes with no paint in sight, long enough for the store to stop its
    // frames.
    clock.advance(1100);
    EXPECT_FALSE(store.isAnimating()) << "out of sight the frames stop";
    AppSight::instance().setInSight(true);
    // No update() is called here; the return to sight itself has to restart the frames.
    EXPECT_TRUE(waitUntil([&] { return store.isAnimating(); })) << "back in sight it moves again by itself";
    EXPECT_EQ(fetches.value(url), 1) << "without decoding it again";
}

TEST_F(AvatarPlaybackTest, AFrameShownLongerThanTheIdleSecondStillGivesWayToTheNext) {
    // Delays are in hundredths of a second, so 300 means 3 s a frame and 6 s a loop.
    const QString url = serve(QStringLiteral("slow.gif"), animatedGif(2, {Qt::red, Qt::blue}, 300), kFuture);
    AvatarView view(url, store);
    view.show();
    ASSERT_TRUE(loaded(url, store));
    clock.advance(6000 - clock.monotonicMs() % 6000);
    const int before = view.paints;
    view.update();
    ASSERT_TRUE(waitUntil([&] { return view.paints > before; }));
    const int painted = view.paints;
    clock.advance(2000);
    // Gives a repaint that was wrongly scheduled the chance to run before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.paints, painted) << "the first frame shows for 3 s";
    // Together with the 2,000 ms above this reaches 3,000 ms, where the second frame begins.
    clock.advance(1000);
    EXPECT_TRUE(waitUntil([&] { return view.paints > painted; })) << "the view is repainted with the second";
}

TEST_F(AvatarPlaybackTest, ScrollingPastManyMovingAvatarsStaysWithinTheCache) {
    ImageStoreLimits limits;
    // 262,144 bytes divided by 15,552 is 16.9, hence 16 whole avatars.
    limits.maxBytes = 256 * 1024;
    ImageStore bounded(fetch(), limits);
    // Three frames of 36 x 36, 15,552 bytes an avatar: the bound holds 16 of them.
    const QByteArray gif = animatedGif(3, {Qt::red, Qt::green, Qt::blue}, 10, QSize(36, 36));
    QStringList urls;
    for (int i = 0; i < 100; ++i) {
        urls.append(serve(QStringLiteral("crowd-%1.gif").arg(i), gif, kFuture));
        ASSERT_TRUE(loaded(urls.last(), bounded));
        // Checked after each load, because a bound that held only at the end would miss a peak on
        // the way.
        ASSERT_LE(bounded.memoryBytes(), limits.maxBytes) << i;
    }
    EXPECT_GE(bounded.imageCount(), 16) << "evicted by bytes, least recently shown first";
    // The first avatar was not painted again after its own load, so it is among the first to be
    // evicted.
    EXPECT_EQ(bounded.state(UserAvatar::imageRequestFor(urls.first(), 18, 1)), ImageState::absent);
    EXPECT_EQ(bounded.state(UserAvatar::imageRequestFor(urls.last(), 18, 1)), ImageState::ready);
}

} // namespace
