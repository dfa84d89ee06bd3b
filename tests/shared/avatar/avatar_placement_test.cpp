/*
 * Tests how a picture is placed in an avatar frame, from the arithmetic to the dialog. The early
 * tests check that legal() keeps the frame covered, that the still and animated bakes have the
 * promised size and format, and that unsuitable input is refused. The later ones drive the editor
 * through its named child widgets, either directly or through the coroutine that place() returns,
 * and compare the resulting placement or file. Small helpers make the placements, PNGs and GIFs in
 * memory.
 */
#include "shared/avatar/avatar_placement.h"
#include "shared/avatar/avatar_placement_editor.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The rotation is in radians and the offset in sides of the frame, so 0.5 moves the picture by
// half a frame.
AvatarPlacement placementOf(QPointF offset, double zoom = 1, double rotation = 0, bool flip = false) {
    AvatarPlacement placement;
    placement.offset = offset;
    placement.zoom = zoom;
    placement.rotation = rotation;
    placement.flipX = flip;
    return placement;
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An animated GIF of `count` frames of `side` px with the given delay, made by our encoder.
QByteArray gifOf(int count, int side, int delayMs) {
    QList<GifFrame> frames;
    for (int i = 0; i < count; ++i) {
        QImage frame(side, side, QImage::Format_RGBA8888);
        // Steps of 37 degrees round the colour wheel give neighbouring frames clearly different
        // hues; a hue first repeats after 360 frames.
        frame.fill(QColor::fromHsv((i * 37) % 360, 200, 230));
        frames.append({frame, delayMs});
    }
    // Dereferenced without a check, so the frames passed in must be ones the encoder accepts.
    return *encodeGif(frames);
}

TEST(AvatarPlacementTest, LegalPlacementsKeepTheFrameCovered) {
    // A square frame turned by 45 degrees inside a square picture needs cos 45 + sin 45 = 1.414
    // times the size to stay covered.
    const double diagonal = std::sqrt(2.0);
    // `offset` and `zoom` are the values expected after legal(); `placement` is what goes in.
    struct Case {
        const char* name;
        AvatarPlacement placement;
        QSize size;
        AvatarShape shape;
        QPointF offset;
        double zoom;
    };
    // At zoom 1 the short side of the picture fills the frame. A 1000 x 500 picture is then two
    // frames wide and one high, which leaves (2 - 1) / 2 = 0.5 of room to either side and none up
    // or down: 0.6 is cut to 0.5, and 0.2 downwards to 0.
    const Case cases[] = {
        {"identity in a circle stays", {}, {1000, 500}, AvatarShape::circle, {0, 0}, 1},
        {"too far right is pulled back to the edge",
         placementOf({0.6, 0}),
         {1000, 500},
         AvatarShape::circle,
         {0.5, 0},
         1},
        {"too far down has no room at all",
         placementOf({0, 0.2}),
         {1000, 500},
         AvatarShape::circle,
         {0, 0},
         1},
        {"flipping does not change what is legal",
         placementOf({0.6, 0}, 1, 0, true),
         {1000, 500},
         AvatarShape::circle,
         {0.5, 0},
         1},
        {"a zoom of 0.5 becomes the least zoom",
         placementOf({0, 0}, 0.5),
         {800, 800},
         AvatarShape::circle,
         {0, 0},
         1},
        {"a zoom of 10 becomes 6", placementOf({0, 0}, 10), {800, 800}, AvatarShape::circle, {0, 0}, 6},
        {"a square turned 45 degrees needs root 2",
         placementOf({0, 0}, 1, M_PI / 4),
         {800, 800},
         AvatarShape::square,
         {0, 0},
         diagonal},
        {"a zero-sized picture is left alone",
         placementOf({3, 3}, 0.1),
         {0, 0},
         AvatarShape::square,
         {3, 3},
         0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AvatarPlacement legal = c.placement.legal(c.size, c.shape);
        EXPECT_NEAR(legal.offset.x(), c.offset.x(), 1e-9);
        EXPECT_NEAR(legal.offset.y(), c.offset.y(), 1e-9);
        EXPECT_NEAR(legal.zoom, c.zoom, 1e-9);
        EXPECT_EQ(legal.flipX, c.placement.flipX);
    }
    // A circle looks the same at every angle, so turning never raises its least zoom.
    EXPECT_DOUBLE_EQ(placementOf({0, 0}, 1, M_PI / 4).minZoomFor(AvatarShape::circle), 1.0);
    // A tiny rotation counts as none: the plain formula would give about 1 + 1e-10, which this
    // comparison would reject.
    EXPECT_DOUBLE_EQ(placementOf({0, 0}, 1, 1e-10).minZoomFor(AvatarShape::square), 1.0);
    EXPECT_NEAR(placementOf({0, 0}, 1, M_PI / 4).minZoomFor(AvatarShape::square), diagonal, 1e-12);
    EXPECT_TRUE(AvatarPlacement().isIdentity());
    EXPECT_FALSE(placementOf({0, 0}, 1, 0, true).isIdentity());
}

TEST(AvatarPlacementTest, TheStillBakeIsA512PngWithTransparentCorners) {
    // A square picture turned by 45 degrees is a diamond: every corner of the square is bare.
    QImage picture(200, 200, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 30));
    // Zoom 1 is less than the root 2 a square frame would need, and the bake uses it as given;
    // that is what leaves the corners bare.
    const QByteArray png = bakeAvatar(picture, placementOf({0, 0}, 1, M_PI / 4));
    QImage baked;
    ASSERT_TRUE(baked.loadFromData(png, "PNG"));
    EXPECT_EQ(baked.size(), QSize(512, 512));
    for (const QPoint corner : {QPoint(0, 0), QPoint(511, 0), QPoint(0, 511), QPoint(511, 511)})
        EXPECT_EQ(qAlpha(baked.pixel(corner)), 0) << corner.x() << "," << corner.y();
    const QColor centre = baked.pixelColor(256, 256);
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_EQ(centre.red(), 200);
}

TEST(AvatarPlacementTest, TheAnimatedBakeIsALoopingGifOfAtMost240Frames) {
    QList<GifFrame> frames;
    // 300 frames exceed the cap of 240, and alternating clear with green lets the loop below check
    // both transparency and colour.
    for (int i = 0; i < 300; ++i) {
        QImage frame(40, 40, QImage::Format_RGBA8888);
        frame.fill(i % 2 ? QColor(10, 200, 90) : QColor(Qt::transparent));
        frames.append({frame, i == 0 ? 0 : 30});
    }
    const QByteArray source = *encodeGif(frames);
    const std::optional<QByteArray> baked = QCoro::waitFor(bakeAnimatedAvatar(source, AvatarPlacement()));
    ASSERT_TRUE(baked);
    EXPECT_LE(baked->size(), kAnimatedAvatarLimit);
    QBuffer buffer;
    buffer.setData(*baked);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.size(), QSize(256, 256));
    EXPECT_EQ(reader.loopCount(), -1); // forever
    int count = 0;
    QList<int> delays;
    while (true) {
        const QImage frame = reader.read();
        // A null image marks the end of the animation, so the count is of frames that really
        // decode.
        if (frame.isNull())
            break;
        // Read straight after read(), this is the delay of the frame just returned; the first two
        // cover both the 0 ms and the 30 ms input.
        if (count < 2)
            delays.append(reader.nextImageDelay());
        if (count == 0) {
            EXPECT_EQ(qAlpha(frame.pixel(128, 128)), 0); // transparency survives
        } else if (count == 1) {
            // Dividing by 16 allows for palette rounding: 200 / 16 is 12, so a green from 192 to
            // 207 passes.
            EXPECT_EQ(frame.pixelColor(128, 128).green() / 16, 200 / 16);
        }
        ++count;
    }
    EXPECT_EQ(count, 240);
    // The decoder reads a 0 ms delay as 100 ms; a real delay passes through in hundredths.
    EXPECT_EQ(delays, (QList<int>{100, 30}));
}

// Imitates a bake without encoding: it notes the side asked for, then returns as many bytes as the
// table gives for it, or nothing when the side is missing, which plays a failed bake. The table is
// copied into the coroutine, while `asked` must outlive it.
QCoro::Task<std::optional<QByteArray>> cannedBake(int side, QHash<int, qint64> sizes, QList<int>* asked) {
    asked->append(side);
    if (!sizes.contains(side))
        co_return std::nullopt;
    co_return QByteArray(sizes.value(side), 'x');
}

TEST(AvatarPlacementTest, TheSizeLadderTakesTheFirstGifWithinFourMebibytes) {
    struct Case {
        const char* name;
        QHash<int, qint64> sizes;
        std::optional<int> chosen;
        QList<int> asked;
    };
    // The limit is inclusive: 4 x 1024 x 1024 bytes pass and one byte more does not. In the last
    // row 192 has no entry, so its bake fails and 128 is never asked for.
    const Case cases[] = {
        {"256 fits", {{256, 4 * 1024 * 1024}}, 256, {256}},
        {"5 MB then 3 MB", {{256, 5'000'000}, {192, 3'000'000}}, 192, {256, 192}},
        {"too large at every size",
         {{256, 9'000'000}, {192, 7'000'000}, {128, 4 * 1024 * 1024 + 1}},
         std::nullopt,
         {256, 192, 128}},
        {"a failed bake stops the ladder", {{256, 5'000'000}}, std::nullopt, {256, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> asked;
        const QHash<int, qint64> sizes = c.sizes;
        // A plain function that passes its captures on as arguments, so the coroutine works on its
        // own copy of the table and not on the lambda's.
        std::function<QCoro::Task<std::optional<QByteArray>>(int)> bake = [sizes, &asked](int side) {
            return cannedBake(side, sizes, &asked);
        };
        const std::optional<QByteArray> chosen = QCoro::waitFor(firstFittingGif(bake));
        // The sizes within a row differ, so the length of the result tells which side was chosen.
        EXPECT_EQ(chosen ? std::optional<int>(int(chosen->size())) : std::nullopt,
                  c.chosen ? std::optional<int>(int(c.sizes.value(*c.chosen))) : std::nullopt);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(AvatarPlacementTest, DecodingRefusesWhatItCannotOrShouldNotDecode) {
    EXPECT_FALSE(decodeForPlacement("not a picture at all"));
    EXPECT_FALSE(renderGifFrames("GIF89a broken", AvatarPlacement(), 64));
    // A GIF whose screen claims 20000 x 20000 pixels is refused before any frame is decoded.
    QByteArray huge = gifOf(2, 8, 50);
    // Bytes 6 to 9 of a GIF hold the screen's width and height, low byte first: 0x20 0x4E reads as
    // 0x4E20, which is 20000.
    huge[6] = char(0x20);
    huge[7] = char(0x4E);
    huge[8] = char(0x20);
    huge[9] = char(0x4E);
    EXPECT_FALSE(renderGifFrames(huge, AvatarPlacement(), 64));
    EXPECT_FALSE(decodeForPlacement(huge));

    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(Qt::blue);
    const std::optional<DecodedPicture> still = decodeForPlacement(pngOf(large));
    ASSERT_TRUE(still);
    // The longer side is brought down to 2048 and the other follows: 3000 x 2048 / 4000 = 1536.
    EXPECT_EQ(still->frame.size(), QSize(2048, 1536));
    EXPECT_FALSE(still->animated);
    EXPECT_TRUE(decodeForPlacement(gifOf(3, 16, 50))->animated);
}

TEST(AvatarPlacementTest, UndecodableBytesAreRefusedWithoutADialog) {
    QWidget caller;
    // The bytes are a PDF header although the type says PNG, so the claimed type does not get them
    // through. Nobody would press a button in a dialog here, so a dialog would keep waitFor() from
    // returning.
    const std::optional<PlacedAvatarFile> placed = QCoro::waitFor(
        AvatarPlacementEditor::place(&caller, "%PDF-1.4", QStringLiteral("image/png"), "avatar.png", {}));
    EXPECT_FALSE(placed);
}

// place() creates its editor itself, so the test has to look for it among the top-level windows.
// Hidden ones are passed over, and null means none is showing yet.
AvatarPlacementEditor* shownEditor() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<AvatarPlacementEditor*>(widget); editor && editor->isVisible())
            return editor;
    return nullptr;
}

TEST(AvatarPlacementTest, TheEditorsControlsKeepThePlacementLegal) {
    QImage picture(600, 400, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    AvatarPlacementEditor::Options options;
    options.shape = AvatarShape::square;
    options.hatId = QStringLiteral("crown"); // a square frame shows no hat
    AvatarPlacementEditor editor(picture, options);
    editor.resize(420, 760);
    editor.show();
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        editor.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/avatar_placement_editor.png"));
    EXPECT_FALSE(editor.hasHat());
    auto* reset = editor.findChild<QPushButton*>("avatar_editor_reset");
    // Reset is available only while there is something to undo, so it starts disabled and the flip
    // enables it.
    EXPECT_FALSE(reset->isEnabled());
    editor.findChild<QPushButton*>("avatar_editor_flip")->click();
    EXPECT_TRUE(editor.placement().flipX);
    EXPECT_TRUE(reset->isEnabled());
    reset->click();
    EXPECT_TRUE(editor.placement().isIdentity());

    auto* rotation = editor.findChild<QSlider*>("avatar_editor_rotation");
    rotation->setValue(1);
    EXPECT_EQ(editor.placement().rotation, 0.0); // within 2 degrees snaps to 0
    // The slider counts in degrees and the placement in radians. Exactly 2 degrees lies outside
    // the snap range and is kept.
    rotation->setValue(-2);
    EXPECT_NEAR(editor.placement().rotation, -2 * M_PI / 180, 1e-12);
    EXPECT_GT(editor.placement().zoom, 1.0); // the square frame needs more zoom when turned
    // A right turn from 180 degrees gives 270, which is wrapped to -90.
    rotation->setValue(180);
    editor.findChild<QPushButton*>("avatar_editor_turn_right")->click();
    EXPECT_NEAR(editor.placement().rotation, -M_PI / 2, 1e-9);
    // The half turn is reported as +180 degrees and not as -180: 540 - 360 = 180.
    EXPECT_NEAR(AvatarPlacementEditor::wrapRotation(3 * M_PI), M_PI, 1e-9);

    // Dragging far to the left stops at the picture's edge.
    reset->click();
    QWidget* stage = editor.findChild<QWidget*>("avatar_editor_stage");
    const QPoint centre = stage->rect().center();
    QTest::mousePress(stage, Qt::LeftButton, {}, centre);
    // 400 px is far more than the picture can give, so the drag has to run into the limit.
    QTest::mouseMove(stage, centre + QPoint(-400, 0));
    QTest::mouseRelease(stage, Qt::LeftButton, {}, centre + QPoint(-400, 0));
    const AvatarPlacement dragged = editor.placement();
    EXPECT_LT(dragged.offset.x(), 0);
    // A legal placement passes through legal() unchanged, so equality proves that the editor had
    // already limited it.
    EXPECT_EQ(dragged, dragged.legal(picture.size(), AvatarShape::square));
    EXPECT_NEAR(dragged.offset.x(), -0.25, 1e-9); // (300 - 200) px of room at 1/400 sides per px
}

TEST(AvatarPlacementTest, SavingAnUnchangedAnimationKeepsTheFileAndAChangeBakesAGif) {
    QWidget caller;
    caller.show();
    const QByteArray gif = gifOf(4, 48, 80);
    for (const bool change : {false, true}) {
        // The call opens the dialog and suspends, so the task is held while the test works the
        // controls and awaited only after Save has been pressed.
        QCoro::Task<std::optional<PlacedAvatarFile>> placing =
            AvatarPlacementEditor::place(&caller, gif, QStringLiteral("image/gif"), "mine.gif", {});
        AvatarPlacementEditor* editor = nullptr;
        // The dialog may appear only after some turns of the event loop, hence the polling.
        ASSERT_TRUE(waitUntil([&] { return (editor = shownEditor()) != nullptr; }));
        if (change)
            editor->findChild<QPushButton*>("avatar_editor_flip")->click();
        editor->findChild<QPushButton*>("avatar_editor_save")->click();
        const std::optional<PlacedAvatarFile> placed = QCoro::waitFor(std::move(placing));
        ASSERT_TRUE(placed);
        if (!change) {
            // With nothing changed the original bytes and name come back, with no second encoding;
            // the flipped picture gets a new file with a fixed name.
            EXPECT_EQ(placed->bytes, gif);
            EXPECT_EQ(placed->fileName, "mine.gif");
        } else {
            EXPECT_EQ(placed->fileName, "avatar.gif");
            EXPECT_EQ(placed->mimeType, "image/gif");
            QImage first;
            ASSERT_TRUE(first.loadFromData(placed->bytes, "GIF"));
            EXPECT_EQ(first.size(), QSize(256, 256));
        }
    }
}

} // namespace

namespace {

// Pictures of the placement editor for looking at; set BELMIQ_SHOTS_DIR.
TEST(AvatarPlacementTest, PicturesOfThePlacementEditor) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    QImage picture(640, 420, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 640, 420);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(1, QColor(250, 180, 60));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(250, 240, 220));
    painter.drawEllipse(QPointF(320, 200), 110, 110);
    // Painting must be finished before the editor is given the image.
    painter.end();
    for (const bool round : {true, false}) {
        AvatarPlacementEditor::Options options;
        options.shape = round ? AvatarShape::circle : AvatarShape::square;
        options.hatId = QStringLiteral("wizard");
        AvatarPlacementEditor editor(picture, options);
        editor.resize(440, 820);
        editor.show();
        AvatarPlacement turned = editor.placement();
        turned.zoom = 1.4;
        turned.rotation = 0.2;
        editor.setPlacement(turned);
        // The condition is never true, so this simply lets events run for 200 ms and the editor
        // settle before it is grabbed.
        waitUntil([] { return false; }, 200);
        editor.grab().save(QDir(folder).filePath(round ? "placement_round.png" : "placement_square.png"));
    }
}

} // namespace
