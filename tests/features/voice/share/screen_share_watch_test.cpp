/*
 * Checks the watching side of a screen share: how the tiles are laid out, how a source is picked,
 * and how a real screen or window travels from ada's capture to bob's tile. The last two run on a
 * private Xvfb display, which the suite setup starts and puts into DISPLAY before a fixture and
 * its engine are built. From there ada's session captures and publishes, the media double carries
 * the track, and bob's stream is drawn by a ScreenShareArea tile whose texture the tests read
 * back. Timings and CPU use are printed and not held to a limit.
 */
#include "core/utils/clock.h"
#include "engine/texture_registry.h"
#include "features/voice/services/share/screen_share_watcher.h"
#include "features/voice/widgets/share/screen_select_dialog.h"
#include "features/voice/widgets/share/screen_share_area.h"
#include "features/voice/widgets/share/screen_share_fullscreen.h"
#include "features/voice/widgets/share/screen_share_renderer.h"
#include "rtcweave/desktop_capturer_native.h"
#include "rtcweave/rtc_video_renderer.h"
#include "shared/widgets/segmented_tabs.h"
#include "tests/features/voice/share/share_room_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <sys/resource.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// Each channel may be off by up to 39, since the pictures compared have been encoded and scaled:
// against white's 255 a channel of 216 passes and 215 does not.
bool shareColourNear(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40 &&
           std::abs(actual.blue() - expected.blue()) < 40;
}

// User and system time of all threads of this process since it started, so a caller has to take
// the difference of two readings. Child processes such as Xvfb and xdotool are not in it. A
// reading of 2 s and 500000 µs gives 2000 + 500 = 2500 ms.
double shareProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

TEST(ScreenShareAreaTest, SharesStandInAGridOfAtMostTwoColumns) {
    struct Case {
        int shares, columns, rows;
    };
    // From two shares on there are two columns, and the rows are half the shares rounded up: five
    // shares give three rows, the last one with a single tile.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 1}, Case{3, 2, 2}, Case{4, 2, 2}, Case{5, 2, 3}})
        EXPECT_EQ(ScreenShareArea::gridOf(c.shares), std::pair(c.columns, c.rows)) << c.shares;

    ScreenShareArea area;
    area.resize(808, 608);
    area.setShares({{"a", "Ada", "TR_1", nullptr}});
    ASSERT_EQ(area.tiles().size(), 1);
    // A lone tile keeps 8 px free on every side: 808 - 16 = 792 wide and 608 - 16 = 592 high.
    EXPECT_EQ(area.tiles().first()->geometry(), QRect(8, 8, 792, 592));
    // A tile keeps its place for the same sharer; a third share goes to the second row.
    ScreenShareTile* ada = area.tiles().first();
    area.setShares(
        {{"a", "Ada", "TR_1", nullptr}, {"b", "Bob", "TR_2", nullptr}, {"c", "Cy", "TR_3", nullptr}});
    ASSERT_EQ(area.tiles().size(), 3);
    // The pointers are compared, so the widget itself has to survive setShares; a new tile with
    // the same content would not do.
    EXPECT_EQ(area.tiles().first(), ada);
    // The third share opens the second row: half of 608 is 304, and 4 px of spacing make 308.
    EXPECT_EQ(area.tiles()[2]->geometry().topLeft(), QPoint(4, 308));
    EXPECT_EQ(area.tiles()[1]->objectName(), QStringLiteral("screen_share_tile:b"));

    QStringList opened;
    area.onOpen = [&](const QString& identity) { opened << identity; };
    QTest::mouseClick(area.tiles()[1], Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("b")});
    area.setShares({});
    EXPECT_TRUE(area.tiles().isEmpty());
}

TEST(ScreenSelectDialogTest, AScreenIsPickedWithTheOptionsAsLeft) {
    // The second option turns on the engine's test sources, so the picker has a screen to list
    // without a real display.
    rtcweave::native::GstWebRtcEngine engine(rtcweave::native::EngineOptions{true, true, 440.0, "appsink"});
    rtcweave::WebRTC::resetForTesting();
    ScreenSelectConfig config;
    config.options.settings.resolution = QStringLiteral("1080p");
    config.initialIsWindow = false;
    config.windowCursorSupported = false;
    ScreenSelectDialog dialog(config);
    dialog.show();
    auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("screen_share_start"));
    auto* grid = dialog.findChild<QListWidget*>(QStringLiteral("screen_source_grid"));
    ASSERT_TRUE(confirm && grid);
    // Nothing is selected yet, so there is nothing to confirm; choosing a row below enables the
    // button.
    EXPECT_FALSE(confirm->isEnabled());
    // The sources are loaded asynchronously, so both the end of loading and a filled grid are
    // awaited before item 0 is read.
    ASSERT_TRUE(waitUntil([&] { return !dialog.loading() && grid->count() > 0; }, 5000));
    EXPECT_TRUE(grid->item(0)->data(Qt::UserRole).toString().startsWith(u"screen:"));
    EXPECT_TRUE(
        dialog.findChild<QCheckBox*>(QStringLiteral("ss_cursor"))->isVisibleTo(&dialog));
    // windowCursorSupported is false, but that concerns windows only: on the screen tab the
    // pointer option stays and the note is hidden.
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("window_share_cursor_note"))->isVisibleTo(&dialog));

    grid->setCurrentRow(0);
    EXPECT_TRUE(confirm->isEnabled());
    // The sound option starts switched on, so one click has to leave shareSound false in the
    // selection.
    QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("ss_sound")), Qt::LeftButton);
    auto* fps = dialog.findChild<SegmentedTabs*>(QStringLiteral("ss_fps"));
    // SegmentedTabs is one widget, so the click has to be aimed at a segment; index 2 is the third
    // one, read back below as 60 fps.
    QTest::mouseClick(fps, Qt::LeftButton, {}, fps->segmentRect(2).center());
    const auto selection = dialog.selection();
    ASSERT_TRUE(selection);
    EXPECT_FALSE(selection->isWindow);
    // The dialog was opened with this resolution and nobody touched it, so it has to come back
    // unchanged beside the options that were clicked.
    EXPECT_EQ(selection->options.settings.resolution, QStringLiteral("1080p"));
    EXPECT_EQ(selection->options.settings.fps, 60);
    EXPECT_FALSE(selection->options.shareSound);
    if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty())
        dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/share_picker.png"));

    // Windows whose capture cannot draw the pointer say so instead of offering it.
    dialog.showTab(true);
    // The row chosen on the screen tab does not count on the window tab, so confirming is blocked
    // again.
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_FALSE(
        dialog.findChild<QCheckBox*>(QStringLiteral("ss_cursor"))->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("window_share_cursor_note"))->isVisibleTo(&dialog));
    // The even numbers stand for games here. Both groups keep their own order, so 2 stays before 4
    // and 1 before 3.
    EXPECT_EQ(gamesFirst(QList<int>{1, 2, 3, 4}, [](int n) { return n % 2 == 0; }), (QList<int>{2, 4, 1, 3}));
    rtcweave::WebRTC::resetForTesting();
}

// A real X screen (white) shared by ada and drawn in bob's share tile.
class ScreenShareWatchTest : public belmiq::testing::ShareRoomFixture {
protected:
    // Passing false turns the test sources off, so the engine captures the display that DISPLAY
    // names.
    ScreenShareWatchTest()
        : ShareRoomFixture(false) {}

    // Each early return leaves xvfb either null or not running. SetUp looks at exactly that and
    // skips the tests instead of failing them.
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        // Each suite runs in its own process, maybe beside another one: the server picks a free
        // display and writes its number, so that no suite's server ends another's screen.
        xvfb = new QProcess;
        // Display number 1 in the arguments is a file descriptor: Xvfb writes the number it chose
        // to its standard output, which is read below. The root window is white through -wr, and
        // the colour checks rely on that.
        xvfb->start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1920x1080x24"), QStringLiteral("-wr"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
        if (!xvfb->waitForStarted(5000))
            return;
        QByteArray display;
        // The number may arrive in pieces, so reading goes on until the newline that ends it, or
        // until nothing has come for five seconds.
        while (!display.endsWith('\n') && xvfb->waitForReadyRead(5000))
            display += xvfb->readAllStandardOutput();
        if (display.trimmed().isEmpty()) {
            xvfb->kill();
            xvfb->waitForFinished(3000);
            return;
        }
        previousDisplay = qgetenv("DISPLAY");
        // An answer of "7\n" becomes ":7". Child processes inherit the variable, so xdpyinfo,
        // xmessage, xprop and xdotool all talk to this same display.
        qputenv("DISPLAY", ":" + display.trimmed());
        // The server is up once a client can take a picture of its screen.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            QProcess probe;
            probe.start(QStringLiteral("xdpyinfo"), {});
            // waitForFinished also returns false when xdpyinfo cannot be started, so a machine
            // without it leaves the loop at once. Only a probe that ran and failed is repeated.
            if (!probe.waitForFinished(2000) || probe.exitCode() == 0)
                break;
        }
    }
    static void TearDownTestSuite() {
        if (!xvfb)
            return;
        xvfb->terminate();
        xvfb->waitForFinished(3000);
        delete xvfb;
        // The pointer is shared with the suite derived from this class, whose setup and teardown
        // use the same functions, so it must not be left dangling.
        xvfb = nullptr;
        if (previousDisplay.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", previousDisplay);
    }

    void SetUp() override {
        // The skip returns before the base SetUp, so no server listens and nobody joins a room
        // when there is no screen to share.
        if (!xvfb || xvfb->state() != QProcess::Running)
            GTEST_SKIP() << "no Xvfb to share";
        ShareRoomFixture::SetUp();
    }

    static inline QProcess* xvfb = nullptr;
    static inline QByteArray previousDisplay;
};

TEST_F(ScreenShareWatchTest, TheSharedScreenIsDrawnInTheViewersTile) {
    // The session reads its options through the loadOptions hook, which copies `saved`, so they
    // have to be set before the toggle.
    saved.settings.resolution = QStringLiteral("1080p");
    saved.shareSound = false;
    saved.showCursor = true;
    ScreenShareSession& session = makeShare();
    QElapsedTimer sinceToggle;
    sinceToggle.start();
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    // The publication and the subscribed track reach bob as separate pieces of news, and the
    // stream below needs both.
    ASSERT_TRUE(waitUntil([&] { return adasShareAtBob() && !bobsVideo.isEmpty(); }, kCarriedMs));

    ScreenShareArea area;
    area.resize(808, 470);
    area.show();
    // The sid is copied because the publication belongs to bob's room and is looked up afresh on
    // each call.
    const QString sid = adasShareAtBob()->sid;
    area.setShares({{adaId, "Ada", sid, ScreenShareSession::shareStream(bob, adaId, sid, nullptr)}});
    ScreenShareTile* tile = area.tiles().first();
    ASSERT_TRUE(tile->renderer());
    rtcweave::RTCVideoRenderer* renderer = tile->renderer()->renderer();
    ASSERT_TRUE(
        waitUntil([&] { return renderer->value().renderVideo && renderer->value().width > 0; }, 15000));
    const qint64 toggleToPictureMs = sinceToggle.elapsed();
    // The share keeps the full size of the Xvfb screen, which lets the pointer check below use
    // screen coordinates directly as frame coordinates.
    EXPECT_EQ(QSize(int(renderer->value().width), int(renderer->value().height)), QSize(1920, 1080));

    // The white screen fills the tile (the pointer sits in its middle); the sharer's name stands
    // on it in its dark pill.
    QImage drawn;
    // The tile is grabbed again on every poll, because a known video size does not mean that the
    // frame has been painted yet. The two white points lie off the middle, where the pointer would
    // darken them.
    ASSERT_TRUE(waitUntil(
        [&] {
            drawn = area.grab().toImage();
            return shareColourNear(drawn.pixelColor(300, 150), Qt::white);
        },
        10000))
        << drawn.pixelColor(300, 150).name().toStdString();
    EXPECT_TRUE(shareColourNear(drawn.pixelColor(600, 350), Qt::white));
    // This point lies near the bottom left corner, inside the name's pill, which has to be dark
    // although the picture behind it is white.
    EXPECT_LT(drawn.pixelColor(20, 438).lightness(), 128) << drawn.pixelColor(20, 438).name().toStdString();
    if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty())
        drawn.save(QString::fromUtf8(dir) + QStringLiteral("/share_tile_xvfb.png"));

    // Full screen, the share's status comes once a second into the badge.
    {
        ManualClock clock;
        ScreenShareFullscreen viewer(&bob, adaId, sid, QStringLiteral("Ada"),
                                     ScreenShareSession::shareStream(bob, adaId, sid, nullptr), &clock);
        viewer.resize(1280, 720);
        viewer.show();
        // Samples a second apart, as the app's clock takes them.
        for (int i = 0; i < 4; ++i) {
            // Two clocks are at work: the real wait lets frames and bytes arrive, and the manual
            // clock then makes the watcher take its sample. Without the real wait a sample would
            // have next to nothing to count.
            QTest::qWait(int(ScreenShareWatcher::kSampleMs));
            // The count is read before the clock moves, since a sample taken during advance()
            // would otherwise go unnoticed and the wait would run out.
            const int before = viewer.watcher()->samples();
            clock.advance(ScreenShareWatcher::kSampleMs);
            ASSERT_TRUE(waitUntil([&] { return viewer.watcher()->samples() > before; }, 5000));
        }
        // What the picture arrives at: its frames and bits over the last second, never zero
        // while it plays.
        const QRegularExpressionMatch figures =
            QRegularExpression(QStringLiteral("1080p · (\\d+) fps · (\\d+(?:\\.\\d)?) (kbps|Mbps)$"))
                .match(viewer.badgeText());
        ASSERT_TRUE(figures.hasMatch()) << viewer.badgeText().toStdString();
        EXPECT_GT(figures.captured(1).toInt(), 0) << viewer.badgeText().toStdString();
        EXPECT_GT(figures.captured(2).toDouble(), 0) << viewer.badgeText().toStdString();
        if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty())
            viewer.grab().save(QString::fromUtf8(dir) + QStringLiteral("/share_fullscreen.png"));
    }

    // Capture to display: the pointer moves on the shared screen; the time until the viewer's
    // frames show it there.
    const qint64 textureId = *renderer->textureId();
    // Looks for one dark pixel in a square of 17 by 17 around the point, which on the white screen
    // can only be the pointer. The points used lie at least 180 px from each edge, so the square
    // stays inside the frame.
    const auto frameDarkAt = [&](QPoint at) {
        const QImage frame = engine::TextureRegistry::instance().pull(textureId);
        if (frame.isNull())
            return false;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx)
                if (frame.pixelColor(at.x() + dx, at.y() + dy).lightness() < 80)
                    return true;
        return false;
    };
    QList<qint64> latencies;
    for (const QPoint at : {QPoint(400, 300), QPoint(1200, 700), QPoint(800, 200), QPoint(300, 900)}) {
        // A point that is dark already would be measured as an instant arrival, so it is left out.
        if (frameDarkAt(at))
            continue;
        QElapsedTimer sinceMove;
        sinceMove.start();
        // execute() blocks until xdotool has ended, so its start-up time is part of the latency.
        // If it cannot run, the wait below times out and no figure is recorded; the test does not
        // fail.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        if (waitUntil([&] { return frameDarkAt(at); }, 5000))
            latencies << sinceMove.elapsed();
    }

    // CPU of the whole process (capture, encoding, the double's forwarding, decoding, drawing)
    // over three seconds of a 1080p share.
    const double cpuBefore = shareProcessCpuMs();
    QElapsedTimer cpuWall;
    cpuWall.start();
    // A condition that never holds makes this a plain wait of three seconds, during which the
    // share keeps running.
    waitUntil([] { return false; }, 3000);
    // 1500 ms of CPU time in 3000 ms gives 50 %. Several busy threads can take the figure above
    // 100, and the lower bound of 1 ms rules out a division by zero.
    const double cpuPercent =
        100 * (shareProcessCpuMs() - cpuBefore) / double(std::max<qint64>(cpuWall.elapsed(), 1));
    // Sorting makes the first and last entries the shortest and longest latency for the range
    // printed below.
    std::sort(latencies.begin(), latencies.end());
    // The text for the latencies is a temporary that lives until printf returns, so it has to be
    // built inside the call.
    std::printf(
        "[share] 1080p: toggle to first picture %lld ms; capture to display %s ms (pointer moves); "
        "process CPU %.0f %% of one core\n",
        static_cast<long long>(toggleToPictureMs),
        latencies.isEmpty()
            ? "n/a"
            : QStringLiteral("%1..%2").arg(latencies.first()).arg(latencies.last()).toUtf8().constData(),
        cpuPercent);
    awaitTask(session.toggle());
}

// A window of another program on the shared display: the picker's list has it with its picture
// and follows its title; picked while the screen is shared, its capture is swapped into the
// running share and bob's tile shows the window instead of the screen.
// In a process of its own: the bridge's event channel follows the first engine of a process.
class ScreenShareWindowTest : public ScreenShareWatchTest {};

// xmessage paints its red in a fine red and black check, which a scaled picture shows dark red.
bool reddish(QColor c) {
    // Red has to be bright enough and clearly ahead of both other channels: (140, 20, 20) passes,
    // while white fails because 255 is not above 255 + 60. An invalid colour reads as black and
    // fails too.
    return c.red() > 90 && c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}

TEST_F(ScreenShareWindowTest, AWindowIsListedRenamedLiveAndSwappedIntoTheRunningShare) {
    QProcess window;
    // The window covers 640 by 480 px from the top left corner of the screen; the sampling points
    // further down depend on this place and size.
    window.start(QStringLiteral("xmessage"),
                 {QStringLiteral("-geometry"), QStringLiteral("640x480+0+0"), QStringLiteral("-bg"),
                  QStringLiteral("red"), QStringLiteral("-title"), QStringLiteral("Red window"),
                  QStringLiteral(" ")});
    ASSERT_TRUE(window.waitForStarted(5000));
    rtcweave::DesktopCapturerNative& capturer = rtcweave::DesktopCapturerNative::instance();
    const QList<rtcweave::DesktopSourceType> windows{rtcweave::DesktopSourceType::window};
    rtcweave::DesktopSourcePtr red;
    // A started process need not have its window on the screen yet, so the list is asked for up to
    // 50 times with 100 ms between the tries.
    for (int attempt = 0; attempt < 50 && !red; ++attempt) {
        for (const rtcweave::DesktopSourcePtr& source : awaitTask(capturer.getSources(windows)))
            if (source->name == u"Red window")
                red = source;
        if (!red)
            waitUntil([] { return false; }, 100);
    }
    ASSERT_TRUE(red) << "the window was never listed";
    EXPECT_EQ(red->type, rtcweave::DesktopSourceType::window);
    ASSERT_TRUE(red->thumbnail);
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(*red->thumbnail));
    // The thumbnail keeps the window's 4:3 shape: 640 × 3/8 = 240 and 480 × 3/8 = 180.
    EXPECT_EQ(thumbnail.size(), QSize(240, 180));
    EXPECT_TRUE(reddish(thumbnail.pixelColor(40, 40))) << thumbnail.pixelColor(40, 40).name().toStdString();

    QStringList names;
    // The connection has to stand before the title changes. The source is its own context object,
    // so the connection ends with it.
    QObject::connect(red.get(), &rtcweave::DesktopCapturerSourceNative::nameChanged, red.get(),
                     [&](const QString& name) { names << name; });
    // The source id carries a prefix before a colon; section() drops it, because xprop wants the
    // bare window id.
    QProcess::execute(QStringLiteral("xprop"), {QStringLiteral("-id"), red->id.section(u':', 1), QStringLiteral("-f"),
                                                QStringLiteral("WM_NAME"), QStringLiteral("8s"), QStringLiteral("-set"),
                                                QStringLiteral("WM_NAME"), QStringLiteral("Renamed window")});
    // A changed title is reported when the windows are looked at again, so the test asks for that
    // itself. Exactly one signal with the new name is expected.
    EXPECT_TRUE(awaitTask(capturer.updateSources(windows)));
    ASSERT_TRUE(waitUntil([&] { return !names.isEmpty(); }, 5000));
    EXPECT_EQ(names, QStringList{QStringLiteral("Renamed window")});

    // The white screen is shared first; its top left quarter is the red window.
    saved.shareSound = false;
    ScreenShareSession& session = makeShare();
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return adasShareAtBob() && !bobsVideo.isEmpty(); }, kCarriedMs));
    const QString sid = adasShareAtBob()->sid;
    ScreenShareArea area;
    area.resize(808, 470);
    area.show();
    area.setShares({{adaId, "Ada", sid, ScreenShareSession::shareStream(bob, adaId, sid, nullptr)}});
    rtcweave::RTCVideoRenderer* renderer = area.tiles().first()->renderer()->renderer();
    // The position is given as a fraction of the frame, so the same call works for the 16:9 screen
    // and for the smaller window after the swap. A missing frame gives an invalid colour, which
    // counts as neither white nor red.
    const auto colourAt = [&](double fx, double fy) {
        const QImage frame = engine::TextureRegistry::instance().pull(*renderer->textureId());
        return frame.isNull() ? QColor() : frame.pixelColor(int(fx * frame.width()), int(fy * frame.height()));
    };
    // The texture id is tested first, because colourAt dereferences it without a check.
    ASSERT_TRUE(waitUntil([&] { return renderer->textureId() && shareColourNear(colourAt(0.75, 0.75), Qt::white); },
                          15000));
    // On the 1920x1080 screen 0.2 falls on (384, 216), inside the window, while 0.75 falls on
    // (1440, 810), well outside it.
    EXPECT_TRUE(reddish(colourAt(0.2, 0.2))) << colourAt(0.2, 0.2).name().toStdString();

    QElapsedTimer sinceSwap;
    sinceSwap.start();
    awaitTask(session.applyChange(saved, false, red->id, true));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    ASSERT_TRUE(session.capture());
    EXPECT_TRUE(session.capture()->isWindow);
    EXPECT_EQ(session.capture()->sourceId, red->id);
    EXPECT_EQ(session.capture()->captured, QSize(640, 480));
    // The point that was white turns red only once the window fills the whole frame: 0.75 of
    // 640x480 is (480, 360). The old screen picture cannot pass for it.
    ASSERT_TRUE(waitUntil([&] { return reddish(colourAt(0.75, 0.75)); }, 30000))
        << colourAt(0.75, 0.75).name().toStdString();
    // The 4:3 window, smaller than the share's 720p, goes out as it is: not stretched to 16:9.
    EXPECT_TRUE(
        waitUntil([&] { return renderer->value().width == 640 && renderer->value().height == 480; }, 10000))
        << renderer->value().width << "×" << renderer->value().height;
    const qint64 swapToPictureMs = sinceSwap.elapsed();
    // The same sid and a single publication show that the capture was replaced within the running
    // share and not published anew.
    EXPECT_EQ(adasShareAtBob()->sid, sid);
    EXPECT_EQ(adasSharePublications(), 1);
    if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty())
        area.grab().save(QString::fromUtf8(dir) + QStringLiteral("/share_tile_window.png"));

    // The window goes: the next look at the windows says so.
    QStringList removed;
    // The capturer is one instance for the whole process, so `area` serves as context to end the
    // connection with this test.
    QObject::connect(&capturer, &rtcweave::DesktopCapturerNative::sourceRemoved, &area,
                     [&](const rtcweave::DesktopSourcePtr& source) { removed << source->id; });
    // The share is stopped before the window closes, so the removal seen below comes from the
    // window list and not from a capture losing its source.
    awaitTask(session.toggle());
    window.terminate();
    window.waitForFinished(3000);
    EXPECT_TRUE(awaitTask(capturer.updateSources(windows)));
    ASSERT_TRUE(waitUntil([&] { return !removed.isEmpty(); }, 5000));
    EXPECT_EQ(removed, QStringList{red->id});
    std::printf("[share] window swapped into a running 720p share: first picture of the window after %lld ms\n",
                static_cast<long long>(swapToPictureMs));
}

} // namespace
