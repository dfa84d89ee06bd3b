/*
 * Drives the welcome overlay editor as a user would, with mouse and key events on its child
 * widgets, and reads back the overlay, the saved result and the preview text. The fixture
 * registers an image store that answers with a generated picture, and open() waits until that
 * picture has a place in the preview, since the tests turn fractions of it into pixels. The last
 * test writes pictures of the editor and is skipped unless a folder is given.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "features/servers/widgets/welcome_overlay_editor.h"
#include "shared/widgets/cached_image.h"
#include "tests/support/png_bytes.h"
#include "tests/support/wait.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

const QString kImageUrl = QStringLiteral("https://img.example/welcome.png");

// The editor over a 400 x 300 picture, which its preview shows 420 x 315.
class WelcomeOverlayEditorTest : public ::testing::Test {
protected:
    void SetUp() override { ImageStore::setInstance(&images); }
    // The editor goes first, so it never outlives the registration of the store it was opened
    // with.
    void TearDown() override {
        editor.reset();
        ImageStore::setInstance(nullptr);
    }

    // A second call replaces the editor, as the picture test does once per theme.
    WelcomeOverlayEditor& open(const std::optional<WelcomeOverlay>& overlay) {
        editor = std::make_unique<WelcomeOverlayEditor>(kImageUrl, overlay, QStringLiteral("Nox"));
        editor->resize(520, 820);
        editor->show();
        // The picture arrives asynchronously, and the tests dereference imageBox() right after
        // this.
        EXPECT_TRUE(waitUntil([&] { return editor->imageBox().has_value(); }));
        return *editor;
    }
    QWidget* preview() { return editor->findChild<QWidget*>(QStringLiteral("welcome_overlay_preview")); }

    // Answers any address with the same 400 x 300 PNG, so no network is needed.
    ImageStore images{[](QUrl, qint64) -> QCoro::Task<QByteArray> {
        co_return belmiq::testing::pngBytes(QSize(400, 300), QColor(0xFF334455));
    }};
    std::unique_ptr<WelcomeOverlayEditor> editor;
};

TEST_F(WelcomeOverlayEditorTest, APressBesideTheBoxBringsItUnderThePointerAndTheSamePressDragsIt) {
    open(std::nullopt);
    const QRectF image = *editor->imageBox();
    EXPECT_NEAR(image.width(), 420, 0.5);
    EXPECT_NEAR(image.height(), 315, 0.5);
    // The default box spans 0.2 .. 0.8 of the width: a press at a tenth is beside it.
    const QPoint press = (image.topLeft() + QPointF(image.width() * 0.1, image.height() * 0.5)).toPoint();
    QTest::mousePress(preview(), Qt::LeftButton, {}, press);
    // The box is 0.6 wide, so centred on 0.1 it would start at -0.2; the centre is held at 0.3.
    EXPECT_NEAR(editor->overlay().x, 0.3, 1e-9) << "the centre as far left as the box stays inside";
    QTest::mouseMove(preview(), press + QPoint(0, int(image.height() * 0.2)));
    QTest::mouseRelease(preview(), Qt::LeftButton, {}, press + QPoint(0, int(image.height() * 0.2)));
    // The press put the centre at 0.5 and the drag adds 0.2. The tolerance covers rounding to
    // whole pixels.
    EXPECT_NEAR(editor->overlay().y, 0.7, 0.01) << "the same press dragged it down";
    EXPECT_NEAR(*editor->overlay().width, 0.6, 1e-9);
}

TEST_F(WelcomeOverlayEditorTest, DraggingTheLeftHandlePastTheRightEdgeStopsATenthBeforeIt) {
    open(std::nullopt);
    const QRectF image = *editor->imageBox();
    const QPointF left = image.topLeft() + QPointF(image.width() * 0.2, image.height() * 0.5);
    QTest::mousePress(preview(), Qt::LeftButton, {}, left.toPoint());
    // A full image width would take the left edge from 0.2 to 1.2. It stops at 0.7, so the box
    // spans 0.7 to 0.8 with its centre at 0.75.
    QTest::mouseMove(preview(), (left + QPointF(image.width(), 0)).toPoint());
    QTest::mouseRelease(preview(), Qt::LeftButton, {}, (left + QPointF(image.width(), 0)).toPoint());
    EXPECT_NEAR(*editor->overlay().width, 0.1, 1e-3);
    EXPECT_NEAR(editor->overlay().x, 0.75, 1e-3) << "the right edge stayed at 0.8";
}

TEST_F(WelcomeOverlayEditorTest, AnOverlayStoredWithoutAHeightComesBackWithBoth) {
    WelcomeOverlay stored;
    stored.height.reset();
    open(stored);
    const WelcomeOverlay saved = editor->result();
    // Both are optional, so the test must stop here before reading an absent one.
    ASSERT_TRUE(saved.width && saved.height);
    EXPECT_GT(*saved.height, 0.08);
}

TEST_F(WelcomeOverlayEditorTest, ThePreviewFillsThePlaceholdersWithTheSampleAndTheServer) {
    WelcomeOverlay stored;
    stored.text = QStringLiteral("Hello {username}, welcome to {server}");
    open(stored);
    EXPECT_EQ(editor->previewText(), "Hello Halina Trzebiatowska-Mirowska, welcome to Nox");
    auto* sample = editor->findChild<QLineEdit*>(QStringLiteral("welcome_overlay_sample"));
    // Emptying the field through key events shows that the preview follows typing and falls back
    // to "Username".
    sample->selectAll();
    QTest::keyClick(sample, Qt::Key_Backspace);
    EXPECT_EQ(editor->previewText(), "Hello Username, welcome to Nox");
}

// With BELMIQ_SHOTS_DIR set, pictures of the editor in both themes.
TEST_F(WelcomeOverlayEditorTest, PicturesOfTheEditor) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    // The palette is shared by the whole process, so it is copied here and put back at the end for
    // the tests that follow.
    const ThemePalette previous = AppColors::palette();
    for (const bool light : {false, true}) {
        // Set before open(), so that the editor is built under the theme being pictured.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        WelcomeOverlay stored;
        stored.text = QStringLiteral("{username} joined {server}");
        stored.color = QStringLiteral("gold");
        open(stored);
        QTest::qWait(300);
        // Saving does not create the folder; if it is absent, the expectation fails.
        EXPECT_TRUE(editor->grab().save(
            folder + QStringLiteral("/welcome_overlay_editor_%1.png").arg(light ? "light" : "dark")));
    }
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

} // namespace
