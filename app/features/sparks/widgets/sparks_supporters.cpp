/*
 * Shows who supports a community and how far one person's level has come. SupportersBoard puts the
 * first three on podium steps and the others in rows, both built from SupporterAvatar, elided
 * names and level badges; LevelProgress stands alone with its text and animated bar. Each widget
 * takes its data in the constructor and has no setter, so new data needs a new widget. Afterwards
 * only arriving pictures and the bar's animation cause repaints from here.
 */
#include "features/sparks/widgets/sparks_supporters.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/sparks/widgets/sparks_icons.h"
#include "features/sparks/widgets/sparks_paint.h"
#include "features/sparks/widgets/sparks_wallet_parts.h"
#include "shared/avatar/user_avatar.h"
#include "shared/utils/clock_animation.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/sparks_level_badge.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace belmiq {

using namespace sparks_paint;

namespace {

// Cuts the name once, measured with the very font the label draws in; a label that grows later
// does not get more of the name back. The tooltip keeps the name in full.
QLabel* elidedName(const QString& name, int width, bool bold) {
    auto* label = new QLabel;
    const QFont font = weighted(13, bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    label->setText(QFontMetricsF(font).elidedText(name, Qt::ElideRight, width));
    label->setToolTip(name);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(AppColors::onSurface().name(QColor::HexArgb)));
    return label;
}

// The look of one podium place. `block` is the height of the block and `radius` that of the
// avatar's picture, both in pixels.
struct Place {
    QRgb colour;
    int block;
    double radius;
    bool trophy;
};

// Indexed by place minus 1, so second place reads kPlaces[1]. The falling heights 96, 72 and 56
// are what makes the podium's steps.
constexpr Place kPlaces[3] = {
    {0xFFE8C98A, 96, 26, true}, {0xFFC7D0DC, 72, 22, false}, {0xFFCD7F32, 56, 22, false}};

// The block under a podium step: its place number and the total.
class PodiumBlock : public QWidget {
public:
    // `place` must be 1 to 3, since it indexes kPlaces without a check.
    PodiumBlock(int place, qint64 total, QWidget* parent = nullptr)
        : QWidget(parent)
        , _place(place)
        , _total(total) {
        setFixedSize(92, kPlaces[place - 1].block);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = QColor::fromRgba(kPlaces[_place - 1].colour);
        // Only the top corners are rounded, by 10 pixels with the corner itself as the curve's
        // control point; the bottom stays square to stand flat on the podium's base line.
        QPainterPath shape;
        const QRectF box = rect();
        shape.moveTo(box.bottomLeft());
        shape.lineTo(box.left(), box.top() + 10);
        shape.quadTo(box.topLeft(), QPointF(box.left() + 10, box.top()));
        shape.lineTo(box.right() - 10, box.top());
        shape.quadTo(box.topRight(), QPointF(box.right(), box.top() + 10));
        shape.lineTo(box.bottomRight());
        shape.closeSubpath();
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, faded(colour, 0.45));
        fill.setColorAt(1, faded(colour, 0.08));
        p.fillPath(shape, fill);
        p.setFont(weighted(20, QFont::Black));
        p.setPen(AppColors::pillText(colour));
        const double numberHeight = QFontMetricsF(p.font()).height();
        p.drawText(QRectF(0, 8, width(), numberHeight), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(_place));
        const QFont totalFont = weighted(12);
        const QString total = QString::number(_total);
        // Icon (12), gap (3) and number are centred as one group. A number 25 pixels wide gives w
        // = 40, so in the 92 pixel block the icon starts at 26 and the number at 41.
        const double w = 12 + 3 + QFontMetricsF(totalFont).horizontalAdvance(total);
        const double y = 8 + numberHeight;
        paintPeopleIcon(p, PeopleIcon::sparkles, QRectF((width() - w) / 2, y + 2, 12, 12),
                        AppColors::onSurfaceAlpha(0.85));
        p.setFont(totalFont);
        p.setPen(AppColors::onSurface());
        p.drawText(QRectF((width() - w) / 2 + 15, y, w, 16), Qt::AlignLeft | Qt::AlignVCenter, total);
    }

private:
    int _place;
    qint64 _total;
};

} // namespace

SupporterAvatar::SupporterAvatar(const SparksSupporter& who, QColor ring, double radius, QWidget* parent)
    : QWidget(parent)
    , _ring(ring) {
    setObjectName(QStringLiteral("sparks_supporter_avatar"));
    _spec.name = who.name;
    _spec.radius = radius;
    _spec.avatarUrl = who.avatarUrl;
    // Dressing comes before measuring, because the reach is read from the same spec that the hat
    // and weapon are put into.
    UserAvatar::dress(_spec, who.userId, who.hatId);
    // Beyond the 3 of ring; as much on both sides, so that a centred avatar stays centred.
    const CosmeticReach reach = UserAvatar::reachOf(_spec);
    // With radius 26, a reach of 5.2 to the left and 8 to the right, `side` is 8: the circle
    // begins at x = 8, is 52 wide, and the widget is 68 wide. Top and bottom are measured each on
    // their own, so the circle need not be centred in height.
    const double side = std::ceil(std::max({reach.left, reach.right, 3.0}));
    _circle = QRectF(side, std::ceil(std::max(reach.top, 3.0)), 2 * radius, 2 * radius);
    setFixedSize(int(_circle.right() + side), int(_circle.bottom() + std::ceil(std::max(reach.bottom, 3.0))));
    repaintOnPictures(this);
}

// Paints from back to front: the cosmetics behind, the ring, the disc, the picture or letter, then
// the cosmetics over it. Changing this order would hide one layer under another. The letter's size
// follows the radius, 20.8 for a radius of 26.
void SupporterAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    UserAvatar::paintCosmeticsBehind(p, _circle, _spec);
    // The ring is a full disc 3 pixels larger than the circle on each side; the card-coloured disc
    // drawn next covers its middle and leaves the rim. That disc is also the ground the letter
    // stands on when there is no picture.
    const QRectF box = _circle.adjusted(-3, -3, 3, 3);
    QLinearGradient ring(box.topLeft(), box.topRight());
    ring.setColorAt(0, _ring);
    ring.setColorAt(1, faded(_ring, 0.4));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(box);
    p.setBrush(AppColors::cardBackground());
    p.drawEllipse(_circle);
    // The person's picture as every view of people has it: moving with their animation.
    paintSparksPicture(
        p, _circle,
        UserAvatar::pictureFor(p, _spec.avatarUrl.value_or(QString()), _circle, ImageStore::instance()),
        _spec.name, 0.8 * _spec.radius, AppColors::onSurface());
    UserAvatar::paintCosmeticsOver(p, _circle, _spec);
}

// Badge and text are worked out once here from the total and the ladder. Only the bar moves, from
// empty to target(), starting as soon as the widget is made and not when it is first shown.
LevelProgress::LevelProgress(qint64 total, QList<SparksLevel> ladder, QWidget* parent)
    : QWidget(parent)
    , _total(total)
    , _ladder(std::move(ladder))
    , _fill(new ClockAnimation(800, this)) {
    setObjectName(QStringLiteral("sparks_level_progress"));
    auto* column = new QVBoxLayout(this);
    // The bar is painted and not a child widget, so the bottom margin of 12 reserves its place: 6
    // pixels of gap under the text and 6 of bar. Changing the bar's height in paintEvent() needs a
    // change here too.
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    if (const std::optional<SparksLevel> level = sparksLevelFor(_total, _ladder)) {
        line->addWidget(new SparksLevelBadge(*level));
    } else {
        auto* none = new QLabel(l10n::tr(QStringLiteral("sparks_no_level")));
        none->setObjectName(QStringLiteral("sparks_no_level"));
        none->setFont(weighted(12));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface54().name(QColor::HexArgb)));
        line->addWidget(none);
    }
    line->addStretch(1);
    auto* next = new QLabel(nextText());
    next->setObjectName(QStringLiteral("sparks_next_level"));
    next->setFont(weighted(12));
    next->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface70().name(QColor::HexArgb)));
    line->addWidget(next);
    column->addLayout(line);
    // qOverload picks the update() without arguments, as QWidget has several.
    connect(_fill, &ClockAnimation::ticked, this, qOverload<>(&QWidget::update));
    _fill->start();
}

// With a total of 70 and the next threshold at 100, "left" is 30. Without a next level the text
// says that the top is reached.
QString LevelProgress::nextText() const {
    const std::optional<SparksLevel> next = sparksNextLevel(_total, _ladder);
    if (!next)
        return l10n::tr(QStringLiteral("sparks_max_level"));
    return l10n::trArgs(QStringLiteral("sparks_next_level"),
                        {{QStringLiteral("left"), QString::number(next->threshold - _total)},
                         {QStringLiteral("name"), next->name()}});
}

// The bar takes the colour of the level it is filling towards. At the top there is no such level
// and the reached one gives its colour; the theme colour remains for a ladder that yields neither.
QColor LevelProgress::barColor() const {
    if (const auto next = sparksNextLevel(_total, _ladder))
        return next->color;
    if (const auto level = sparksLevelFor(_total, _ladder))
        return level->color;
    return AppColors::primaryLight();
}

double LevelProgress::target() const {
    return sparksLevelProgress(_total, _ladder);
}

// The easing shapes the way there and not the end: OutCubic has covered 0.875 at half the time, so
// a target of 0.4 shows 0.35 then and 0.4 when the animation is over.
double LevelProgress::shownFraction() const {
    return target() * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(_fill->progress());
}

// The width is a fixed wish of 200, so that the length of the texts does not decide it; the height
// still comes from the layout, with the bar's margin in it.
QSize LevelProgress::sizeHint() const {
    return QSize(200, QWidget::sizeHint().height());
}

void LevelProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, height() - 6, width(), 6);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::onSurfaceAlpha(0.08));
    p.drawRoundedRect(track, 3, 3);
    const double fraction = shownFraction();
    // Nothing is filled at zero, as in the animation's first moment, so the empty track stays
    // alone.
    if (fraction <= 0)
        return;
    QRectF bar = track;
    bar.setWidth(track.width() * fraction);
    // Right to left the bar grows from the right end: at a quarter of a 200 pixel track it covers
    // 150 to 200 and not 0 to 50.
    if (layoutDirection() == Qt::RightToLeft)
        bar.moveRight(track.right());
    p.setBrush(barColor());
    p.drawRoundedRect(bar, 3, 3);
}

// The list must come in ranking order, highest first: place and rank are taken from the position,
// and nothing is sorted here or checked against the totals.
SupportersBoard::SupportersBoard(QList<SparksSupporter> supporters, QList<SparksLevel> ladder,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sparks_supporters_board"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An empty board has neither podium nor rows, and the property set at the end stays unset,
    // which podiumOrder() reads as an empty list.
    if (supporters.isEmpty())
        return;
    auto* podium = new QHBoxLayout;
    podium->setSpacing(0);
    podium->addStretch(1);
    // Places from left to right. First place stands in the middle of three, and on the right when
    // there are two.
    QList<int> order;
    if (supporters.size() == 1)
        order = {1};
    else if (supporters.size() == 2)
        order = {2, 1};
    else
        order = {2, 1, 3};
    for (int place : order) {
        const SparksSupporter& who = supporters[place - 1];
        const Place& look = kPlaces[place - 1];
        auto* step = new QWidget;
        step->setObjectName(QStringLiteral("sparks_podium_%1").arg(place));
        // 104 less the side margins of 6 leaves 92, the width of the PodiumBlock and of the elided
        // name; the three numbers belong together.
        step->setFixedWidth(104);
        auto* stack = new QVBoxLayout(step);
        stack->setContentsMargins(6, 0, 6, 0);
        stack->setSpacing(0);
        stack->addStretch(1);
        if (look.trophy)
            stack->addWidget(new SparksIconBox(SparksIcon::trophy, 22,
                                               AppColors::statusText(QColor::fromRgba(look.colour))),
                             0, Qt::AlignHCenter);
        stack->addWidget(new SupporterAvatar(who, QColor::fromRgba(look.colour), look.radius), 0,
                         Qt::AlignHCenter);
        stack->addSpacing(6);
        stack->addWidget(elidedName(who.name, 92, true), 0, Qt::AlignHCenter);
        if (const auto level = sparksLevelFor(who.total, ladder)) {
            stack->addSpacing(4);
            stack->addWidget(new SparksLevelBadge(*level, true), 0, Qt::AlignHCenter);
        }
        stack->addSpacing(6);
        stack->addWidget(new PodiumBlock(place, who.total), 0, Qt::AlignHCenter);
        // Steps differ in height, so they are aligned at the bottom to put all blocks on one base
        // line.
        podium->addWidget(step, 0, Qt::AlignBottom);
    }
    podium->addStretch(1);
    column->addLayout(podium);
    column->addSpacing(12);
    // Ranks count from 1 and the list from 0. Five supporters give rows #4 and #5 from entries 3
    // and 4; with three or fewer the loop does not run.
    for (qsizetype rank = 4; rank <= supporters.size(); ++rank) {
        const SparksSupporter& who = supporters[rank - 1];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("sparks_supporter_row_%1").arg(rank));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(0);
        auto* number = new QLabel(QStringLiteral("#%1").arg(rank));
        number->setFixedWidth(28);
        number->setFont(weighted(13, QFont::Bold));
        number->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppColors::onSurface54().name(QColor::HexArgb)));
        line->addWidget(number);
        line->addWidget(new SupporterAvatar(who, AppColors::onSurface24(), 14));
        line->addSpacing(10);
        // The name takes the row's spare width, which pushes badge and total to the far end, yet
        // its text was already cut at 220 pixels.
        line->addWidget(elidedName(who.name, 220, false), 1);
        if (const auto level = sparksLevelFor(who.total, ladder)) {
            line->addWidget(new SparksLevelBadge(*level, true));
            line->addSpacing(8);
        }
        line->addWidget(new SparksIconBox(PeopleIcon::sparkles, 13, AppColors::primaryLight()));
        line->addSpacing(3);
        auto* total = new QLabel(QString::number(who.total));
        total->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppColors::onSurface70().name(QColor::HexArgb)));
        line->addWidget(total);
        column->addWidget(row);
    }
    // The order is kept as a dynamic property, not in a field; podiumOrder() reads it back under
    // the same name.
    setProperty("podiumOrder", QVariant::fromValue(order));
}

QList<int> SupportersBoard::podiumOrder() const {
    return property("podiumOrder").value<QList<int>>();
}

// Rows are found by the start of their object name, so renaming them in the constructor would make
// this count 0.
int SupportersBoard::rowCount() const {
    return int(findChildren<QWidget*>(QRegularExpression(QStringLiteral("^sparks_supporter_row_"))).size());
}

} // namespace belmiq
