/*
 * Shows a window of standard widgets under the application's theme, grabs it as an image and
 * compares pixels with the palette; further tests cover the theme's palette roles, the holding
 * back of its style sheet, and the fonts. renderSample puts the palette into AppColors and applies
 * the theme before it builds the window, because the logo takes the current palette in its
 * constructor. The helpers then turn widget positions into image positions to read fills and label
 * colours. Palette, style sheet and font are application-wide, so the tests set up the state they
 * depend on.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_math.h"
#include "shared/branding/app_logo.h"
#include "tests/support/case_name.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRawFont>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// A card of the application's own views: gradient fill, glow and shadow.
class GlowCard : public QWidget {
public:
    explicit GlowCard(QWidget* parent) : QWidget(parent) { setFixedSize(220, 90); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the shadow, which a widget cannot paint outside its own
        // rectangle. The 220 by 90 card gets a 188 by 58 box, with more space below because the
        // dark shadow is offset downwards.
        const QRectF box = QRectF(rect()).adjusted(16, 12, -16, -20);
        // The order matters: the shadow lies under the card, the fill hides the part of it behind
        // the box, and the faint gradient goes on top of the fill.
        paintBoxShadows(painter, box, AppDecorations::cardRadius, AppDecorations::cardWithGlow(AppColors::primary()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::cardBackground());
        painter.drawRoundedRect(box, AppDecorations::cardRadius, AppDecorations::cardRadius);
        painter.setBrush(AppDecorations::cardGradient());
        painter.drawRoundedRect(box, AppDecorations::cardRadius, AppDecorations::cardRadius);
        // The pen was switched off for the rounded rectangles, and text drawn without a pen would
        // not appear.
        painter.setPen(AppColors::textSecondary());
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("Card with glow"));
    }
};

// A few standard widgets in the application's theme.
class SampleWindow : public QWidget {
public:
    SampleWindow() {
        resize(520, 430);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);

        auto* title = new QLabel(QStringLiteral("Belmiq — مرحبا بالعالم"), this);
        layout->addWidget(title);

        // Created without a parent; addLayout below hands it to the window's layout, which then
        // owns it.
        auto* buttons = new QHBoxLayout;
        filled = new QPushButton(QStringLiteral("Save"), this);
        auto* text = new QPushButton(QStringLiteral("Cancel"), this);
        // A style-sheet rule that selects on a dynamic property is matched when the widget is
        // polished, so the property is set before the window is shown. Changing it later would
        // need a repolish.
        text->setProperty("variant", "text");
        auto* outlined = new QPushButton(QStringLiteral("Details"), this);
        outlined->setProperty("variant", "outlined");
        auto* disabled = new QPushButton(QStringLiteral("Disabled"), this);
        disabled->setEnabled(false);
        for (QPushButton* button : {filled, text, outlined, disabled})
            buttons->addWidget(button);
        layout->addLayout(buttons);

        auto* chips = new QHBoxLayout;
        chip = new QPushButton(QStringLiteral("Selected chip"), this);
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setChecked(true);
        plainChip = new QPushButton(QStringLiteral("Chip"), this);
        plainChip->setProperty("chip", true);
        plainChip->setCheckable(true);
        chips->addWidget(chip);
        chips->addWidget(plainChip);
        chips->addStretch();
        layout->addLayout(chips);

        input = new QLineEdit(this);
        input->setPlaceholderText(QStringLiteral("Message #general"));
        layout->addWidget(input);
        auto* combo = new QComboBox(this);
        combo->addItems({QStringLiteral("Dark"), QStringLiteral("Light")});
        layout->addWidget(combo);

        auto* row = new QHBoxLayout;
        auto* check = new QCheckBox(QStringLiteral("Notifications"), this);
        check->setChecked(true);
        row->addWidget(check);
        auto* progress = new QProgressBar(this);
        progress->setValue(60);
        progress->setTextVisible(false);
        row->addWidget(progress);
        layout->addLayout(row);

        auto* bottom = new QHBoxLayout;
        bottom->addWidget(new GlowCard(this));
        bottom->addWidget(new AppLogo(72, AppColors::palette(), this));
        bottom->addStretch();
        layout->addLayout(bottom);
        layout->addStretch();
    }

    // These point to children of the window, which deletes them. They are kept as members so that
    // a test can find the widgets in the image.
    QPushButton* filled = nullptr;
    QPushButton* chip = nullptr;
    QPushButton* plainChip = nullptr;
    QLineEdit* input = nullptr;
};

// Hands the new window back through the reference, and the caller has to delete it. The previous
// pointer is overwritten, so call this once per fixture or delete the old window first.
QImage renderSample(const ThemePalette& palette, SampleWindow*& window) {
    AppColors::setPalette(palette);
    applyAppTheme(buildAppTheme(palette));
    window = new SampleWindow;
    window->show();
    // Lets the pending show and layout events run, so that the widgets have their final places
    // before the grab.
    QApplication::processEvents();
    return window->grab().toImage();
}

// A pixel of the widget's fill, beside its label.
QRgb fillOf(const QImage& image, QWidget* widget, QWidget* window) {
    // Seven pixels in from the left edge must be past the border and still before the text, so a
    // style with less padding there would break the callers. Widget coordinates are used as image
    // pixels, which holds at a device pixel ratio of 1.
    return image.pixel(widget->mapTo(window, QPoint(7, widget->height() / 2)));
}

// The pixels of a widget's label: those farthest from its fill colour.
QColor labelColour(const QImage& image, QWidget* widget, QWidget* window) {
    // Smoothed glyph edges are mixtures of fill and text, so the pixel farthest from the fill is
    // the purest text colour. On a fill of 8445EE a white pixel scores 123 + 186 + 17 = 326, and
    // one that is half covered about 163.
    const QRgb fill = fillOf(image, widget, window);
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QRgb farthest = fill;
    // Starting at -1 lets the first pixel win even when it equals the fill, so a widget without
    // visible text gives back its fill colour.
    int best = -1;
    // The margins of 4 and 8 pixels keep the border and the corners out of the search, where the
    // colour behind the widget could be the farthest.
    for (int y = area.top() + 4; y < area.bottom() - 4; ++y) {
        for (int x = area.left() + 8; x < area.right() - 8; ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(fill)) + std::abs(qGreen(p) - qGreen(fill)) +
                          std::abs(qBlue(p) - qBlue(fill));
            if (d > best) {
                best = d;
                farthest = p;
            }
        }
    }
    return QColor::fromRgb(farthest);
}

// Ranges from 0 for equal colours to 765 for black against white, leaving alpha out. The limit of
// 60 used below allows about 20 per channel, enough for thin strokes that never reach the full
// text colour.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class AppThemeRenderTest : public ::testing::TestWithParam<bool> {
protected:
    ~AppThemeRenderTest() override {
        // The window has no parent, so the fixture owns it. The pointer is still null if the test
        // stopped before rendering, and deleting null does nothing.
        delete window;
        AppColors::setPalette(paletteFor(AppThemeType::black));
    }

    SampleWindow* window = nullptr;
};

TEST_P(AppThemeRenderTest, StandardWidgetsTakeThePalette) {
    const bool light = GetParam();
    const ThemePalette palette = paletteFor(AppThemeType::black, light);
    const QImage image = renderSample(palette, window);

    // This point lies in the 16-pixel margin of the layout, where only the window's own background
    // shows.
    EXPECT_EQ(QColor(image.pixel(4, 4)), palette.background);
    EXPECT_EQ(QColor(fillOf(image, window->filled, window)), palette.primary);
    EXPECT_EQ(QColor(fillOf(image, window->input, window)), palette.cardBackground);
    EXPECT_EQ(QColor(fillOf(image, window->chip, window)), palette.primary);
    EXPECT_EQ(QColor(fillOf(image, window->plainChip, window)), palette.cardBackground);

    // the chip label: white while selected, and in light palettes dark otherwise
    EXPECT_LT(distance(labelColour(image, window->chip, window), Qt::white), 60);
    const QColor plainLabel = light ? QColor(0xFF1E1F22) : QColor(Qt::white);
    EXPECT_LT(distance(labelColour(image, window->plainChip, window), plainLabel), 60);
    EXPECT_LT(distance(labelColour(image, window->filled, window), Qt::white), 60);
}

INSTANTIATE_TEST_SUITE_P(DarkAndLight, AppThemeRenderTest, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "dark" : "light"); });

TEST(AppThemeTest, PaletteRolesAndTypeface) {
    const AppTheme theme = buildAppTheme(paletteFor(AppThemeType::blue, true));
    EXPECT_EQ(theme.palette.color(QPalette::Window), QColor(0xFFFFFFFF));
    EXPECT_EQ(theme.palette.color(QPalette::Highlight), QColor(0xFF2563EB));
    EXPECT_EQ(theme.palette.color(QPalette::PlaceholderText), QColor(0xFF6B6E76));
    EXPECT_EQ(buildAppTheme(paletteFor(AppThemeType::blue)).palette.color(QPalette::PlaceholderText),
              QColor(0xFF8B8B96));
    // The order counts: Qt looks for a glyph in the first family and moves on to the next when it
    // is missing.
    EXPECT_EQ(theme.font.families(), (QStringList{"Inter", "Noto Sans Arabic", "Noto Sans CJK SC"}));
}

TEST(AppThemeTest, TooltipsWakeUpAfterHalfASecond) {
    applyAppTheme(buildAppTheme(paletteFor(AppThemeType::black)));
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

// A held sheet waits for the release and the latest one goes in then; palette and font do not
// wait, and a release without a hold leaves the installed sheet alone.
TEST(AppThemeTest, AHeldStyleSheetGoesInAtTheRelease) {
    const AppTheme dark = buildAppTheme(paletteFor(AppThemeType::black));
    const AppTheme light = buildAppTheme(paletteFor(AppThemeType::blue, true));
    // If both themes had the same sheet, the checks below could not tell which one is installed.
    ASSERT_NE(dark.styleSheet, light.styleSheet);
    applyAppTheme(dark);
    ASSERT_EQ(qApp->styleSheet(), dark.styleSheet);

    holdAppStyleSheet();
    // Two themes are applied during the hold, so the release has to install the second and drop
    // the first.
    applyAppTheme(dark);
    applyAppTheme(light);
    EXPECT_EQ(qApp->styleSheet(), dark.styleSheet);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), light.palette.color(QPalette::Window));
    releaseAppStyleSheet();
    EXPECT_EQ(qApp->styleSheet(), light.styleSheet);

    releaseAppStyleSheet();
    EXPECT_EQ(qApp->styleSheet(), light.styleSheet);
    // A hold with no theme applied during it must leave the sheet as it was, and must not bring
    // back one from the earlier hold.
    holdAppStyleSheet();
    releaseAppStyleSheet();
    EXPECT_EQ(qApp->styleSheet(), light.styleSheet) << "nothing applied while held";
    applyAppTheme(dark);
    EXPECT_EQ(qApp->styleSheet(), dark.styleSheet) << "not held any more";
}

TEST(AppFonts, InterAndTheArabicFallbackAreAvailable) {
    EXPECT_TRUE(loadAppFonts());
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains("Inter"));
    EXPECT_TRUE(families.contains("Noto Sans Arabic"));
    // The family name alone would not prove that the font covers the script.
    EXPECT_TRUE(QFontDatabase::writingSystems("Noto Sans Arabic").contains(QFontDatabase::Arabic));
    // 12.5 pixels at 96 per inch are 12.5 * 72 / 96 = 9.375 points.
    EXPECT_NEAR(appFont(12.5).pointSizeF(), 9.375, 1e-9);
}

// Every script a chat shows is drawn from one of the app's own families, not from a font the
// text engine has to search the system for (nor as missing-glyph boxes where it finds none).
TEST(AppFonts, TheAppsFamiliesDrawLatinArabicHanKanaAndHangul) {
    ASSERT_TRUE(loadAppFonts());
    const QStringList families = appFontFamilies();
    for (const char32_t character : {U'a', U'\u0645', U'\u4F60', U'\u3053', U'\uC548'}) {
        const bool drawn = std::any_of(families.cbegin(), families.cend(), [&](const QString& family) {
            const QRawFont font = QRawFont::fromFont(QFont(family));
            // Qt may answer a request for a missing family with a substitute, so the name is
            // compared too; otherwise a system font that has the character would count.
            return font.familyName() == family && font.supportsCharacter(character);
        });
        EXPECT_TRUE(drawn) << "U+" << std::hex << uint(character);
    }
}

} // namespace
