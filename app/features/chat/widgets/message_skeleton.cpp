/*
 * Paints message-shaped blanks from the widget's lower edge upwards and moves a brighter band
 * across them. A periodic timer from Clock runs between a show and a hide event and does nothing
 * but ask for repaints. paintEvent works out the band's phase from the time passed since the show,
 * so late ticks don't slow the cycle, and all shapes of one frame share that phase.
 */
#include "features/chat/widgets/message_skeleton.h"

#include "core/constants/app_colors.h"
#include "core/utils/clock.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace belmiq {

namespace {

constexpr int kSkeletonGroupPitch = 180;
constexpr int kSkeletonSide = 16;
constexpr int kSkeletonAvatar = 36;
constexpr int kSkeletonAvatarGap = 12;
constexpr int kSkeletonBarHeight = 12;
constexpr int kSkeletonBarGap = 8;
constexpr int kSkeletonMessageGap = 10;
constexpr int kSkeletonGroupGap = 22;
constexpr int kSkeletonFrameMs = 33;

// The band runs from the middle of each shape across its right edge once per cycle.
QBrush shimmerBrushFor(const QRectF& shape, qreal t) {
    // The gradient starts at left + t * width and is one width long. For a shape at 64 that is 100
    // wide, t = 0.25 runs it from 89 to 189 with the brightest point at 139; pad spread gives the
    // part left of 89 the edge colour.
    const auto xAt = [&](qreal alignment) { return shape.left() + (alignment + 1) / 2 * shape.width(); };
    QLinearGradient gradient(QPointF(xAt(2 * t - 1), 0), QPointF(xAt(2 * t + 1), 0));
    QColor edge = AppColors::primary();
    edge.setAlphaF(0.12);
    QColor middle = AppColors::primary();
    middle.setAlphaF(0.24);
    gradient.setColorAt(0, edge);
    gradient.setColorAt(0.5, middle);
    gradient.setColorAt(1, edge);
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}

void paintShimmerBar(QPainter& painter, const QRectF& bar, qreal t) {
    painter.setBrush(shimmerBrushFor(bar, t));
    painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
}

// Paints one placeholder message with its bottom at `bottom`; gives its top.
qreal paintSkeletonMessage(QPainter& painter, qreal bottom, int width, bool firstOfGroup, qreal t) {
    const qreal left = kSkeletonSide + kSkeletonAvatar + kSkeletonAvatarGap;
    // At a width of 400 this is 400 - 64 - 16 - 100 = 220, which makes the bars 154, 220 and, for
    // a group's first message, 77 wide. The floor of 40 keeps the widths positive in a very narrow
    // widget.
    const qreal inner = std::max(40.0, width - left - kSkeletonSide - width * 0.25);
    qreal y = bottom - kSkeletonBarHeight;
    paintShimmerBar(painter, QRectF(left, y, inner * 0.7, kSkeletonBarHeight), t);
    y -= kSkeletonBarGap + kSkeletonBarHeight;
    paintShimmerBar(painter, QRectF(left, y, inner, kSkeletonBarHeight), t);
    if (firstOfGroup) {
        y -= kSkeletonBarGap + kSkeletonBarHeight;
        paintShimmerBar(painter, QRectF(left, y, inner * 0.35, kSkeletonBarHeight), t);
        paintShimmerBar(painter, QRectF(left + inner * 0.35 + 10, y + 2, 44, kSkeletonBarHeight - 4), t);
        const QRectF circle(kSkeletonSide, y, kSkeletonAvatar, kSkeletonAvatar);
        painter.setBrush(shimmerBrushFor(circle, t));
        painter.drawEllipse(circle);
    }
    return y;
}

} // namespace

MessageSkeleton::MessageSkeleton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("message_skeleton"));
}

MessageSkeleton::~MessageSkeleton() {
    stop();
}

int MessageSkeleton::groupCount(int availableHeight) {
    return std::clamp(availableHeight / kSkeletonGroupPitch, 2, 20);
}

void MessageSkeleton::showEvent(QShowEvent* event) {
    // A second show event with no hide in between keeps the running timer and its phase; after a
    // hide the cycle begins again at 0.
    if (!_timer) {
        _startedMs = Clock::instance().monotonicMs();
        _timer = Clock::instance().periodic(kSkeletonFrameMs, this, [this] { update(); });
    }
    QWidget::showEvent(event);
}

void MessageSkeleton::hideEvent(QHideEvent* event) {
    stop();
    QWidget::hideEvent(event);
}

// Zero stands for no timer, so a repeated call, as from the destructor after a hide, cancels
// nothing.
void MessageSkeleton::stop() {
    if (_timer)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void MessageSkeleton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // 2000 ms after the start this is 500 / 1500, a third of the way through the cycle.
    const qreal t = qreal((Clock::instance().monotonicMs() - _startedMs) % kShimmerMs) / kShimmerMs;
    qreal bottom = height() - 12;
    const int groups = groupCount(height());
    for (int group = 0; group < groups && bottom > 0; ++group) {
        const int messages = messagesInGroup(group);
        // Within a group the first message stands on top: paint from the last one up.
        for (int m = messages - 1; m >= 0; --m)
            bottom = paintSkeletonMessage(painter, bottom, width(), m == 0, t) - kSkeletonMessageGap;
        bottom -= kSkeletonGroupGap;
    }
}

} // namespace belmiq
