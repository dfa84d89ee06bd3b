/*
 * Turns a colour palette into the Qt palette, style sheet and font that standard controls use, and
 * installs them on the application. Building only produces values: colours are derived as CSS
 * strings and substituted into one style sheet template. Installing loads the fonts and creates
 * the style when there is none yet, then sets font, palette and sheet. Two variables shared by the
 * installing, holding and releasing functions decide whether the sheet goes in at once or waits
 * for the release.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_style.h"
#include "core/theme/color_math.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>

#include <optional>
#include <utility>

namespace belmiq {

namespace {

// While true, applyAppTheme stores the sheet instead of installing it. This is a flag and not a
// counter, so nested holds end at the first release.
bool styleSheetHeld = false;
// Has no value when no theme was applied during the hold, which tells the release that there is
// nothing to install.
std::optional<QString> heldStyleSheet;

// Alpha is written as an integer from 0 to 255, which Qt style sheets accept in rgba(), where web
// CSS expects a fraction.
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The default number format drops trailing zeros, so 16.0 becomes 16px and 9.5 becomes 9.5px.
QString px(qreal value) {
    return QString::number(value) + QStringLiteral("px");
}

// $name tokens of the template filled in one pass.
QString fillTemplate(const QString& text, const QHash<QString, QString>& values) {
    // Names consist of letters only, and the longest run of them is taken. The token in
    // "$cardRadius;" therefore ends before the semicolon, and $primaryHover is not mistaken for
    // $primary.
    static const QRegularExpression token(QStringLiteral(R"(\$([A-Za-z]+))"));
    QString result;
    // Offset just past the previous token; the text from here to the next match is copied
    // unchanged.
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : token.globalMatch(text)) {
        result += QStringView(text).mid(last, match.capturedStart() - last);
        // An unknown name falls back to the whole match, so it stays in the sheet as written,
        // dollar sign included. Inserted values are not scanned again, because the matches come
        // from the original text.
        result += values.value(match.captured(1), match.captured(0));
        last = match.capturedEnd();
    }
    // The rest after the last token, or the whole template when it has none.
    result += QStringView(text).mid(last);
    return result;
}

// Chips are pills of this height: label line plus 5 px padding and a 1 px border on each side.
constexpr qreal kChipHeight = 32;

// Each $name needs an entry in the table in buildAppTheme. Among rules of equal weight the later
// one wins, so order matters: a checked chip keeps its selected fill under the pointer because
// :checked follows :hover. A focused field gains a pixel of border and gives up a pixel of
// padding, 1 + 11 = 2 + 10 vertically and 1 + 15 = 2 + 14 sideways, so its text does not shift.
const QString kStyleSheet = QStringLiteral(R"(
QDialog, QMessageBox { background-color: $card; }
QToolBar, QMenuBar { background-color: $panel; border: none; }
QFrame[card="true"] { background-color: $card; border-radius: $cardRadius; }

QPushButton {
    background-color: $primary; color: $onPrimary; border: none;
    border-radius: $buttonRadius; padding: 8px 16px; min-height: 20px;
}
QPushButton:hover { background-color: $primaryHover; }
QPushButton:pressed { background-color: $primaryPressed; }
QPushButton:disabled { background-color: $disabledFill; color: $disabledText; }
QPushButton[variant="text"], QPushButton[variant="outlined"] { background-color: transparent; color: $primary; }
QPushButton[variant="outlined"] { border: 1px solid $divider; }
QPushButton[variant="text"]:hover, QPushButton[variant="outlined"]:hover { background-color: $primaryWash; }
QPushButton[variant="text"]:disabled, QPushButton[variant="outlined"]:disabled { color: $disabledText; }
QPushButton[chip="true"] {
    background-color: $card; color: $foreground; border: 1px solid $divider;
    border-radius: $chipRadius; padding: 5px 14px; min-height: $chipInnerHeight; max-height: $chipInnerHeight;
}
QPushButton[chip="true"]:hover { background-color: $chipHover; }
QPushButton[chip="true"]:checked { background-color: $primary; color: $chipSelectedText; border-color: $primary; }

QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox {
    background-color: $card; color: $foreground; border: 1px solid $divider; border-radius: 8px;
    padding: 11px 15px; selection-background-color: $primary; selection-color: $onPrimary;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border: 2px solid $primary; padding: 10px 14px;
}
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
    color: $disabledText;
}
QComboBox::drop-down { border: none; width: 32px; }
QComboBox::down-arrow { image: url($chevron); width: 16px; height: 16px; }
QComboBox QAbstractItemView {
    background-color: $card; color: $foreground; border: 1px solid $divider;
    selection-background-color: $selected; selection-color: $foreground; padding: 4px;
}

QToolTip {
    background-color: $card; color: $muted; border: 1px solid $divider; border-radius: 8px;
    padding: 7px 10px; font-size: 9.375pt;
}

QMenu { background-color: $card; color: $foreground; border: 1px solid $divider; border-radius: 8px; padding: 4px; }
QMenu::item { padding: 6px 16px; border-radius: 6px; }
QMenu::item:selected { background-color: $selected; }
QMenu::separator { height: 1px; background: $divider; margin: 4px 8px; }

QAbstractItemView { selection-background-color: $selected; selection-color: $foreground; }

QProgressBar { background-color: $track; border: none; border-radius: 2px; max-height: 4px; }
QProgressBar::chunk { background-color: $secondary; border-radius: 2px; }

QCheckBox, QRadioButton { color: $foreground; spacing: 8px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid $indicatorBorder; border-radius: 4px; background: transparent; }
QCheckBox::indicator:checked { border-color: $primary; background-color: $primary; image: url(:/theme/check.svg); }
QCheckBox::indicator:disabled { border-color: $disabledText; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: $scrollHandle; border-radius: 4px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::handle:hover { background: $scrollHandleHover; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)");

// Foreground and muted come from the caller, so the colours drawn from the palette agree with
// those the style sheet gets.
QPalette buildPalette(const ThemePalette& p, const QColor& foreground, const QColor& muted) {
    const bool light = p.isLight();
    QPalette palette;
    palette.setColor(QPalette::Window, p.background);
    palette.setColor(QPalette::WindowText, foreground);
    palette.setColor(QPalette::Base, p.cardBackground);
    palette.setColor(QPalette::AlternateBase, p.panelBackground);
    palette.setColor(QPalette::Text, foreground);
    palette.setColor(QPalette::Button, p.cardBackground);
    palette.setColor(QPalette::ButtonText, foreground);
    palette.setColor(QPalette::BrightText, light ? QColor(0xFFB00020) : QColor(0xFFCF6679));
    palette.setColor(QPalette::Highlight, p.primary);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, p.cardBackground);
    palette.setColor(QPalette::ToolTipText, muted);
    palette.setColor(QPalette::PlaceholderText, light ? QColor(0xFF6B6E76) : QColor(0xFF8B8B96));
    palette.setColor(QPalette::Link, p.primary);
    palette.setColor(QPalette::LinkVisited, p.primaryDark);
    palette.setColor(QPalette::Light, p.dividerLight);
    palette.setColor(QPalette::Midlight, p.dividerLight);
    palette.setColor(QPalette::Mid, p.divider);
    palette.setColor(QPalette::Dark, p.divider);
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 0x40));
    // setColor without a group writes the role in all colour groups, so the disabled colours must
    // be set after the general ones or they would be overwritten.
    const QColor disabled = withAlpha(foreground, 0.38);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace

AppTheme buildAppTheme(const ThemePalette& p) {
    const bool light = p.isLight();
    // A QColor made from a plain number ignores the top byte, so the ink is opaque whatever that
    // byte holds.
    const QColor foreground = light ? QColor(0xFF1E1F22) : QColor(Qt::white);
    // 0xB3 is 179, and withAlpha multiplies by 255 again, so the dark theme's alpha comes out as
    // exactly 179.
    const QColor muted = light ? withAlpha(foreground, 0.82) : withAlpha(foreground, 0xB3 / 255.0);
    const QColor white = Qt::white;

    // Keys are the template's names without the dollar sign and must be letters only, or the token
    // pattern would not find them. Hover and pressed fills go through blendOver and are therefore
    // opaque, while washes and selections keep their alpha and let the surface below show. For the
    // chip, the height of 32 gives a radius of 16px and an inner height of 20px, as 12 pixels go
    // to padding and border.
    const QHash<QString, QString> values{
        {QStringLiteral("primary"), css(p.primary)},
        {QStringLiteral("primaryHover"), css(blendOver(withAlpha(white, 0.08), p.primary))},
        {QStringLiteral("primaryPressed"), css(blendOver(withAlpha(white, 0.14), p.primary))},
        {QStringLiteral("primaryWash"), css(withAlpha(p.primary, 0.08))},
        {QStringLiteral("onPrimary"), css(white)},
        {QStringLiteral("secondary"), css(p.secondary)},
        {QStringLiteral("panel"), css(p.panelBackground)},
        {QStringLiteral("card"), css(p.cardBackground)},
        {QStringLiteral("divider"), css(p.divider)},
        {QStringLiteral("foreground"), css(foreground)},
        {QStringLiteral("muted"), css(muted)},
        {QStringLiteral("selected"), css(withAlpha(p.secondary, light ? 0.16 : 0.12))},
        {QStringLiteral("chipHover"), css(blendOver(withAlpha(foreground, 0.06), p.cardBackground))},
        {QStringLiteral("chipSelectedText"), css(light ? white : foreground)},
        {QStringLiteral("disabledFill"), css(withAlpha(foreground, 0.12))},
        {QStringLiteral("disabledText"), css(withAlpha(foreground, 0.38))},
        {QStringLiteral("track"), css(withAlpha(p.secondary, 0.24))},
        {QStringLiteral("scrollHandle"), css(withAlpha(foreground, 0.24))},
        {QStringLiteral("scrollHandleHover"), css(withAlpha(foreground, 0.38))},
        {QStringLiteral("buttonRadius"), px(AppDecorations::buttonRadius)},
        {QStringLiteral("cardRadius"), px(AppDecorations::cardRadius)},
        // Style sheets drop radii above half the height, so the pill's radius is spelled out.
        {QStringLiteral("chipRadius"), px(kChipHeight / 2)},
        {QStringLiteral("chipInnerHeight"), px(kChipHeight - 12)},
        {QStringLiteral("indicatorBorder"), css(withAlpha(foreground, 0.54))},
        {QStringLiteral("chevron"),
         light ? QStringLiteral(":/theme/chevron_down_ink.svg") : QStringLiteral(":/theme/chevron_down_white.svg")},
    };
    // Filled in the member order of AppTheme, so reordering its fields means changing this line as
    // well.
    return {buildPalette(p, foreground, muted), fillTemplate(kStyleSheet, values), appFont(14)};
}

// Needs an existing QApplication and must run on its thread, like other widget code.
void applyAppTheme(const AppTheme& theme) {
    // QApplication owns the style and deletes it when another replaces it. The QPointer then turns
    // null, and the next call creates a new style instead of relying on a dangling pointer.
    static QPointer<AppStyle> style;
    if (!style) {
        // Done before the font is set below, so that its families can be found when widgets first
        // resolve it.
        loadAppFonts();
        style = new AppStyle;
        QApplication::setStyle(style);
    }
    QApplication::setFont(theme.font);
    QApplication::setPalette(theme.palette);
    // Assigning replaces a sheet that is already waiting, so several themes applied during one
    // hold cost a single installation.
    if (styleSheetHeld)
        heldStyleSheet = theme.styleSheet;
    else
        qApp->setStyleSheet(theme.styleSheet);
}

// The sheet already installed stays active; only later calls of applyAppTheme are affected.
void holdAppStyleSheet() {
    styleSheetHeld = true;
}

void releaseAppStyleSheet() {
    // The flag is cleared before the sheet goes in, so a theme applied by code that reacts to the
    // new sheet is installed directly and not left waiting.
    if (!std::exchange(styleSheetHeld, false))
        return;
    // Emptying the store while reading it keeps a later hold and release from installing this old
    // sheet again.
    if (std::optional<QString> sheet = std::exchange(heldStyleSheet, std::nullopt))
        qApp->setStyleSheet(*sheet);
}

} // namespace belmiq
