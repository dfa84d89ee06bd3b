/*
 * Exercises media in chat rows from the click to the result: pictures and videos opening over the
 * window, audio playing in its card, files being downloaded, and welcome images. The fixture
 * replaces the clock, the picture fetch and the audio and video players through process-wide
 * hooks, so tests decide when a player is ready, fails or ends. A test puts rows in a real list,
 * finds a point on the card with a second bubble laid out the same way, clicks there and inspects
 * the viewer or player that results. Some tests only save pictures to look at, and are skipped
 * unless a folder is named in the environment.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/platform/pending_attachment.h"
#include "core/utils/transient_notice.h"
#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/widgets/bubble/message_bubble.h"
#include "features/chat/widgets/bubble/welcome_message_bubble.h"
#include "features/chat/widgets/bubble_row_renderer.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/message_list_view.h"
#include "shared/widgets/audio_playback.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/fullscreen_image_viewer.h"
#include "shared/widgets/fullscreen_video_viewer.h"
#include "shared/widgets/upload_drop_zone.h"
#include "shared/widgets/window_drop_target.h"
#include "tests/support/png_bytes.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::pngBytes;
using belmiq::testing::waitUntil;

namespace {

// The bracketed content, such as "[Image]" or "[Audio]", decides which card the row shows; the
// address alone doesn't.
ChatMessage mediaMessage(const QString& id, const QString& content, const QString& url) {
    ChatMessage message(id, "c1", "ada", content, "2025-03-10T09:00:00Z");
    message.attachmentUrl = url;
    return message;
}

// Goes through the same row builder as the chat, so the list gets its rows newest first whatever
// the tests assume about order.
NewestFirstRows rowsOf(const QList<ChatMessage>& messages) {
    ChatRowInputs inputs;
    inputs.messages = messages;
    inputs.authorName = [](const ChatMessage& message) { return message.authorId; };
    // Takes the hours and minutes out of the timestamp: "2025-03-10T09:00:00Z" gives "09:00".
    inputs.timeLabel = [](const QString& createdAt) { return createdAt.mid(11, 5); };
    return buildChatRows(inputs);
}

// A player whose timing the test moves by hand.
class ScriptedAudio : public AudioBackend {
public:
    // Adds itself to the test's list, which only observes it. The code that asked for the player
    // owns it, so an entry must not be used once that player has been let go.
    explicit ScriptedAudio(QList<ScriptedAudio*>& made) { made.append(this); }
    void setSource(const QUrl& source) override { this->source = source; }
    void play() override {
        ++plays;
        // Reports the change at once, so a test can read the playing state straight after its
        // click without waiting.
        emit playingChanged(true);
    }
    void pause() override { emit playingChanged(false); }
    void stop() override { emit playingChanged(false); }
    void seek(qint64 ms) override {
        seeks.append(ms);
        // Echoes the new position as a signal, which is how the playback state learns of the jump.
        emit positionChanged(ms);
    }
    void setVolume(double) override {}
    QUrl source;
    int plays = 0;
    QList<qint64> seeks;
};

// A video player that never becomes ready or fails by itself; the test emits those signals. Its
// public fields let a test see what the viewer asked for and set what it reads.
class ScriptedVideo : public VideoBackend {
public:
    void setSource(const QUrl& source) override { this->source = source; }
    void play() override {
        playing = true;
        emit stateChanged();
    }
    void pause() override {
        playing = false;
        emit stateChanged();
    }
    // Only stores the position, without a signal, so a test can compare the exact place the viewer
    // asked for.
    void seek(qint64 ms) override { position = ms; }
    void setVolume(double volume) override { this->volume = volume; }
    bool isPlaying() const override { return playing; }
    qint64 positionMs() const override { return position; }
    qint64 durationMs() const override { return duration; }
    QImage frame() const override {
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image;
    }
    QUrl source;
    bool playing = false;
    qint64 position = 0;
    // 65 seconds, so a seek to one half has to land on 32500 ms.
    qint64 duration = 65000;
    // No viewer would set -1, so reading another value proves that the volume was really passed
    // on.
    double volume = -1;
};

// Holds a shown window with one message list in it and the doubles that list works with. The hooks
// point into this object, so TearDown must undo each of them.
class BubbleMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock, the store and the players come before the widgets, so nothing the widgets do
        // from the start reaches the real ones.
        Clock::setInstance(&clock);
        ImageStore::setInstance(&images);
        AudioPlayback::setBackendFactory([this] { return std::make_unique<ScriptedAudio>(audio); });
        VideoBackend::setFactory([this] {
            auto made = std::make_unique<ScriptedVideo>();
            // The viewer gets ownership and the test keeps a plain pointer to the newest player.
            // It is replaced when another video opens and is good only while that viewer lives.
            video = made.get();
            return made;
        });
        window.resize(1000, 700);
        list = new MessageListView(&window);
        renderer = new BubbleRowRenderer(list);
        list->setRenderer(renderer);
        // When a bubble changes, for instance because its picture arrived, this makes the list lay
        // out and draw that row again.
        QObject::connect(renderer, &BubbleRowRenderer::rowChanged, list, &MessageListView::invalidateRow);
        list->resize(1000, 700);
        window.show();
    }
    void TearDown() override {
        // Playback state is kept by address in a singleton. Without this, a test using the same
        // song would begin with what the last one left.
        for (const QString& source : {QStringLiteral("https://files.example/song.ogg")})
            AudioPlayback::instance().forget(source);
        AudioPlayback::setBackendFactory({});
        VideoBackend::setFactory({});
        setSaveLocationPicker(nullptr);
        // Deleted by hand so that the list goes while the picture store and clock are still
        // installed. Left to its parent window, it would die after they were taken away.
        delete list;
        ImageStore::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }

    // Clicks the first point of the row where the bubble reports `kind`.
    bool clickOn(const QString& key, BubbleHit::Kind kind) {
        // Empty when the list has no place for that key. The function then returns false, which is
        // why callers wrap it in an assertion.
        const std::optional<QRect> content = list->contentRect(key);
        if (!content)
            return false;
        // The bubble is built from the first row whatever the key, so the key must name that row.
        // The tests that click put a single message in the list.
        const ChatListRow& row = list->rows().first();
        // Same row, same context and same width give the same layout as the bubble the list draws,
        // so a point found here is also right in the list.
        MessageBubble bubble(row.message, BubbleRowRenderer::contextOf(row));
        const int height = int(bubble.layout(content->width()));
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < content->width(); x += 2)
                if (bubble.hitTest(QPointF(x, y)).kind == kind) {
                    // The bubble's coordinates start at its own corner, so the corner of the row's
                    // content is added to reach the list's.
                    QTest::mouseClick(list, Qt::LeftButton, {}, content->topLeft() + QPoint(x, y));
                    return true;
                }
        return false;
    }
    // Null when no viewer of that type is open. The viewers are found as descendants of the window
    // they cover.
    template <typename T> T* viewer() const { return window.findChild<T*>(); }

    ManualClock clock;
    // Address to bytes. An address that isn't in here yields empty bytes, which the store treats
    // as a picture that failed to load.
    QHash<QString, QByteArray> served;
    // Looks the address up only when the fetch runs, so a test must fill the table before its rows
    // are drawn. It refers to the member above, which therefore has to be declared first.
    ImageStore images{
        [this](QUrl url, qint64) -> QCoro::Task<QByteArray> { co_return served.value(url.toString()); }};
    QList<ScriptedAudio*> audio;
    ScriptedVideo* video = nullptr;
    QWidget window;
    // Built on the window and declared after it, so it is also destroyed before it.
    TransientNoticeHost notices{&window};
    MessageListView* list = nullptr;
    BubbleRowRenderer* renderer = nullptr;
};

TEST_F(BubbleMediaTest, AClickOnAPictureOpensItOverTheWindowWithZoomAndEscapeClosesIt) {
    served["https://img.example/cat.png"] = pngBytes({400, 300}, Qt::darkCyan);
    list->setRows(rowsOf({mediaMessage("m1", "[Image]", "https://img.example/cat.png")}));
    ASSERT_TRUE(clickOn("m1", BubbleHit::Kind::image));
    auto* shown = viewer<FullscreenImageViewer>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->geometry(), window.rect());
    // The fitted rectangle is valid only once the picture has arrived, and that happens through
    // the event loop.
    ASSERT_TRUE(waitUntil([&] { return shown->fittedRect().isValid(); }));
    // A 400 by 300 picture in a 1000 by 700 window leaves (1000 - 400) / 2 = 300 at the sides and
    // (700 - 300) / 2 = 200 above.
    EXPECT_EQ(shown->fittedRect(), QRectF(300, 200, 400, 300))
        << "a smaller picture keeps its own size, centred";
    // The picture is drawn over the dimmed window.
    const QImage grabbed = shown->grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(grabbed.rect().center()).rgb(), QColor(Qt::darkCyan).rgb());
    // A point near the bottom left corner, outside the picture. A grey value below 40 of 255 means
    // the window behind is strongly darkened.
    EXPECT_LT(qGray(grabbed.pixel(5, grabbed.height() - 5)), 40);

    // A double click goes to 2.5 from the fitted size and back to 1 from a zoomed one. A scale of
    // 1.05 still counts as fitted, so a slight zoom doesn't swallow the first double click.
    const struct {
        double before;
        double after;
    } zooms[] = {{1.0, 2.5}, {2.5, 1.0}, {1.05, 2.5}};
    for (const auto& zoom : zooms) {
        shown->setTransformation(QTransform::fromScale(zoom.before, zoom.before));
        QTest::mouseDClick(shown, Qt::LeftButton, {}, shown->rect().center());
        EXPECT_DOUBLE_EQ(shown->transformation().m11(), zoom.after) << zoom.before;
    }

    // QPointer turns null when the viewer is destroyed. The test waits for that because closing
    // needn't delete the viewer within the key press itself.
    QPointer<FullscreenImageViewer> watched(shown);
    QTest::keyClick(shown, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return watched.isNull(); }));
}

TEST_F(BubbleMediaTest, APictureLargerThanTheWindowIsFittedInsideIt) {
    served["https://img.example/wide.png"] = pngBytes({2000, 1000}, Qt::darkCyan);
    list->setRows(rowsOf({mediaMessage("m1", "[Image]", "https://img.example/wide.png")}));
    ASSERT_TRUE(clickOn("m1", BubbleHit::Kind::image));
    auto* shown = viewer<FullscreenImageViewer>();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitUntil([&] { return shown->fittedRect().isValid(); }));
    // The width is the tighter limit: 1000 / 2000 = 0.5, so the picture becomes 1000 by 500 with
    // (700 - 500) / 2 = 100 above it.
    EXPECT_EQ(shown->fittedRect(), QRectF(0, 100, 1000, 500));
    QPointer<FullscreenImageViewer> watched(shown);
    QTest::keyClick(shown, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return watched.isNull(); }));
}

TEST_F(BubbleMediaTest, ARightClickOnAPictureOffersToCopyOrSaveIt) {
    served["https://img.example/cat.png"] = pngBytes({40, 30}, Qt::yellow);
    list->setRows(rowsOf({mediaMessage("m1", "[Image]", "https://img.example/cat.png")}));
    const std::optional<QRect> content = list->contentRect("m1");
    ASSERT_TRUE(content);
    const ChatListRow& row = list->rows().first();
    MessageBubble bubble(row.message, BubbleRowRenderer::contextOf(row));
    bubble.layout(content->width());
    // Set by the first point that lies on the picture; both loops watch it and stop there.
    std::optional<QPoint> at;
    for (int y = 0; y < 400 && !at; y += 4)
        for (int x = 0; x < content->width() && !at; x += 4)
            if (bubble.hitTest(QPointF(x, y)).kind == BubbleHit::Kind::image)
                at = content->topLeft() + QPoint(x, y);
    ASSERT_TRUE(at);
    QStringList offered;
    // The menu runs its own loop: look at it once it shows, then close it.
    QMetaObject::invokeMethod(
        list,
        [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    offered << action->text();
                menu->close();
            }
        },
        Qt::QueuedConnection);
    // Sending this event returns only after the menu has closed, so the call that reads and closes
    // the menu has to be queued before it.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, *at, list->mapToGlobal(*at));
    QApplication::sendEvent(list, &rightClick);
    // The whole list is compared, so a further entry or another order fails too.
    EXPECT_EQ(offered, QStringList({l10n::tr("copy_image"), l10n::tr("download_image")}));
}

TEST_F(BubbleMediaTest, PictureBytesAreSavedUnderTheirNameWithoutAnyFetch) {
    QTemporaryDir folder;
    QString suggested;
    // Takes the place of the save dialog: it notes the suggested name and answers with a path in
    // the temporary folder. The two names differ, so the suggestion and the place of saving are
    // checked apart.
    setSaveLocationPicker([&](const QString&, const QString& name) -> std::optional<QString> {
        suggested = name;
        return folder.filePath("saved.png");
    });
    const QByteArray bytes = pngBytes({10, 10}, Qt::red);
    // The viewer gets the bytes themselves and no address, and nothing was put in the table of
    // served pictures, so a fetch would have nothing to bring.
    FullscreenImageViewer* shown = openFullscreenImageBytes(list, bytes, "holiday.png");
    shown->download();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(folder.filePath("saved.png")); }));
    EXPECT_EQ(suggested, "holiday.png");
    QFile saved(folder.filePath("saved.png"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file must equal the given bytes exactly; decoding the picture and encoding it again
    // could change them.
    EXPECT_EQ(saved.readAll(), bytes);
    shown->close();
}

TEST_F(BubbleMediaTest, AVideoOpensInTheFullScreenPlayerWhichPlaysOnceReady) {
    list->setRows(rowsOf({mediaMessage("m1", "[Video]", "https://media.example/clip.mp4?sig=secret")}));
    // The capture has to start before the click, since the viewer logs the address while it opens.
    DebugPrintCapture log;
    ASSERT_TRUE(clickOn("m1", BubbleHit::Kind::video));
    EXPECT_TRUE(log.contains("[VideoViewer] Loading video: https://media.example/clip.mp4"));
    EXPECT_FALSE(log.contains("secret")) << "a signed address's token stays out of the log";
    auto* shown = viewer<FullscreenVideoViewer>();
    ASSERT_TRUE(shown && video);
    // The player still needs the full address with its query, although the log shows it without.
    EXPECT_EQ(video->source, QUrl("https://media.example/clip.mp4?sig=secret"));

    QTest::keyClick(shown, Qt::Key_Space);
    EXPECT_FALSE(video->playing) << "Space does nothing before the video is ready";
    // The test gives the signal a real player would send after loading. Everything up to the pause
    // below follows from it without further input.
    emit video->ready();
    EXPECT_TRUE(shown->isInitialised());
    EXPECT_TRUE(video->playing) << "it plays by itself";
    EXPECT_EQ(video->volume, 1.0);
    // The progress updates run only while the video plays, so they must have stopped after the
    // pause.
    EXPECT_TRUE(shown->isProgressRunning());
    QTest::keyClick(shown, Qt::Key_Space);
    EXPECT_FALSE(video->playing);
    EXPECT_FALSE(shown->isProgressRunning());

    shown->setVolume(0);
    EXPECT_EQ(video->volume, 0);
    shown->seekTo(0.5);
    // Half of the scripted 65000 ms.
    EXPECT_EQ(video->position, 32500);
    QPointer<FullscreenVideoViewer> watched(shown);
    QTest::keyClick(shown, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return watched.isNull(); }));
}

TEST_F(BubbleMediaTest, AVideoThatCannotPlayShowsWhyAndNamesAPrivateSourceOnlyByItsName) {
    // One way of failing: whether the source is private, what the player reports, and the two
    // lines the viewer must then show.
    struct Case {
        bool isPrivate;
        QString error;
        QString text;
        QString detail;
    };
    // An empty error falls back to the general sentence, and a given one is shown as it is. For a
    // private source the second line holds only the file's name, so the address never reaches the
    // screen.
    const QList<Case> cases = {
        {false, "", "Cannot play video", "https://media.example/broken.mp4"},
        {false, "codec missing", "codec missing", "https://media.example/broken.mp4"},
        {true, "", "Cannot play video", "secret.mp4"},
    };
    for (const Case& test : cases) {
        // Opened directly, without a row to click. Each opening makes a new scripted player, so
        // the pointer used next belongs to this viewer.
        FullscreenVideoViewer* shown = openFullscreenVideo(list, "https://media.example/broken.mp4",
                                                           test.isPrivate, false, QString("secret.mp4"));
        emit video->failed(test.error);
        EXPECT_TRUE(shown->hasError());
        EXPECT_EQ(shown->errorText(), test.text);
        EXPECT_EQ(shown->errorDetail(), test.detail);
        // Space must not start a player that has already failed.
        QTest::keyClick(shown, Qt::Key_Space);
        EXPECT_FALSE(video->playing);
        shown->close();
    }
}

TEST_F(BubbleMediaTest, TheAudioCardPlaysPausesAndStartsAgainAfterTheEnd) {
    const QString song = "https://files.example/song.ogg";
    list->setRows(rowsOf({mediaMessage("m1", "[Audio]", song)}));
    ASSERT_TRUE(clickOn("m1", BubbleHit::Kind::audio));
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0]->source, QUrl(song));
    EXPECT_TRUE(AudioPlayback::instance().state(song).playing);

    // Paused 50 ms before the end of a three-minute clip: play starts it from the beginning.
    emit audio[0]->durationChanged(180000);
    // 180000 - 179950 = 50 ms are left, close enough to the end for the next play to count as a
    // new start.
    emit audio[0]->positionChanged(179950);
    // The card toggles: this click pauses the running clip, and the one after it plays again.
    ASSERT_TRUE(clickOn("m1", BubbleHit::Kind::audio));
    EXPECT_FALSE(AudioPlayback::instance().state(song).playing);
    ASSERT_TRUE(clickOn("m1", BubbleHit::Kind::audio));
    // The jump to 0 must reach the player itself, not only the position shown on the card.
    EXPECT_EQ(audio[0]->seeks.last(), 0);
    EXPECT_EQ(AudioPlayback::instance().state(song).positionMs, 0);
    EXPECT_TRUE(AudioPlayback::instance().state(song).playing);

    // At the end the player goes; the next play makes a new one.
    emit audio[0]->finished();
    // The state outlives its player, so the card can show that the clip has ended. From here on
    // the first entry of the list must not be used.
    EXPECT_TRUE(AudioPlayback::instance().state(song).completed);
    EXPECT_FALSE(AudioPlayback::instance().state(song).hasPlayer);
    ASSERT_TRUE(clickOn("m1", BubbleHit::Kind::audio));
    // A second entry proves that a new player was made for the replay.
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(AudioPlayback::instance().state(song).positionMs, 0);

    // A failing player shows the error and ignores taps until the source changes.
    emit audio[1]->failed("no decoder");
    EXPECT_TRUE(AudioPlayback::instance().state(song).error);
    ASSERT_TRUE(clickOn("m1", BubbleHit::Kind::audio));
    // The click does land on the card, but no third player appears.
    EXPECT_EQ(audio.size(), 2);
}

TEST_F(BubbleMediaTest, AFileCardDownloadsItsFileAndSaysWhenThatFailed) {
    // The address points at a port of this machine where nothing is expected to answer, so the
    // download fails quickly and needs no network.
    list->setRows(rowsOf({mediaMessage("m1", "[File]", "http://127.0.0.1:1/report.final.pdf")}));
    const std::optional<QRect> content = list->contentRect("m1");
    ASSERT_TRUE(content);
    // No real dialog may open in a test. This one answers that no place was chosen, and the
    // message must still speak of the failed download.
    setSaveLocationPicker(
        [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; });
    ASSERT_TRUE(clickOn("m1", BubbleHit::Kind::file));
    ASSERT_TRUE(waitUntil([&] { return notices.isShowing(); }));
    EXPECT_EQ(notices.text(), l10n::tr("download_failed"));
}

// A file stored sealed that came without its key holds ciphertext: whatever it claims to be,
// it is the lock box, with nothing to open, play or save.
TEST_F(BubbleMediaTest, ASealedFileWithoutItsKeyIsALockedBoxThatOffersNothing) {
    // The bracketed content claims each kind of media in turn; none of the claims may win over the
    // missing key.
    for (const QString content : {"[File]", "[Audio]", "[Video]", "[Image]"}) {
        ChatMessage message = mediaMessage("m1", content, "https://files.example/dm/1700000000.enc");
        // The storage key is set but no sealed attachment record goes with it. That combination is
        // what makes the box a locked one.
        message.attachmentKey = QStringLiteral("dm/1700000000.enc");
        MessageBubble bubble(message, BubbleRowRenderer::contextOf(rowsOf({message}).first()));
        const int height = int(bubble.layout(900));
        QList<BubbleHit::Kind> offered;
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < 900; x += 2) {
                const BubbleHit::Kind kind = bubble.hitTest(QPointF(x, y)).kind;
                // Only the four kinds that open, play or save something count here. Other hits,
                // such as the author's name, are allowed.
                if ((kind == BubbleHit::Kind::file || kind == BubbleHit::Kind::audio ||
                     kind == BubbleHit::Kind::video || kind == BubbleHit::Kind::image) &&
                    !offered.contains(kind))
                    offered.append(kind);
            }
        EXPECT_TRUE(offered.isEmpty()) << content.toStdString() << " offers " << offered.size() << " actions";
    }
}

TEST_F(BubbleMediaTest, PicturesOfSealedMediaCardsAndTheLockedBox) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    // Kept to be put back at the end, because this fixture's SetUp doesn't choose a palette and
    // later tests would inherit the last one.
    const ThemePalette original = AppColors::palette();
    // A sealed file that did come with its record, so its card can show the name, type and size.
    // The second message passes no name and a size of 0, to show a card with little to tell.
    const auto sealed = [](const QString& id, const QString& content, const QString& name,
                           const QString& mime, qint64 size) {
        ChatMessage message = mediaMessage(id, content, "https://files.example/dm/" + id + ".enc");
        AttachmentRef ref;
        ref.k = "dm/" + id + ".enc";
        ref.n = name;
        ref.m = mime;
        ref.s = size;
        ref.fk = QStringLiteral("a2V5");
        message.sealedAttachment = ref;
        return message;
    };
    ChatMessage locked = mediaMessage("m3", "[File]", "https://files.example/dm/m3.enc");
    locked.attachmentKey = QStringLiteral("dm/m3.enc");
    for (const bool light : {false, true})
        for (const int width : {900, 1280}) {
            // The palette must be set first, since the application's theme is then built from it.
            AppColors::setPalette(paletteFor(AppThemeType::black, light));
            applyAppTheme(buildAppTheme(AppColors::palette()));
            window.resize(width, 700);
            list->resize(width, 700);
            list->setRows(rowsOf({sealed("m1", "[Audio]", "harbour bells.ogg", "audio/ogg", 2'048'000),
                                  sealed("m2", "[Video]", "", "video/mp4", 0), locked}));
            QTest::qWait(100);
            EXPECT_TRUE(window.grab().save(QStringLiteral("%1/sealed_media_%2_%3.png")
                                               .arg(folder, light ? "light" : "dark")
                                               .arg(width)));
        }
    AppColors::setPalette(original);
    applyAppTheme(buildAppTheme(AppColors::palette()));
}

TEST(MediaDurationTest, MinutesAndSecondsBelowAnHourThenHours) {
    // Times are cut to whole seconds, not rounded: 3599999 ms is still "59:59". From one hour on,
    // the hours come first without a leading zero, so 3725000 ms, or 3600 + 120 + 5 seconds, reads
    // "1:02:05".
    const QList<std::pair<qint64, QString>> cases = {
        {0, "00:00"}, {65000, "01:05"}, {75000, "01:15"}, {3599999, "59:59"}, {3725000, "1:02:05"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(formatMediaDuration(ms), text) << ms;
}

// Pictures of the media rows, the viewers, the composer's chips and the window drop overlay, dark
// and light, for looking at them: set BELMIQ_SHOTS_DIR.
TEST_F(BubbleMediaTest, PicturesOfTheMediaViews) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const ThemePalette original = AppColors::palette();
    QImage photo(800, 500, QImage::Format_RGB32);
    {
        // The painter lives in its own block so that it has finished with the picture before the
        // picture is encoded.
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 0, 500);
        sky.setColorAt(0, QColor(40, 110, 190));
        sky.setColorAt(1, QColor(250, 190, 120));
        painter.fillRect(photo.rect(), sky);
        painter.setBrush(QColor(30, 60, 40));
        painter.drawEllipse(QRect(-200, 330, 1200, 400));
    }
    QByteArray photoBytes;
    QBuffer buffer(&photoBytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    served["https://img.example/view.png"] = photoBytes;
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::black, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        const QString theme = light ? "light" : "dark";
        window.resize(1280, 800);
        list->resize(1280, 800);
        list->setRows(rowsOf({mediaMessage("m1", "[Image]", "https://img.example/view.png"),
                              mediaMessage("m2", "[Audio]", "https://files.example/song.ogg"),
                              mediaMessage("m3", "[File]", "https://files.example/report.final.pdf"),
                              mediaMessage("m4", "[Video]", "https://files.example/clip.mp4")}));
        window.grab(); // the first paint asks for the pictures
        // Gives the fetched picture time to arrive and the rows time to settle at their new
        // heights.
        QTest::qWait(300);
        EXPECT_TRUE(window.grab().save(folder + "/media_rows_" + theme + ".png"));

        // Two welcomes: Bob's name on the picture with two tippers and a reaction, and Cy's text.
        ChatMessage onPicture =
            mediaMessage("w1", "Welcome to the server, Bob!", "https://img.example/view.png");
        onPicture.isSystem = true;
        onPicture.welcomeUserId = QStringLiteral("u-bob");
        onPicture.welcomeOverlayJson =
            Json{{"x", 0.3},      {"y", 0.35},       {"size", 0.09}, {"width", 0.5},
                 {"height", 0.3}, {"align", "left"}, {"name", "Bob"}};
        // Has no attachment, so this welcome is drawn from its text alone.
        ChatMessage plainText("w2", "c1", "u-cy", "Welcome to the server, Cy!", "2025-03-10T09:05:00Z");
        plainText.isSystem = true;
        plainText.welcomeUserId = QStringLiteral("u-cy");
        ChatRowInputs welcomes;
        welcomes.messages = {onPicture, plainText};
        welcomes.currentUserId = QStringLiteral("u-ada");
        welcomes.timeLabel = [](const QString& createdAt) { return createdAt.mid(11, 5); };
        // Tips and reactions are both keyed by message id, so they belong to the first welcome
        // only. One tipper has an avatar value and the other has none.
        welcomes.tips.insert("w1",
                             {Tipper{"u-ada", QStringLiteral("beanie")}, Tipper{"u-dee", std::nullopt}});
        welcomes.reactions.insert(
            "w1", Json::array({{{"emoji", "👋"}, {"count", 2}, {"user_ids", {"u-ada", "u-dee"}}}}));
        welcomes.personOf = [](const QString& userId) {
            // Makes a name from the id: "u-bob" gives "B" from its third character and "ob" from
            // the rest, so "Bob".
            return ChatPerson{userId.mid(2, 1).toUpper() + userId.mid(3), QStringLiteral("beanie"),
                              std::nullopt};
        };
        for (const int width : {900, 1280}) {
            window.resize(width, 800);
            list->resize(width, 800);
            list->setRows(buildChatRows(welcomes));
            // The first grab makes the rows paint and so ask for their pictures; the one saved
            // after the wait shows the result.
            window.grab();
            QTest::qWait(300);
            EXPECT_TRUE(
                window.grab().save(folder + QStringLiteral("/welcome_rows_%1_%2.png").arg(theme).arg(width)));
        }

        FullscreenImageViewer* shown = openFullscreenImage(list, "https://img.example/view.png");
        QTest::qWait(100);
        EXPECT_TRUE(window.grab().save(folder + "/image_viewer_" + theme + ".png"));
        shown->close();

        FullscreenVideoViewer* player = openFullscreenVideo(list, "https://files.example/clip.mp4");
        emit video->ready();
        // Moves the progress to 23 of the scripted 65 seconds, so the picture shows a partly
        // filled bar.
        video->position = 23000;
        EXPECT_TRUE(window.grab().save(folder + "/video_viewer_" + theme + ".png"));
        player->close();

        QWidget shell;
        shell.resize(900, 600);
        auto* target = new WindowDropTarget(&shell);
        // The handler does nothing because nothing is dropped: the drag only enters the window,
        // which is enough for the overlay.
        WindowDropClaim claim([](const QList<DroppedItem>&) {}, QStringLiteral("#general"), true);
        shell.show();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile("/tmp/holiday.png")});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&shell, &enter);
        // The fixture's clock moves only when told to, so the overlay's time is advanced by hand
        // before the grab.
        clock.advance(200);
        EXPECT_TRUE(target->isOver());
        EXPECT_TRUE(shell.grab().save(folder + "/drop_overlay_" + theme + ".png"));

        QWidget settings;
        settings.resize(420, 260);
        auto* zone = new UploadDropZone(nullptr, "Drop to use as your avatar", {}, false, 12, &settings);
        zone->setGeometry(20, 20, 300, 200);
        auto* small = new UploadDropZone(nullptr, "Drop", {}, false, 8, &settings);
        small->setGeometry(340, 20, 64, 64);
        settings.show();
        // The hover state is set directly, since no pointer is really over the two zones. The
        // large and the small one show how the look adapts to its room.
        zone->setHovered(true);
        small->setHovered(true);
        EXPECT_TRUE(settings.grab().save(folder + "/upload_zone_" + theme + ".png"));

        MessageInput composer(MessageInput::Host::channel);
        composer.resize(700, 200);
        PendingAttachment uploading(photoBytes, "view.png", "image/png");
        uploading.uploading = true;
        PendingAttachment::Options audioFlags;
        audioFlags.isAudio = true;
        PendingAttachment::Options fileFlags;
        fileFlags.isFile = true;
        // Four chips in one composer: a finished picture, one still uploading, a sound and a file.
        // The last two hold a single byte, as only their names and kinds matter here.
        composer.setAttachments({PendingAttachment(photoBytes, "holiday photo.png", "image/png"), uploading,
                                 PendingAttachment("x", "song.mp3", "audio/mpeg", audioFlags),
                                 PendingAttachment("x", "notes.txt", "text/plain", fileFlags)});
        composer.show();
        QTest::qWait(150);
        EXPECT_TRUE(composer.grab().save(folder + "/composer_chips_" + theme + ".png"));
    }
    AppColors::setPalette(original);
    applyAppTheme(buildAppTheme(AppColors::palette()));
}

} // namespace

// A welcome's image carries the newcomer's name instead of the welcome text under it; an image
// that fails to load falls back to the text, for good.
TEST_F(BubbleMediaTest, AWelcomeImageCarriesTheNewcomersNameUntilItFailsToLoad) {
    served["https://img.example/welcome.png"] = pngBytes({600, 300}, Qt::darkBlue);
    const auto welcome = [](const QString& id, const QString& url) {
        ChatMessage message = mediaMessage(id, "Welcome Ada!", url);
        message.isSystem = true;
        message.welcomeUserId = QStringLiteral("u-ada");
        // The placeholder is replaced with the server's name when the rows are built, so with
        // "Hall" the name reads "Ada of Hall".
        message.welcomeOverlayJson = Json{{"x", 0.5}, {"y", 0.5}, {"size", 0.1}, {"text", "Ada of {server}"}};
        return message;
    };
    ChatRowInputs inputs;
    // The second address is served nowhere and so fails to load. Its message comes later in the
    // list, which puts it at index 0 of the built rows and the working one at index 1.
    inputs.messages = {welcome("w1", "https://img.example/welcome.png"), welcome("w2", "https://img.example/gone.png")};
    inputs.serverName = QStringLiteral("Hall");
    const NewestFirstRows rows = buildChatRows(inputs); // newest first
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[1].kind, ChatListRow::Kind::welcome);
    EXPECT_EQ(rows[1].welcomeName, QStringLiteral("Ada of Hall"));

    // Draws the welcome, waits for its picture to arrive or fail unless that already happened,
    // and says whether the name is written on the picture then.
    const auto namesImageOnceLoaded = [](WelcomeMessageBubble& welcome, bool waitForPicture) {
        // Must be listening before the paint below, which is what asks for the picture.
        QSignalSpy changes(&welcome, &WelcomeMessageBubble::changed);
        // Never filled or read: it only gives the bubble something to paint on.
        QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        welcome.paint(painter, QRectF(0, 0, 800, welcome.layout(800)), false);
        painter.end();
        // Waiting is right only for a picture that hasn't been settled yet. One already in the
        // store causes no further change, and the wait would run out.
        if (waitForPicture) {
            EXPECT_TRUE(waitUntil([&] { return changes.count() > 0; }));
        }
        // Laid out again because the first layout was made before the picture had arrived or
        // failed.
        welcome.layout(800);
        return welcome.namesImage();
    };
    WelcomeMessageBubble named(rows[1]);
    // Loads the picture through a copy of the row without a name, then measures both bubbles at
    // the same width with the picture already in the store. The difference is the room the welcome
    // text takes under the image.
    const double textHeight = [&] {
        ChatListRow plainRow = rows[1];
        plainRow.welcomeName.reset();
        WelcomeMessageBubble plain(plainRow);
        EXPECT_FALSE(namesImageOnceLoaded(plain, true)) << "no name, nothing on the picture";
        return plain.layout(800) - named.layout(800);
    }();
    // No waiting here, since the bubble without a name has already brought the same picture into
    // the shared store.
    EXPECT_TRUE(namesImageOnceLoaded(named, false));
    EXPECT_GT(textHeight, 15) << "the name stands for the text under the picture";
    WelcomeMessageBubble failed(rows[0]);
    // This address hasn't been asked for before, so there is a failure to wait for, and it is
    // reported through the same signal as an arrival.
    EXPECT_FALSE(namesImageOnceLoaded(failed, true)) << "the text is back under a broken picture";
}
