/*
 * Draws three bouncing dots and a sentence that fade in and out as the typist list fills and
 * empties. setTypists() records the new state and the time of the change and starts a periodic
 * timer; frame() then recomputes the opacity from the clock and asks for a repaint. The timer runs
 * only while the widget is visible. The text outlives the last typist until the fade-out reaches
 * zero.
 */
#include "features/chat/widgets/typing_indicator.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>

namespace belmiq {

namespace {

constexpr int kTypingDotSize = 5;
constexpr int kTypingDotGap = 2;
// One way only: rising and falling back takes 2 * 600 = 1200 ms.
constexpr int kTypingDotTravelMs = 600;
constexpr int kTypingDotStaggerMs = 150;
constexpr qreal kTypingDotLift = 3;
constexpr int kTypingFadeMs = 200;
constexpr int kTypingFrameMs = 33;
constexpr int kTypingSideInset = 16;

} // namespace

QString typingIndicatorText(const QList<Typist>& typists) {
    if (typists.isEmpty())
        return {};
    // One person among the bots makes the whole sentence "typing". The empty list has to be
    // answered above, since all_of is true for it.
    const bool thinking = std::all_of(typists.begin(), typists.end(), [](const Typist& t) { return t.isBot; });
    if (typists.size() == 1)
        return l10n::trArgs(thinking ? QStringLiteral("is_thinking") : QStringLiteral("is_typing"),
                            {{QStringLiteral("name"), typists[0].name}});
    if (typists.size() == 2)
        return l10n::trArgs(thinking ? QStringLiteral("are_thinking") : QStringLiteral("are_typing"),
                            {{QStringLiteral("name1"), typists[0].name}, {QStringLiteral("name2"), typists[1].name}});
    return l10n::trArgs(thinking ? QStringLiteral("people_thinking") : QStringLiteral("people_typing"),
                        {{QStringLiteral("count"), QString::number(typists.size())}});
}

// A triangle wave from 0 to 1 and back, smoothed by the easing curve. Dot 1 at 450 ms: t = 450 -
// 150 = 300, progress 300 / 600 = 0.5, eased 0.5, lift 1.5 px. A dot rests at 0 until its stagger
// has passed.
qreal TypingIndicator::dotLift(int dot, qint64 elapsedMs) {
    const qint64 t = elapsedMs - qint64(dot) * kTypingDotStaggerMs;
    if (t < 0)
        return 0;
    const qint64 phase = t % (2 * kTypingDotTravelMs);
    const qreal progress = phase < kTypingDotTravelMs ? qreal(phase) / kTypingDotTravelMs : qreal(2 * kTypingDotTravelMs - phase) / kTypingDotTravelMs;
    static const QEasingCurve easing(QEasingCurve::InOutQuad);
    return kTypingDotLift * easing.valueForProgress(progress);
}

TypingIndicator::TypingIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("typing_indicator"));
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TypingIndicator::~TypingIndicator() {
    stopFrames();
}

void TypingIndicator::setTypists(QList<Typist> typists) {
    const QString text = typingIndicatorText(typists);
    const bool typing = !typists.isEmpty();
    // The chat view passes the typists at every change of its rows, mostly as they were.
    if (typing == _typing && (!typing || text == _text))
        return;
    const qint64 now = Clock::instance().monotonicMs();
    if (typing)
        _text = text; // a new sentence while typists remain changes in place
    if (typing != _typing) {
        _typing = typing;
        _fadeFromMs = now;
        // Only a strip that was fully gone restarts the bounce; typists returning during the
        // fade-out find the dots still in motion.
        if (typing && _opacity == 0)
            _shownAtMs = now;
        startFrames();
    }
    setAccessibleName(typing ? text : QString());
    update();
}

void TypingIndicator::startFrames() {
    // A zero _timer means none is running, so repeated calls do not stack timers. A hidden widget
    // gets its timer from showEvent() instead.
    if (!_timer && isVisible())
        _timer = Clock::instance().periodic(kTypingFrameMs, this, [this] { frame(); });
}

void TypingIndicator::stopFrames() {
    if (_timer)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void TypingIndicator::frame() {
    const qint64 now = Clock::instance().monotonicMs();
    const qreal fade = std::clamp(qreal(now - _fadeFromMs) / kTypingFadeMs, 0.0, 1.0);
    // max and min keep the opacity from jumping when the direction turns midway: typing that stops
    // at 0.4 holds 0.4 until 1 - fade drops below it, 120 ms later.
    _opacity = _typing ? std::max(_opacity, fade) : std::min(_opacity, 1.0 - fade);
    if (!_typing && _opacity == 0) {
        _text.clear();
        stopFrames();
    }
    update();
}

void TypingIndicator::showEvent(QShowEvent* event) {
    if (_typing || _opacity > 0)
        startFrames();
    QWidget::showEvent(event);
}

void TypingIndicator::hideEvent(QHideEvent* event) {
    stopFrames();
    QWidget::hideEvent(event);
}

void TypingIndicator::paintEvent(QPaintEvent*) {
    if (_text.isEmpty() || _opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(_opacity);
    const QColor muted = AppColors::textSecondary();
    const qint64 elapsed = Clock::instance().monotonicMs() - _shownAtMs;
    const qreal restTop = height() - 2 - kTypingDotSize - 3;
    qreal x = kTypingSideInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(muted);
    for (int dot = 0; dot < 3; ++dot) {
        painter.drawEllipse(QRectF(x, restTop - dotLift(dot, elapsed), kTypingDotSize, kTypingDotSize));
        x += kTypingDotSize + kTypingDotGap;
    }
    // x is 16 + 3 * 7 = 37 here and becomes 41, which is 6 px past the last dot's right edge at
    // 35.
    x += 6 - kTypingDotGap;
    painter.setFont(appFont(11));
    painter.setPen(muted);
    const QRect textBox(int(x), 0, width() - int(x) - kTypingSideInset, height() - 2);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(_text, Qt::ElideRight, textBox.width()));
}

} // namespace belmiq
