/*
 * Paints tags as rounded chips that wrap to the widget's width, with an optional cross on each.
 * layoutFor is the one source of geometry: painting, height and hit testing compute it afresh from
 * _tags and a width, so they agree without a cache. A click on a cross only emits removeRequested;
 * the chip stays until setTags brings a new list.
 */
#include "features/servers/widgets/tag_chips.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace belmiq {

namespace {

constexpr double kTagChipHeight = 24;
constexpr double kTagChipGap = 6;
constexpr double kTagChipPadding = 10;
constexpr double kTagChipCross = 10;

QFont tagChipFont() {
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

TagChips::TagChips(bool removable, QWidget* parent)
    : QWidget(parent)
    , _removable(removable) {
    setObjectName(QStringLiteral("server_tags"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (_removable)
        setCursor(Qt::PointingHandCursor);
}

void TagChips::setTags(const QStringList& tags) {
    _tags = tags;
    setAccessibleName(tags.join(QStringLiteral(", ")));
    // The needed height depends on the tags, so the parent layout has to ask for it again.
    updateGeometry();
    update();
}

QList<TagChips::Chip> TagChips::layoutFor(int width) const {
    const QFontMetricsF metrics(tagChipFont());
    QList<Chip> chips;
    double x = 0;
    double y = 0;
    for (const QString& tag : _tags) {
        // Text 40 px wide gives a chip of 60, or 74 with the cross and its 4 px gap.
        const double w =
            metrics.horizontalAdvance(tag) + 2 * kTagChipPadding + (_removable ? kTagChipCross + 4 : 0);
        // With a width of 200, chips of 74 start at 0 and 80; a third would end at 234, so it
        // moves to the next row at y 30. Testing x first keeps an overlong chip from leaving an
        // empty row above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kTagChipHeight + kTagChipGap;
        }
        Chip chip;
        chip.box = QRectF(x, y, w, kTagChipHeight);
        if (_removable)
            chip.cross = QRectF(chip.box.right() - kTagChipPadding - kTagChipCross,
                                y + (kTagChipHeight - kTagChipCross) / 2, kTagChipCross, kTagChipCross);
        chips << chip;
        x += w + kTagChipGap;
    }
    return chips;
}

int TagChips::heightForWidth(int width) const {
    const QList<Chip> chips = layoutFor(width);
    // The last chip is always in the lowest row: two rows end at 54, which gives 55 with a pixel
    // to spare for smooth edges.
    return chips.isEmpty() ? 0 : int(chips.last().box.bottom() + 1);
}

QSize TagChips::sizeHint() const {
    return {240, heightForWidth(240)};
}

QRectF TagChips::removeSpot(const QString& tag) const {
    const qsizetype at = _tags.indexOf(tag);
    // An unknown tag gives an empty rectangle, as do chips without a cross; of equal tags the
    // first one counts.
    return at < 0 ? QRectF() : layoutFor(width()).at(at).cross;
}

void TagChips::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(tagChipFont());
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.15);
    const QList<Chip> chips = layoutFor(width());
    for (qsizetype i = 0; i < chips.size(); ++i) {
        const Chip& chip = chips[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(chip.box, kTagChipHeight / 2, kTagChipHeight / 2);
        painter.setPen(AppColors::primary());
        painter.drawText(
            chip.box.adjusted(kTagChipPadding, 0,
                              _removable ? -(kTagChipPadding + kTagChipCross + 4) : -kTagChipPadding, 0),
            Qt::AlignLeft | Qt::AlignVCenter, _tags[i]);
        if (_removable) {
            QPen pen(AppColors::primary(), 1.6);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            // The strokes are inset by 2 px, so a cross of 6 px sits in its 10 px spot.
            const QRectF c = chip.cross.adjusted(2, 2, -2, -2);
            painter.drawLine(c.topLeft(), c.bottomRight());
            painter.drawLine(c.topRight(), c.bottomLeft());
        }
    }
}

void TagChips::mouseReleaseEvent(QMouseEvent* event) {
    if (!_removable || event->button() != Qt::LeftButton)
        return;
    const QList<Chip> chips = layoutFor(width());
    for (qsizetype i = 0; i < chips.size(); ++i)
        if (chips[i].cross.adjusted(-4, -4, 4, 4).contains(event->position())) {
            emit removeRequested(_tags[i]);
            // Stop here, because a slot may already have replaced _tags, and the remaining chips
            // would no longer match it.
            return;
        }
}

} // namespace belmiq
