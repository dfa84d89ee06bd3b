/*
 * Checks the colour arithmetic, the built-in and derived palettes, and the text colours AppColors
 * works out for the palette in force. Expected values are either fixed hex numbers or contrasts
 * measured with contrastRatio against the grounds the text can stand on. The current palette is
 * shared state: tests change it through PaletteScope, and checks made outside such a scope expect
 * black. That makes the place where a scope opens or closes part of what a test says.
 */
#include "core/constants/app_colors.h"
#include "core/theme/accent_swatches.h"
#include "core/theme/color_math.h"
#include "core/theme/hsl_color.h"
#include "core/theme/markup_colors.h"
#include "core/theme/theme_palette.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace belmiq;

namespace {

double worstContrast(const QColor& c, const QList<QColor>& grounds) {
    // An empty list returns this start value, which passes any minimum, so callers must supply at
    // least one ground.
    double worst = 1e9;
    for (const QColor& ground : grounds)
        worst = std::min(worst, contrastRatio(c, ground));
    return worst;
}

// Sets a palette for one test and restores the default afterwards.
class PaletteScope {
public:
    explicit PaletteScope(const ThemePalette& palette) { AppColors::setPalette(palette); }
    // Goes back to black, not to the palette that was set before, so an inner scope would also end
    // the effect of an outer one.
    ~PaletteScope() { AppColors::setPalette(paletteFor(AppThemeType::black)); }
};

TEST(ColorMath, HslRoundTripsEveryChannelValue) {
    // Steps of 5 reach both ends, 0 and 255.
    for (int v = 0; v < 256; v += 5) {
        // Greys have no hue, and for black and white the usual saturation formula would divide by
        // zero. The third colour varies alpha, which has to survive the trip as well.
        for (const QColor& c : {QColor(v, 255 - v, v / 2), QColor(v, v, v), QColor(255, v, 0, v)})
            EXPECT_EQ(HslColor::fromColor(c).toColor().rgba(), c.rgba()) << c.name(QColor::HexArgb).toStdString();
    }
}

TEST(ColorMath, HueOfThePrimaries) {
    // Blue is the largest channel (238) and green the smallest (69), so the hue is 60 * (4 + (132
    // - 69) / 169) = 262.4.
    EXPECT_NEAR(HslColor::fromColor(0xFF8445EE).hue, 262.4, 0.05);
    EXPECT_NEAR(HslColor::fromColor(0xFF3B82F6).hue, 217.2, 0.05);
    EXPECT_NEAR(HslColor::fromColor(0xFFE91E8C).hue, 327.5, 0.05);
    EXPECT_NEAR(HslColor::fromColor(0xFFC9A66B).hue, 37.7, 0.05);
    EXPECT_EQ(HslColor::fromColor(0xFF808080).hue, 0.0);
}

TEST(ColorMath, ContrastRatioFollowsWcag) {
    // White has luminance 1 and black 0, which gives (1 + 0.05) / (0 + 0.05) = 21, the highest
    // ratio there is. The order of the arguments makes no difference.
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFF777777, 0xFF777777), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, 0xFF777777), 4.48, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(255, 255, 255, 0), Qt::black), 21.0, 1e-9); // alpha is ignored
}

TEST(ColorMath, BlendingIsSourceOver) {
    EXPECT_EQ(blendOver(QColor(255, 255, 255, 0), 0xFF102030).rgba(), 0xFF102030u);
    EXPECT_EQ(blendOver(0xFFABCDEF, 0xFF102030).rgba(), 0xFFABCDEFu);
    // Half of 255 is 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(blendOver(withAlpha(Qt::white, 0.5), Qt::black).rgba(), 0xFF808080u);
    EXPECT_EQ(withAlpha(Qt::white, 0.15).alpha(), 38);
}

TEST(ColorMath, DarkenToContrastStopsAtTheFirstReadableStep) {
    const QColor ground = 0xFFF2F3F5;
    const QColor result = darkenToContrast(0xFF8445EE, ground, 4.8);
    EXPECT_GE(contrastRatio(result, ground), 4.8);
    const HslColor hsl = HslColor::fromColor(result);
    // A shade only 0.01 lighter must miss the target, which shows that the colour was not darkened
    // further than needed.
    EXPECT_LT(contrastRatio(hsl.withLightness(hsl.lightness + 0.01).toColor(), ground), 4.8);
    // Black on white already exceeds the target, so the colour comes back unchanged.
    EXPECT_EQ(darkenToContrast(Qt::black, Qt::white, 4.5).rgba(), QColor(Qt::black).rgba());
}

TEST(ColorMath, DarkenToContrastEndsWhenTheTargetIsUnreachable) {
    // No pair of colours gets past 21, so a target of 30 must end the search near black instead of
    // letting it run on.
    const QColor result = darkenToContrast(0xFF8445EE, Qt::white, 30);
    EXPECT_LE(HslColor::fromColor(result).lightness, 0.02 + 1e-9);
}

TEST(AccentSwatches, NearestSwatch) {
    ASSERT_EQ(accentSwatches().size(), 16);
    EXPECT_EQ(nearestAccentSwatch(0xFF8445EE).rgba(), 0xFF8445EEu);
    EXPECT_EQ(nearestAccentSwatch(0xFF0ABCEA).rgba(), 0xFF0ABCEAu);
    // Not a swatch itself: it differs from 3B82F6 by 1, 2 and 6 in its channels.
    EXPECT_EQ(nearestAccentSwatch(0xFF3A80F0).rgba(), 0xFF3B82F6u);
    EXPECT_EQ(nearestAccentSwatch(0xFFC2177A).rgba(), 0xFFE91E8Cu);
}

TEST(Palettes, BuiltInValues) {
    const ThemePalette dark = paletteFor(AppThemeType::black);
    EXPECT_EQ(dark.primary.rgba(), 0xFF8445EEu);
    EXPECT_EQ(dark.deepBackground.rgba(), 0xFF000000u);
    EXPECT_FALSE(dark.isLight());
    const ThemePalette light = paletteFor(AppThemeType::pink, true);
    EXPECT_EQ(light.divider.rgba(), 0xFFD9D3D6u);
    EXPECT_EQ(light.background.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(light.cardBackground.rgba(), 0xFFFFFFFFu);
    EXPECT_TRUE(light.isLight());
    EXPECT_EQ(paletteFor(AppThemeType::gold).dividerLight.rgba(), 0xFF2A251Du);
}

// Reference values worked out independently for the accents 3BB273 and E3B505.
const QColor kPrimary = 0xFF3BB273;
const QColor kSecondary = 0xFFE3B505;

TEST(Palettes, DarkDerivationTintsTheAccent) {
    const ThemePalette p = derivePalette(kPrimary, kSecondary);
    EXPECT_EQ(p.primary, kPrimary);
    EXPECT_EQ(p.secondary, kSecondary);
    EXPECT_FALSE(p.isLight());
    // The accent has lightness 0.465; this shade has 0.365 and the light one below 0.565, a step
    // of 0.10 each way.
    EXPECT_EQ(p.primaryDark.rgba(), 0xFF2E8C5Au);
    EXPECT_EQ(p.primaryLight.rgba(), 0xFF58C88Du);
    // From here the surfaces grow lighter down to the divider, and green stays their strongest
    // channel, as in the accent.
    EXPECT_EQ(p.deepBackground.rgba(), 0xFF090E0Bu);
    EXPECT_EQ(p.background.rgba(), 0xFF111A15u);
    EXPECT_EQ(p.inputFill.rgba(), 0xFF17231Du);
    EXPECT_EQ(p.panelBackground.rgba(), 0xFF18251Eu);
    EXPECT_EQ(p.cardBackground.rgba(), 0xFF202F27u);
    EXPECT_EQ(p.dividerLight.rgba(), 0xFF283930u);
    EXPECT_EQ(p.divider.rgba(), 0xFF2F4138u);
}

TEST(Palettes, DarkDerivationClampsTheAccentShades) {
    const ThemePalette dim = derivePalette(0xFF101010, 0xFFF0F0F0);
    // 101010 has lightness 0.063, so a step of 0.10 down would fall below zero and the result
    // stops at 0.15. The step up would give 0.163 and is raised to 0.2. The tolerance covers
    // rounding to whole channel values.
    EXPECT_NEAR(HslColor::fromColor(dim.primaryDark).lightness, 0.15, 0.003);
    EXPECT_NEAR(HslColor::fromColor(dim.primaryLight).lightness, 0.2, 0.003);
    const ThemePalette pale = derivePalette(0xFFFAFAFA, 0xFF000000);
    // FAFAFA has lightness 0.98: a step down gives 0.88, while a step up would pass 1 and stops at
    // 0.92.
    EXPECT_NEAR(HslColor::fromColor(pale.primaryDark).lightness, 0.88, 0.003);
    EXPECT_NEAR(HslColor::fromColor(pale.primaryLight).lightness, 0.92, 0.003);
}

TEST(Palettes, LightDerivationDarkensTheAccentsOnItsGround) {
    const ThemePalette p = derivePalette(kPrimary, kSecondary, true);
    EXPECT_TRUE(p.isLight());
    EXPECT_EQ(p.panelBackground.rgba(), 0xFFF3F4F3u);
    EXPECT_EQ(p.background.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(p.cardBackground.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(p.primary.rgba(), 0xFF28794Eu);
    EXPECT_EQ(p.primaryDark.rgba(), 0xFF1B5335u);
    // In a light palette both shades are darker than the primary, whose lightness is 0.316: this
    // one has 0.216 and primaryLight 0.265.
    EXPECT_EQ(p.primaryLight.rgba(), 0xFF226542u);
    EXPECT_EQ(p.secondary.rgba(), 0xFF7F6503u);
    EXPECT_EQ(p.deepBackground.rgba(), 0xFFE2E6E4u);
    EXPECT_EQ(p.dividerLight.rgba(), 0xFFE2E6E4u);
    EXPECT_EQ(p.inputFill.rgba(), 0xFFEAEDECu);
    EXPECT_EQ(p.divider.rgba(), 0xFFD3D9D6u);
    // Measured on the panel, which is darker than the white background and so the harder ground
    // for dark text.
    EXPECT_GE(contrastRatio(p.primary, p.panelBackground), 4.8);
    EXPECT_GE(contrastRatio(p.primaryLight, p.panelBackground), 6.0);
}

TEST(AppColorsTest, OnSurfaceAlphaRaisesFaintAlphasOnlyInLightPalettes) {
    {
        PaletteScope light(paletteFor(AppThemeType::black, true));
        // 0.19 lies below the limit and keeps its value, 0.19 * 255 = 48, while the alphas from
        // 0.2 upwards tested here are raised, 0.9 as far as fully opaque.
        EXPECT_EQ(AppColors::onSurfaceAlpha(0.19).alpha(), 48);
        EXPECT_EQ(AppColors::onSurfaceAlpha(0.2).alpha(), 66); // 0.26
        EXPECT_EQ(AppColors::onSurfaceAlpha(0.9).alpha(), 255);
        EXPECT_EQ(AppColors::onSurfaceAlpha(0.5).rgb(), 0xFF1E1F22u);
        EXPECT_EQ(AppColors::onSurface70().alpha(), 209); // 0.82
    }
    // The scope has ended, so black is back and alphas are taken as given: 0.9 * 255 rounds to
    // 230.
    EXPECT_EQ(AppColors::onSurfaceAlpha(0.9).alpha(), 230);
    EXPECT_EQ(AppColors::onSurfaceAlpha(0.9).rgb(), 0xFFFFFFFFu);
    EXPECT_EQ(AppColors::onSurface70().alpha(), 0xB3);
}

TEST(AppColorsTest, OnFillPicksTheBetterReadingForeground) {
    {
        PaletteScope light(paletteFor(AppThemeType::black, true));
        EXPECT_EQ(AppColors::onFill(QColor(Qt::black)).rgba(), 0xFFFFFFFFu);
        EXPECT_EQ(AppColors::onFill(QColor(0xFFFFEB3B)).rgba(), 0xFF1E1F22u);
        // With no fill given, the answer is white even in a light palette.
        EXPECT_EQ(AppColors::onFill(std::nullopt).rgba(), 0xFFFFFFFFu);
    }
    // The same yellow gets white text under the dark palette, although dark text would contrast
    // more.
    EXPECT_EQ(AppColors::onFill(QColor(0xFFFFEB3B)).rgba(), 0xFFFFFFFFu);
}

TEST(AppColorsTest, TextGroundsAreTheSevenSurfaces) {
    const ThemePalette p = paletteFor(AppThemeType::blue);
    PaletteScope scope(p);
    const QList<QColor> grounds = AppColors::textGrounds();
    ASSERT_EQ(grounds.size(), 7);
    EXPECT_EQ(grounds[0], p.background);
    EXPECT_EQ(grounds[4], p.deepBackground);
    EXPECT_EQ(grounds[5], blendOver(withAlpha(p.secondary, 0.12), p.panelBackground));
    EXPECT_EQ(grounds[6], p.panelBackground); // dark hover is the panel itself
}

TEST(AppColorsTest, ReadableReachesTheTargetOnEveryGround) {
    for (bool light : {false, true}) {
        for (AppThemeType type : kAppThemeTypes) {
            // Opened inside the loop, so that the text colours and the grounds below are both
            // computed under this palette.
            PaletteScope scope(paletteFor(type, light));
            for (const QColor& text : {AppColors::textSecondary(), AppColors::textSecondaryHigh(),
                                       AppColors::textTertiary(), AppColors::statusText(0xFFFFC107)}) {
                EXPECT_GE(worstContrast(text, AppColors::textGrounds()), 4.5)
                    << appThemeTypeName(type).toStdString() << (light ? " light " : " dark ")
                    << text.name().toStdString();
            }
        }
    }
}

TEST(AppColorsTest, ReadableMovesDarkerInLightAndLighterInDarkPalettes) {
    const QColor grey = 0xFF808080;
    const double lightness = HslColor::fromColor(grey).lightness;
    {
        PaletteScope light(paletteFor(AppThemeType::black, true));
        // A grey of middle lightness can move either way, so the direction comes from the palette
        // alone.
        EXPECT_LT(HslColor::fromColor(AppColors::readable(grey, 7)).lightness, lightness);
    }
    EXPECT_GT(HslColor::fromColor(AppColors::readable(grey, 7)).lightness, lightness);
    // opaque result, even for a translucent request
    EXPECT_EQ(AppColors::readable(QColor(128, 128, 128, 40), 1).alpha(), 255);
}

TEST(AppColorsTest, ReadableGivesTheMostExtremeColourWhenTheTargetIsUnreachable) {
    EXPECT_GT(HslColor::fromColor(AppColors::readable(0xFF808080, 25)).lightness, 0.98);
    // Opened only after the first check, which needs the black palette. The target of 25 is beyond
    // the maximum of 21, so the two palettes end near white and near black.
    PaletteScope light(paletteFor(AppThemeType::black, true));
    EXPECT_LT(HslColor::fromColor(AppColors::readable(0xFF808080, 25)).lightness, 0.02);
}

TEST(AppColorsTest, AReadableResultIsNotReusedUnderAnotherPalette) {
    const QColor grey = 0xFF757575;
    const QColor underBlack = AppColors::readable(grey, 4.5);
    PaletteScope blue(paletteFor(AppThemeType::blue));
    // Same colour and same target as before, so a result remembered without regard to the palette
    // would show up here as underBlack.
    const QColor underBlue = AppColors::readable(grey, 4.5);
    EXPECT_NE(underBlack, underBlue);
    EXPECT_GE(worstContrast(underBlue, AppColors::textGrounds()), 4.5);
    EXPECT_EQ(AppColors::readable(grey, 4.5), underBlue);
}

TEST(AppColorsTest, RoleTextReadsOnItsOwnTintedGrounds) {
    for (bool light : {false, true}) {
        PaletteScope scope(paletteFor(AppThemeType::green, light));
        const QColor role = 0xFF3498DB;
        QList<QColor> grounds = AppColors::textGrounds();
        for (const QColor& surface :
             {AppColors::panelBackground(), AppColors::background(), AppColors::cardBackground()}) {
            // The tint is blended onto the surface first because contrastRatio ignores alpha. Two
            // strengths on three surfaces add six grounds to the seven.
            grounds.append(blendOver(withAlpha(role, 0.15), surface));
            grounds.append(blendOver(withAlpha(role, 0.30), surface));
        }
        EXPECT_GE(worstContrast(AppColors::roleText(role), grounds), 4.5);
        EXPECT_EQ(AppColors::roleFill(role).alpha(), 38);
        // In a dark palette the pill keeps the role's own colour, without any adjustment for
        // contrast.
        EXPECT_EQ(AppColors::pillText(role), light ? AppColors::roleText(role) : role);
    }
}

TEST(AppColorsTest, GuestBadgeTextReadsOnTheBadge) {
    PaletteScope scope(paletteFor(AppThemeType::gold, true));
    QList<QColor> grounds;
    for (const QColor& ground : AppColors::textGrounds())
        grounds.append(blendOver(AppColors::guestBadgeFill(), ground));
    EXPECT_GE(worstContrast(AppColors::guestBadgeText(), grounds), 4.5);
}

TEST(MarkupColors, FollowTheActivePalette) {
    PaletteScope scope(paletteFor(AppThemeType::green, true));
    const MarkupPalette markup = currentMarkupPalette();
    EXPECT_TRUE(markup.isLight);
    EXPECT_EQ(markup.primary, QColor(0xFF047857));
    EXPECT_EQ(markup.textSecondary, AppColors::textSecondary());
    EXPECT_EQ(markup.readableRoleText(0xFFFFEB3B), AppColors::roleText(0xFFFFEB3B));
}

} // namespace
