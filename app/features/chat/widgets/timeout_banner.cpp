/*
 * Paints a notice with a running countdown for a member's timeout. A one-second timer drives
 * tick(), which recomputes the time left from _timeout, repaints, and at zero stops the timer and
 * emits expired(). sizeHint() and paintEvent() share the same paddings and line steps and have to
 * be changed together.
 */
#include "features/chat/widgets/timeout_banner.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/text/message_time.h"

#include <QPainter>

namespace belmiq {

namespace {

constexpr int kBannerOuterSide = 12;
constexpr int kBannerOuterTop = 4;
constexpr int kBannerOuterBottom = 12;
constexpr int kBannerPadding = 12;
constexpr int kBannerIconSize = 18;

QColor timeoutOrange() {
    return AppColors::warnFill();
}

QFont timeoutTitleFont() {
    QFont font = appFont(13);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

// _remaining is computed from the member, since the parameter has been moved from. Members are
// initialised in declaration order, so _timeout must be declared before _remaining.
TimeoutBanner::TimeoutBanner(MemberTimeout timeout, QWidget* parent)
    : QWidget(parent), _timeout(std::move(timeout)), _remaining(_timeout.remaining()) {
    setObjectName(QStringLiteral("timeout_banner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _timer = Clock::instance().periodic(1000, this, [this] { tick(); });
}

TimeoutBanner::~TimeoutBanner() {
    if (_timer)
        Clock::instance().cancel(_timer);
}

void TimeoutBanner::setTimeout(MemberTimeout timeout) {
    // Compared before _timeout is overwritten; afterwards the two would always be equal.
    const bool moved = timeout.until != _timeout.until;
    _timeout = std::move(timeout);
    if (moved) {
        _remaining = _timeout.remaining();
        update();
    }
    // Needed even when the end time is the same, because an automatic timeout has one more line
    // and so another height.
    updateGeometry();
}

void TimeoutBanner::tick() {
    // Asked anew instead of subtracting a second, so late ticks do not add up to an error.
    _remaining = _timeout.remaining();
    update();
    if (_remaining == std::chrono::milliseconds::zero()) {
        Clock::instance().cancel(_timer);
        // Zero marks the timer as gone, so the destructor does not cancel it again. The signal
        // comes last, when the state is settled.
        _timer = 0;
        emit expired();
    }
}

QString TimeoutBanner::remainingText() const {
    return l10n::trArgs(QStringLiteral("timed_out_remaining"), {{QStringLiteral("time"), formatCountdown(_remaining)}});
}

// With a 16 px title and 15 px body lines the text takes 16 + 2 + 15 = 33 and the banner 4 + 12 +
// 33 + 12 + 12 = 73; an automatic timeout adds 17 for its third line.
QSize TimeoutBanner::sizeHint() const {
    const int lines = QFontMetrics(timeoutTitleFont()).height() + 2 + QFontMetrics(appFont(12)).height() +
                      (_timeout.isAutomatic() ? 2 + QFontMetrics(appFont(12)).height() : 0);
    return {400, kBannerOuterTop + kBannerPadding + std::max(lines, kBannerIconSize) + kBannerPadding + kBannerOuterBottom};
}

void TimeoutBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel border on whole pixels, so antialiasing does not blur it.
    const QRectF box = QRectF(rect()).adjusted(kBannerOuterSide + 0.5, kBannerOuterTop + 0.5, -kBannerOuterSide - 0.5, -kBannerOuterBottom - 0.5);
    QColor fill = timeoutOrange();
    fill.setAlphaF(0.10);
    QColor border = timeoutOrange();
    border.setAlphaF(0.35);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 8, 8);

    // The timer icon: a dial with a hand and a crown.
    const QRectF dial(box.left() + kBannerPadding, box.top() + kBannerPadding + 1, kBannerIconSize - 2, kBannerIconSize - 2);
    const QColor orange = AppColors::readable(timeoutOrange(), 4.5);
    painter.setPen(QPen(orange, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(dial.adjusted(1, 2, -1, 0));
    const QPointF centre = dial.adjusted(1, 2, -1, 0).center();
    painter.drawLine(centre, centre + QPointF(0, -4));
    painter.drawLine(QPointF(centre.x() - 2, dial.top()), QPointF(centre.x() + 2, dial.top()));

    // From here x stays fixed and y moves down by a line height plus 2, the same steps that
    // sizeHint() counts.
    qreal x = dial.right() + 10;
    qreal y = box.top() + kBannerPadding;
    const qreal width = box.right() - kBannerPadding - x;
    const QFont title = timeoutTitleFont();
    painter.setFont(title);
    painter.setPen(orange);
    const int titleHeight = QFontMetrics(title).height();
    painter.drawText(QRectF(x, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     l10n::tr(QStringLiteral("timed_out_title")));
    y += titleHeight + 2;
    const QFont body = appFont(12);
    const int bodyHeight = QFontMetrics(body).height();
    painter.setFont(body);
    painter.setPen(AppColors::onSurface70());
    painter.drawText(QRectF(x, y, width, bodyHeight), Qt::AlignLeft | Qt::AlignVCenter, remainingText());
    if (_timeout.isAutomatic()) {
        y += bodyHeight + 2;
        painter.setPen(AppColors::textTertiary());
        painter.drawText(QRectF(x, y, width, bodyHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         l10n::tr(QStringLiteral("timed_out_spam")));
    }
}

} // namespace belmiq
