/*
 * Describes small rounded labels as plain values and draws them, and wraps rows of widgets. The
 * builder functions fill a PeoplePill with text, colours, padding and glyphs; its size() and
 * paint() share the same paddings and gaps, so a box of the measured size fits the content.
 * PillButton puts such a pill into a clickable widget and adds the hover, press and focus wash.
 * FlowRow arranges its items in lines through one place() routine, which both measures and moves
 * them. The check row and section label keep their own fonts and drawing.
 */
#include "features/people/widgets/people_chips.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/row_bands.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>

namespace belmiq {

// The accent colour is read at the time of the call and then stored in the pill as a value. A pill
// built earlier keeps its old colours until it is built again.
QColor peopleAccentTint() {
    QColor color = AppColors::primary();
    color.setAlphaF(0.14);
    return color;
}

QColor peopleAccentBorder() {
    QColor color = AppColors::primary();
    color.setAlphaF(0.4);
    return color;
}

QFont PeoplePill::font() const {
    QFont font = appFont(textSize);
    font.setWeight(weight);
    // This Qt has no font-feature switch: the theme font's digits are used as they are.
    return font;
}

// The 2 is the one pixel outline on both sides, which paint() takes off again. A countPill() whose
// text is 20 wide comes to 20 + 11 + 11 + 2 = 44.
QSizeF PeoplePill::size() const {
    const QFontMetricsF metrics(font());
    qreal width = std::ceil(metrics.horizontalAdvance(label));
    qreal content = metrics.height();
    if (leadingFacet || leadingGlyph) {
        width += leadingSize + leadingGap;
        content = std::max(content, leadingSize);
    }
    if (trailingGlyph) {
        width += trailingGap + trailingSize;
        content = std::max(content, trailingSize);
    }
    return {width + padding.left() + padding.right() + 2, content + padding.top() + padding.bottom() + 2};
}

// Fills the box from both ends: the leading icon moves x right, the trailing glyph moves right
// inwards, and the label gets what is left. The painter's state is saved and restored, so callers
// find it unchanged.
void PeoplePill::paint(QPainter& painter, const QRectF& box) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The round ends and the glyphs' curves make each of their rows several antialiased spans.
    const auto inBands = [&](const std::function<void(QPainter&)>& paint) {
        paintInRowBands(painter, box.toAlignedRect(), 8, paint);
    };
    // Half a pixel in, the one pixel outline runs along pixel centres and stays sharp on its
    // straight parts.
    const QRectF outer = box.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = outer.height() / 2;
    // A fully transparent fill, as in suggestionChip(), becomes no brush at all, which saves
    // filling an invisible shape.
    painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    QPen pen(outline, 1);
    if (dashed)
        pen.setDashPattern({4, 3});
    painter.setPen(pen);
    inBands([&](QPainter& band) { band.drawRoundedRect(outer, radius, radius); });
    QRectF inner =
        box.adjusted(padding.left() + 1, padding.top() + 1, -padding.right() - 1, -padding.bottom() - 1);
    const qreal middle = inner.center().y();
    qreal x = inner.left();
    if (leadingFacet || leadingGlyph) {
        const QRectF icon(x, middle - leadingSize / 2, leadingSize, leadingSize);
        // Without a colour of its own the leading icon follows the text. If both a facet and a
        // glyph are set, the facet is the one drawn.
        const QColor tint = leadingColor.isValid() ? leadingColor : text;
        inBands([&](QPainter& band) {
            if (leadingFacet)
                paintFacetIcon(band, *leadingFacet, icon, tint);
            else
                paintPeopleGlyph(band, *leadingGlyph, icon, tint);
        });
        x += leadingSize + leadingGap;
    }
    qreal right = inner.right();
    if (trailingGlyph) {
        inBands([&](QPainter& band) {
            paintPeopleGlyph(
                band, *trailingGlyph,
                QRectF(right - trailingSize, middle - trailingSize / 2, trailingSize, trailingSize), text);
        });
        right -= trailingSize + trailingGap;
    }
    painter.setFont(font());
    painter.setPen(text);
    // In a box narrower than the icons the width would turn negative; it stops at 0.
    const QRectF textBox(x, inner.top(), std::max<qreal>(0, right - x), inner.height());
    // The extra pixel keeps a label that just fits from being shortened over a rounding
    // difference.
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font()).elidedText(label, Qt::ElideRight, textBox.width() + 1));
    painter.restore();
}

PeoplePill answerPill(Facet facet, const QString& label, bool plain, bool showIcon) {
    PeoplePill pill;
    pill.label = label;
    pill.padding = {13, 6, 13, 6};
    pill.weight = QFont::DemiBold;
    pill.fill = plain ? AppColors::inputFill() : peopleAccentTint();
    pill.outline = plain ? AppColors::divider() : peopleAccentBorder();
    pill.text = plain ? AppColors::textSecondary() : AppColors::primaryLight();
    if (showIcon) {
        pill.leadingFacet = facet;
        pill.leadingSize = 15;
    }
    return pill;
}

// Selecting adds the tick and a heavier weight, so the chip's width changes along with its colours
// and the surrounding row may need to break elsewhere.
PeoplePill toggleChip(const QString& label, bool selected) {
    PeoplePill pill;
    pill.label = label;
    pill.padding = {16, 9, 16, 9};
    pill.textSize = 14;
    pill.weight = selected ? QFont::DemiBold : QFont::Normal;
    pill.fill = selected ? peopleAccentTint() : AppColors::inputFill();
    pill.outline = selected ? peopleAccentBorder() : AppColors::divider();
    pill.text = selected ? AppColors::primaryLight() : AppColors::textSecondary();
    if (selected) {
        pill.leadingGlyph = PeopleGlyph::check;
        pill.leadingSize = 16;
    }
    return pill;
}

PeoplePill removablePill(Facet facet, const QString& label) {
    PeoplePill pill;
    pill.label = label;
    // Less padding on the right, where the close glyph ends the pill. The glyph is only painted:
    // in a PillButton a click anywhere on the pill is the same click.
    pill.padding = {11, 5, 8, 5};
    pill.textSize = 12;
    pill.weight = QFont::DemiBold;
    pill.fill = peopleAccentTint();
    pill.outline = peopleAccentBorder();
    pill.text = AppColors::primaryLight();
    pill.leadingFacet = facet;
    pill.leadingSize = 14;
    pill.trailingGlyph = PeopleGlyph::close;
    pill.trailingSize = 14;
    return pill;
}

PeoplePill suggestionChip(const QString& label) {
    PeoplePill pill;
    pill.label = label;
    pill.padding = {13, 7, 13, 7};
    pill.fill = Qt::transparent;
    pill.outline = AppColors::divider();
    pill.dashed = true;
    pill.text = AppColors::textSecondary();
    pill.leadingGlyph = PeopleGlyph::add;
    pill.leadingColor = AppColors::textTertiary();
    pill.leadingSize = 14;
    return pill;
}

// The weight is the same in both states, so highlighting changes colours only and the pill keeps
// its width.
PeoplePill countPill(const QString& text, bool highlighted) {
    PeoplePill pill;
    pill.label = text;
    pill.padding = {11, 5, 11, 5};
    pill.textSize = 12;
    pill.weight = QFont::Bold;
    pill.tabular = true;
    pill.fill = highlighted ? peopleAccentTint() : AppColors::inputFill();
    pill.outline = highlighted ? peopleAccentBorder() : AppColors::divider();
    pill.text = highlighted ? AppColors::primaryLight() : AppColors::textTertiary();
    return pill;
}

// Repeats answerPill()'s figures without building one: the icon's 15 as the least content height,
// 6 + 6 padding and the outline's 2. Text 17 high gives 31; text 10 high gives 15 + 14 = 29. A
// change to that padding or icon size has to be made here too.
qreal answerPillHeight(qreal textScale) {
    QFont font = appFont(13 * textScale);
    font.setWeight(QFont::DemiBold);
    return std::max<qreal>(15, QFontMetricsF(font).height()) + 12 + 2;
}

// The count is placed first, from the right, because the label may only use what it leaves. In a
// row 200 wide with a count 20 wide, the right edge goes from 192 to 164 and the label gets 164 −
// 34 = 130 before it is elided.
void paintPeopleCheckRow(QPainter& painter, const QRectF& row, const QString& label, bool ticked,
                         bool hovered, const QString& count) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (ticked || hovered) {
        painter.setPen(Qt::NoPen);
        // A ticked row keeps its tint under the mouse; the hover wash is for unticked rows.
        painter.setBrush(ticked ? peopleAccentTint() : AppColors::onSurfaceAlpha(0.05));
        painter.drawRoundedRect(row, 4, 4);
    }
    paintPeopleGlyph(painter, ticked ? PeopleGlyph::checkBoxOn : PeopleGlyph::checkBoxOff,
                     QRectF(row.left() + 6, row.center().y() - 9, 18, 18),
                     ticked ? AppColors::primary() : AppColors::textTertiary());
    qreal right = row.right() - 8;
    if (!count.isEmpty()) {
        const QFont small = appFont(11);
        const qreal width = QFontMetricsF(small).horizontalAdvance(count);
        painter.setFont(small);
        painter.setPen(AppColors::textTertiary());
        painter.drawText(QRectF(right - width, row.top(), width + 1, row.height()), Qt::AlignVCenter, count);
        right -= width + 8;
    }
    const QFont font = appFont(13);
    painter.setFont(font);
    painter.setPen(ticked ? AppColors::onSurface() : AppColors::textSecondary());
    // The box ends at 6 + 18 = 24, so starting at 34 leaves a gap of 10.
    const QRectF text(row.left() + 34, row.top(), std::max<qreal>(0, right - row.left() - 34), row.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(label, Qt::ElideRight, text.width()));
    painter.restore();
}

QFont sectionLabelFont() {
    QFont font = appFont(11);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

// Capitals are made once, here; text set later through QLabel is shown as it is given.
SectionLabel::SectionLabel(const QString& text, QWidget* parent)
    : QLabel(text.toUpper(), parent) {
    setFont(sectionLabelFont());
    followTextColour(this, &AppColors::textTertiary);
}

PillButton::PillButton(PeoplePill pill, QWidget* parent)
    : QAbstractButton(parent)
    , _pill(std::move(pill)) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by keyboard only, so the focus wash does not stay behind after a mouse click.
    setFocusPolicy(Qt::TabFocus);
    // The label is painted rather than held by the button's own text, so assistive tools need it
    // set by name; setPill() has to renew it as well.
    setAccessibleName(_pill.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setPill(PeoplePill pill) {
    _pill = std::move(pill);
    setAccessibleName(_pill.label);
    // The size policy is fixed, so a pill of another width needs the hint to be asked for again,
    // not just a repaint.
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const {
    // toSize() rounds to the nearest whole number and can lose a fraction: 44.4 becomes 44, and
    // the added pixel makes it 45.
    return _pill.size().toSize() + QSize(1, 0);
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    _pill.paint(painter, rect());
    if (_hovered || isDown() || hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Being pressed wins over hover and focus, which share the weaker wash. It is drawn over
        // the finished pill, with the same outline.
        painter.setBrush(AppColors::onSurfaceAlpha(isDown() ? 0.1 : 0.05));
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
}

void PillButton::enterEvent(QEnterEvent*) {
    // This flag is the class's own, so a change of it has to ask for the repaint.
    _hovered = true;
    update();
}

void PillButton::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

FlowRow::FlowRow(qreal spacing, qreal lineSpacing, QWidget* parent)
    : QWidget(parent)
    , _spacing(spacing)
    , _lineSpacing(lineSpacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowRow::addItem(QWidget* widget) {
    widget->setParent(this);
    // setParent() hides a widget, so it must be shown again afterwards.
    widget->show();
    _items.append(widget);
    updateGeometry();
    // Placed at once, because adding an item need not resize the row and resizeEvent() might not
    // come.
    place(width(), true);
}

void FlowRow::clear() {
    // Later: the item may be the button whose click asked for this.
    for (QWidget* item : _items) {
        // Deletion waits for the event loop; hiding makes the item vanish now, and leaving the
        // list keeps later layouts from touching it.
        item->hide();
        item->deleteLater();
    }
    _items.clear();
    updateGeometry();
}

namespace {

// What a flowing item asks for: its hint within its own minimum and maximum.
QSize flowSizeOf(const QWidget* item) {
    // The maximum is applied last and wins over the minimum; an item of fixed size gets exactly
    // that size, whatever its hint.
    return item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
}

} // namespace

// First splits the items into lines, then walks the lines to find positions, and returns the total
// height, 0 with no items. It can be const because it moves only the children, and those only with
// apply set.
int FlowRow::place(int width, bool apply) const {
    struct Line {
        QList<QWidget*> items;
        int height = 0;
    };
    QList<Line> lines;
    qreal x = 0;
    for (QWidget* item : _items) {
        if (item->isHidden() && !apply)
            continue;
        const QSize hint = flowSizeOf(item);
        // An item wider than the row is cut to the row's width; the second pass must use the same
        // sum or the positions would not match the breaks.
        const int itemWidth = std::min(hint.width(), std::max(width, 1));
        // The test for x keeps an item that starts a line from breaking again. With width 100,
        // spacing 8 and items of 60, 30 and 40: 68 + 30 = 98 fits, then 106 + 40 does not, so the
        // 40 opens a second line.
        if (lines.isEmpty() || (x > 0 && x + itemWidth > width)) {
            lines.append(Line{});
            x = 0;
        }
        lines.last().items.append(item);
        lines.last().height = std::max(
            lines.last().height, item->hasHeightForWidth() ? item->heightForWidth(itemWidth) : hint.height());
        x += itemWidth + _spacing;
    }
    qreal y = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        qreal left = 0;
        for (QWidget* item : lines[i].items) {
            const QSize hint = flowSizeOf(item);
            const int itemWidth = std::min(hint.width(), std::max(width, 1));
            const int itemHeight =
                item->hasHeightForWidth() ? item->heightForWidth(itemWidth) : hint.height();
            // Centred items share the line's middle: one 20 high in a line of 24 starts 2 lower.
            const int top = int(y) + (_centred ? (lines[i].height - itemHeight) / 2 : 0);
            if (apply)
                item->setGeometry(int(left), top, itemWidth, itemHeight);
            left += itemWidth + _spacing;
        }
        // Spacing goes between lines only, not after the last: lines of 24 and 20 with spacing 6
        // make 50.
        y += lines[i].height + (i + 1 < lines.size() ? _lineSpacing : 0);
    }
    // Rounded up, so a fractional line spacing does not cut off the last line.
    return int(std::ceil(y));
}

int FlowRow::heightForWidth(int width) const {
    return place(width, false);
}

// Asks for all items on one line. Items of 60 and 30 with spacing 8 sum to 106, and taking off the
// last gap gives 98; the height is measured at the uncut 106.
QSize FlowRow::sizeHint() const {
    int width = 0;
    for (QWidget* item : _items)
        width += flowSizeOf(item).width() + int(_spacing);
    return {std::max(0, width - int(_spacing)), heightForWidth(std::max(width, 1))};
}

// Lets a parent squeeze the row below its hint, where it wraps instead of holding the window wide.
QSize FlowRow::minimumSizeHint() const {
    return {0, 0};
}

void FlowRow::resizeEvent(QResizeEvent* event) {
    // Setting the children's geometry leaves the row's own size alone, so this does not call
    // itself again.
    place(event->size().width(), true);
}

} // namespace belmiq
