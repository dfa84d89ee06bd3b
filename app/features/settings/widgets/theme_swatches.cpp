/*
 * Paints the theme previews of the settings and lets the user pick the two custom colours. The
 * cards draw themselves from the palettes handed to them, and the miniature window is plain
 * rectangles placed relative to its box, so one routine serves both brightness modes and the split
 * system preview. Which item is selected is fixed at construction: a click is only reported, and
 * the mark moves when the owner builds the widgets again. AccentPicker fills two grids of
 * swatches, and each swatch reports a full pair made of its own colour and the other one
 * unchanged.
 */
#include "features/settings/widgets/theme_swatches.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/accent_swatches.h"
#include "core/theme/app_fonts.h"
#include "shared/branding/app_logo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// The radius stops at half the height, so a bar 4 high gets round ends with radius 2 and one 7
// high keeps the same 2. The outline is whatever pen the caller has set.
void bar(QPainter& painter, double x, double y, double width, double height, const QColor& color) {
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(x, y, width, height), std::min(2.0, height / 2),
                            std::min(2.0, height / 2));
}

// One swatch circle; the row's current colour carries the check and the strong ring.
class SwatchCircle : public QAbstractButton {
public:
    SwatchCircle(QColor color, bool current)
        : _color(color)
        , _current(current) {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        setToolTip(color.name().toUpper());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool light = AppColors::isLight();
        const QColor strong = light ? QColor(0xFF1E1F22) : QColor(Qt::white);
        const QColor faint = light ? withAlpha(QColor(0xFF1E1F22), 0.3) : withAlpha(QColor(Qt::white), 0.24);
        painter.setPen(QPen(_current ? strong : faint, _current ? 2 : 1));
        painter.setBrush(_color);
        // A stroke lies half on each side of its path, so the inset is half the pen width: with
        // the 2 wide ring the circle runs from 1 to 31 and the stroke just reaches the edges of
        // the 32 pixel widget.
        const double inset = _current ? 1 : 0.5;
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        if (_current) {
            QPen check(Qt::white, 2.2);
            check.setCapStyle(Qt::RoundCap);
            check.setJoinStyle(Qt::RoundJoin);
            painter.setPen(check);
            QPainterPath mark;
            mark.moveTo(10, 16.5);
            mark.lineTo(14, 20.5);
            mark.lineTo(22, 12);
            // The path is open, but a brush would still fill it as a triangle, and the brush set
            // for the circle is still active.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(mark);
        }
    }

private:
    QColor _color;
    bool _current;
};

} // namespace

// Goes by the brightness of the palette being previewed, not of the running app, so a light
// theme's card stays legible while the app is dark.
QColor previewInk(const ThemePalette& palette, double opacity) {
    return withAlpha(palette.isLight() ? QColor(0xFF1E1F22) : QColor(Qt::white), opacity);
}

// Expects a box of about 124 x 76, the size BrightnessModeCard passes. The rail takes 16 and the
// channel column 34, which leaves the chat 124 - 50 - 2 * 7 = 60 wide. The painter's state is
// saved and restored, so pens and brushes set here don't leak to the caller.
void paintMiniWindow(QPainter& painter, const QRectF& box, const ThemePalette& palette) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(box, palette.background);
    // The server rail.
    const QRectF rail(box.left(), box.top(), 16, box.height());
    painter.fillRect(rail, palette.deepBackground);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(i == 0 ? palette.primary : palette.cardBackground);
        // Squares of 9 every 13 pixels, so 4 stay free between them; the first one is in the
        // primary colour, like a selected server.
        painter.drawRoundedRect(QRectF(rail.left() + 3.5, rail.top() + 6 + i * 13, 9, 9), 3, 3);
    }
    // The channel column with its selected channel.
    const QRectF channels(rail.right(), box.top(), 34, box.height());
    painter.fillRect(channels, palette.panelBackground);
    const double cx = channels.left() + 5;
    const double inner = channels.width() - 10;
    bar(painter, cx, box.top() + 8, 18, 4, previewInk(palette, 0.35));
    bar(painter, cx, box.top() + 17, inner, 7, withAlpha(palette.secondary, 0.18));
    bar(painter, cx, box.top() + 29, 22, 4, previewInk(palette, 0.35));
    bar(painter, cx, box.top() + 38, 16, 4, previewInk(palette, 0.35));
    // The chat: two messages and the composer.
    const double chatLeft = channels.right() + 7;
    const double chatWidth = box.right() - 7 - chatLeft;
    const struct {
        QColor dot;
        double first;
        double second;
    } rows[] = {{palette.primary, 30, 46}, {palette.secondary, 24, 38}};
    double y = box.top() + 8;
    for (const auto& row : rows) {
        painter.setBrush(row.dot);
        painter.drawEllipse(QRectF(chatLeft, y, 10, 10));
        // The lines start 14 right of the dot and are cut to the space left. In a chat 60 wide
        // that is 46, which the longest line fills exactly.
        bar(painter, chatLeft + 14, y, std::min(row.first, chatWidth - 14), 4, previewInk(palette, 0.85));
        bar(painter, chatLeft + 14, y + 6, std::min(row.second, chatWidth - 14), 4,
            previewInk(palette, 0.45));
        y += 18;
    }
    painter.setBrush(palette.inputFill);
    painter.setPen(QPen(palette.divider, 0.5));
    // The composer is 9 high and ends 6 above the bottom edge of the box.
    painter.drawRoundedRect(QRectF(chatLeft, box.bottom() - 9 - 6, chatWidth, 9), 3, 3);
    painter.restore();
}

void paintSystemMiniWindow(QPainter& painter, const QRectF& box, const ThemePalette& light,
                           const ThemePalette& dark) {
    paintMiniWindow(painter, box, dark);
    painter.save();
    QPainterPath upperLeft;
    upperLeft.moveTo(box.topLeft());
    upperLeft.lineTo(box.topRight());
    upperLeft.lineTo(box.bottomLeft());
    upperLeft.closeSubpath();
    // Intersecting keeps the clip the caller has set; replacing it would let the light half paint
    // over the rounded corners of the card.
    painter.setClipPath(upperLeft, Qt::IntersectClip);
    paintMiniWindow(painter, box, light);
    painter.restore();
}

ThemeSwatchCard::ThemeSwatchCard(ThemePalette palette, QString label, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , _palette(std::move(palette))
    , _selected(selected) {
    setText(std::move(label));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    // The size is fixed because paintEvent places its parts by pixel offsets that suit 90 x 70.
    setFixedSize(sizeHint());
}

void ThemeSwatchCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = _selected ? 2 : 1;
    // Moved in by half the border, so that the whole stroke stays inside the widget at either
    // width.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, _palette.panelBackground);
    fill.setColorAt(1, _palette.background);
    painter.setPen(QPen(_selected ? AppColors::primary() : AppColors::onSurface24(), border));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);
    // The dot of the theme's two colours, in the top start corner.
    painter.setPen(QPen(_palette.secondary, 2));
    painter.setBrush(_palette.primary);
    // Mirrored by hand, as painting in widget coordinates doesn't follow the layout direction: at
    // a width of 90 the dot starts at 68 instead of 8.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.drawEllipse(QRectF(rtl ? width() - 8 - 14 : 8, 8, 14, 14).adjusted(1, 1, -1, -1));
    QFont font = appFont(11);
    font.setWeight(_selected ? QFont::Bold : QFont::Normal);
    // Set before the text is measured, because fontMetrics() answers for the painter's current
    // font and the bold label of a selected card is wider.
    painter.setFont(font);
    painter.setPen(previewInk(_palette, _selected ? 1.0 : 0.78));
    const QRectF label(4, height() - 22, width() - 8, 16);
    painter.drawText(label, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
    if (_selected) {
        // The mark sits 2 above the label: with a height of 70 the label starts at 48 and the mark
        // spans 30 to 46.
        const QRectF mark(width() / 2.0 - 8, label.top() - 18, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_palette.primary);
        painter.drawEllipse(mark);
        // The tick lies on the theme's primary colour, so its ink is chosen for that fill rather
        // than fixed to white.
        QPen check(AppColors::onFill(_palette.primary), 1.8);
        check.setCapStyle(Qt::RoundCap);
        painter.setPen(check);
        painter.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(mark.left() + 4.5, mark.center().y());
        tick.lineTo(mark.left() + 7, mark.center().y() + 2.5);
        tick.lineTo(mark.right() - 4, mark.top() + 5);
        painter.drawPath(tick);
    }
}

BrightnessModeCard::BrightnessModeCard(AppBrightnessMode mode, ThemePalette light, ThemePalette dark,
                                       QString label, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , _mode(mode)
    , _light(std::move(light))
    , _dark(std::move(dark))
    , _selected(selected) {
    setText(std::move(label));
    setAccessibleName(text());
    // The checked state is set from the same flag, but the painting goes by _selected, so a click
    // alone doesn't change what is drawn.
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void BrightnessModeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, 1, 130, 82);
    painter.setPen(QPen(_selected ? AppColors::primary() : AppColors::divider(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 12, 12);
    // Leaves a gap between the frame and the miniature. The radius shrinks by the same 3, from 12
    // to 9, which keeps the two curves parallel.
    const QRectF inner = box.adjusted(3, 3, -3, -3);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(inner, 9, 9);
    painter.setClipPath(clip);
    if (_mode == AppBrightnessMode::light)
        paintMiniWindow(painter, inner, _light);
    else if (_mode == AppBrightnessMode::dark)
        paintMiniWindow(painter, inner, _dark);
    else
        paintSystemMiniWindow(painter, inner, _light, _dark);
    // Drops the rounded clip; the caption below lies outside it and would not show.
    painter.restore();
    // The caption: a radio mark and the label.
    const double y = 84 + 8;
    // The caption band is 20 high and starts at 92, so the 16 high mark is centred in it with 2
    // above and below.
    const QRectF radio(0, y + 2, 16, 16);
    if (_selected) {
        painter.setPen(QPen(AppColors::primary(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(radio.adjusted(1, 1, -1, -1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::primary());
        painter.drawEllipse(radio.adjusted(4.5, 4.5, -4.5, -4.5));
    } else {
        painter.setPen(QPen(AppColors::textSecondary(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(radio.adjusted(1, 1, -1, -1));
    }
    QFont font = appFont(13);
    font.setWeight(_selected ? QFont::DemiBold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(_selected ? AppColors::onSurface() : AppColors::textSecondaryHigh());
    const QRectF label(radio.right() + 6, y, 110, 20);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
}

AccentPicker::AccentPicker(QColor primary, QColor secondary, OnChanged onChanged, QWidget* parent)
    : QWidget(parent)
    , _primary(primary)
    , _secondary(secondary)
    , _onChanged(std::move(onChanged)) {
    // The two colours are already stored when the rows are built below; swatchRow reads them to
    // find the current circle.
    setObjectName(QStringLiteral("accent_picker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    const auto caption = [](const QString& key) {
        auto* label = new QLabel(l10n::tr(key));
        label->setFont(appFont(13));
        label->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppColors::textSecondaryHigh().name(QColor::HexArgb)));
        return label;
    };
    rows->addWidget(caption(QStringLiteral("theme_accent")));
    rows->addWidget(swatchRow(true));
    rows->addSpacing(8);
    rows->addWidget(caption(QStringLiteral("theme_highlight")));
    rows->addWidget(swatchRow(false));
    row->addLayout(rows, 1);
    auto* logoColumn = new QVBoxLayout;
    logoColumn->addSpacing(22);
    auto* logo = new AppLogo(56, derivePalette(primary, secondary, false));
    logo->setObjectName(QStringLiteral("accent_logo"));
    logoColumn->addWidget(logo);
    logoColumn->addStretch(1);
    row->addLayout(logoColumn);
}

QWidget* AccentPicker::swatchRow(bool accent) {
    auto* holder = new QWidget;
    holder->setObjectName(accent ? QStringLiteral("accent_swatches") : QStringLiteral("highlight_swatches"));
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const QColor current = accent ? _primary : _secondary;
    const QList<QColor>& colors = accentSwatches();
    for (int i = 0; i < colors.size(); ++i) {
        const QColor color = colors[i];
        // Compared as 8-bit channels, since QColor's own equality also looks at the colour model
        // and finer component values. A current colour that isn't among the swatches leaves the
        // row without a mark.
        auto* circle = new SwatchCircle(color, color.rgba() == current.rgba());
        circle->setObjectName(QStringLiteral("%1_swatch_%2").arg(accent ? "accent" : "highlight").arg(i));
        // The colour is captured by value and the other half of the pair is read from the picker.
        // The picker doesn't store the new pair itself, so later clicks still combine with the
        // colours it was built with.
        connect(circle, &QAbstractButton::clicked, this, [this, accent, color] {
            if (_onChanged)
                _onChanged(accent ? color : _primary, accent ? _secondary : color);
        });
        // Eight to a row: index 7 ends the first row and index 9 lands in row 1, column 1.
        grid->addWidget(circle, i / 8, i % 8);
    }
    return holder;
}

} // namespace belmiq
