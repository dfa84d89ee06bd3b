/*
 * Plays a full-window curtain scene over the caller's window while a server is being created.
 * play() drives it: it opens the scene, awaits the creation, steps through the stage lines, waits
 * until the server is ready and a minimum time has passed, then closes and deletes the scene.
 * enter() and leave() animate two numbers, _curtain and _marquee, and paintEvent() draws the whole
 * picture from them. The window owns the scene and may destroy it during any wait, so coroutines
 * keep a shared alive flag and test it before touching the scene again.
 */
#include "features/servers/screens/server_premiere.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/server_entry.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/completion.h"
#include "features/servers/widgets/zorizezererd_effect.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>
#include <cmath>
#include <exception>

namespace belmiq {

namespace {

constexpr double kCardMaxWidth = 340;

// Scales each channel by what is left of the colour: with black at 0.78, a channel of 1.0 becomes
// 0.22. The result is opaque, whatever alpha the input had.
QColor mixedWithBlack(const QColor& color, double black) {
    return QColor::fromRgbF(float(color.redF() * (1 - black)), float(color.greenF() * (1 - black)),
                            float(color.blueF() * (1 - black)));
}

// Replaces the alpha instead of multiplying it, and clamps it to 0..1 so that a computed value
// slightly out of range stays valid.
QColor faded(QColor color, double alpha) {
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

} // namespace

QString ServerPremiere::stageLine(int stage) {
    if (stage == 0)
        return l10n::tr(QStringLiteral("premiere_stage_reserving"));
    if (stage == 1)
        return l10n::tr(QStringLiteral("premiere_stage_seating"));
    // Any stage other than 0 or 1 ends up here, so an unexpected number still gives a line to
    // show.
    return l10n::tr(QStringLiteral("premiere_stage_doors"));
}

// The window must not be null, because its rect is read at once; play() checks this first.
ServerPremiere::ServerPremiere(QString name, QWidget* window)
    : QWidget(window)
    , _name(std::move(name))
    , _reduceMotion(zorizezererd::animationsReduced()) {
    setObjectName(QStringLiteral("server_premiere"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    // A child widget does not follow its parent's size by itself, so the scene watches the window
    // for resizes.
    window->installEventFilter(this);
    _bulbs = new QVariantAnimation(this);
    _bulbs->setStartValue(0.0);
    _bulbs->setEndValue(1.0);
    _bulbs->setDuration(1400);
    _bulbs->setLoopCount(-1);
    // Each tick repaints the whole scene, not just the bulbs. With reduced motion the loop is
    // never started, and the bulbs keep a fixed pattern.
    connect(_bulbs, &QVariantAnimation::valueChanged, this, [this] { update(); });
    if (!_reduceMotion)
        _bulbs->start();
    raise();
    show();
}

bool ServerPremiere::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, not consumed, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void ServerPremiere::mousePressEvent(QMouseEvent* event) {
    // The scene has no buttons: clicks beside the card do nothing, and nothing behind it gets them.
    event->accept();
}

// Moves value to its target and finishes when the animation ends or is destroyed. The reference is
// kept by the animation's handler, so value must live as long as the scene, as its own members do.
QCoro::Task<> ServerPremiere::animate(double& value, double to, int ms, int curve) {
    if (ms <= 0 || value == to) {
        value = to;
        update();
        co_return;
    }
    Completion done;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(value);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::Type(curve));
    connect(animation, &QVariantAnimation::valueChanged, this, [this, &value](const QVariant& now) {
        value = now.toDouble();
        update();
    });
    connect(animation, &QAbstractAnimation::finished, animation, [done]() mutable { done.complete(); });
    // If the scene is deleted midway, finished never fires, and this connection is what releases
    // the waiting coroutine. After a normal end both signals arrive, so completing twice has to be
    // harmless. Nothing after the await may touch this.
    connect(animation, &QObject::destroyed, animation, [done]() mutable { done.complete(); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    co_await done.wait();
}

QCoro::Task<> ServerPremiere::enter() {
    const std::shared_ptr<const bool> alive = _alive;
    if (_reduceMotion) {
        // With reduced motion the curtain is in place at once and only the card fades in. No
        // update() is needed here, as animate() repaints.
        _curtain = 1;
        co_await animate(_marquee, 1, 400, QEasingCurve::Linear);
        co_return;
    }
    co_await animate(_curtain, 1, 260, QEasingCurve::OutCubic);
    if (*alive)
        co_await animate(_marquee, 1, 220, QEasingCurve::OutQuad);
}

// Closes in the reverse order of enter(): the card goes first, then the curtain opens. This takes
// 220 + 520 = 740 ms, or 400 + 400 = 800 ms with reduced motion.
QCoro::Task<> ServerPremiere::leave() {
    const std::shared_ptr<const bool> alive = _alive;
    co_await animate(_marquee, 0, _reduceMotion ? 400 : 220,
                     _reduceMotion ? QEasingCurve::Linear : QEasingCurve::OutQuad);
    if (*alive)
        co_await animate(_curtain, 0, _reduceMotion ? 400 : 520,
                         _reduceMotion ? QEasingCurve::Linear : QEasingCurve::InOutCubic);
}

// This body runs before QObject deletes the child animations, so a coroutine released by their
// destruction already reads false.
ServerPremiere::~ServerPremiere() {
    *_alive = false;
}

void ServerPremiere::setStage(int stage) {
    if (stage == _stage)
        return;
    _stage = stage;
    update();
}

QCoro::Task<std::optional<QString>>
ServerPremiere::play(QWidget* context, Create create, std::function<void(QString)> onCreated, QString name) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        // Without a window there is nothing to draw on, so the creation runs bare, with no stages,
        // no onCreated call and no minimum time.
        auto creating = create();
        const std::optional<QString> created = co_await creating;
        co_return created;
    }
    ServerPremiere* scene = new ServerPremiere(std::move(name), window);
    // The scene goes with its window; its animations then end, and what awaited them must not
    // touch it (a pointer guard still holds it while its children are deleted).
    const std::shared_ptr<const bool> alive = scene->_alive;
    // Taken before the entry animation, so its 260 + 220 = 480 ms count towards the minimum time.
    const qint64 start = Clock::instance().monotonicMs();
    co_await scene->enter();
    // If the window goes away during the entry, create() is never called.
    if (!*alive)
        co_return std::nullopt;
    std::optional<QString> serverId;
    std::exception_ptr error;
    try {
        auto creating = create();
        serverId = co_await creating;
    } catch (...) {
        // co_await is not allowed inside a catch block, so the exception is stored and the closing
        // animation runs after it. The error is rethrown even if the scene is gone, and this path
        // skips the minimum time.
        error = std::current_exception();
    }
    if (error) {
        if (*alive) {
            co_await scene->leave();
            if (*alive)
                delete scene;
        }
        std::rethrow_exception(error);
    }
    // An empty result here means the scene is gone, not that the creation failed.
    if (!*alive)
        co_return std::nullopt;
    if (serverId && !serverId->isEmpty()) {
        scene->setStage(1);
        if (onCreated)
            onCreated(*serverId);
        // onCreated runs foreign code that may close the window, so the flag is tested again.
        if (*alive) {
            // update() only schedules a paint. Without waiting a frame, stages 1 and 2 would merge
            // into one repaint and the first line would never be seen.
            co_await nextFrame(scene);
        }
        if (*alive)
            scene->setStage(2);
        co_await ServerEntry::waitReady(*serverId);
    }
    const qint64 elapsed = Clock::instance().monotonicMs() - start;
    if (elapsed < kMinimumMs)
        co_await Clock::instance().delay(kMinimumMs - elapsed);
    if (!*alive)
        co_return std::nullopt;
    co_await scene->leave();
    if (!*alive)
        co_return std::nullopt;
    delete scene;
    co_return serverId;
}

void ServerPremiere::paintPanel(QPainter& painter, bool left, double value) {
    // The extra half pixel makes the panels overlap by one pixel, so no seam shows in the middle.
    // At width 800 each is 400.5 wide, and the right one starts at 399.5.
    const double panelWidth = width() / 2.0 + 0.5;
    double x = left ? 0 : width() - panelWidth;
    // At value 0 a panel lies fully outside its edge and at 1 it meets the middle. With reduced
    // motion it stays in place and changes opacity instead.
    if (!_reduceMotion)
        x += (left ? -1 : 1) * panelWidth * (1 - value);
    const QRectF panel(x, 0, panelWidth, height());
    painter.save();
    if (_reduceMotion)
        painter.setOpacity(value);
    paintBoxShadows(painter, panel, 0, {{QColor(0, 0, 0, int(0.55 * 255)), QPointF(left ? 10 : -10, 0), 28}});
    QLinearGradient fabric(panel.topLeft(), panel.topRight());
    // Eight stops alternate between a darker and a lighter shade, which reads as folds in the
    // fabric.
    for (int i = 0; i <= 7; ++i)
        fabric.setColorAt(i / 7.0, mixedWithBlack(AppColors::primary(), i % 2 == 0 ? 0.78 : 0.58));
    painter.fillRect(panel, fabric);
    painter.restore();
}

void ServerPremiere::paintMarquee(QPainter& painter) {
    if (_marquee <= 0)
        return;
    const double eased = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(_marquee);
    const double cardWidth = std::min(kCardMaxWidth, width() - 48.0);
    QFont nameFont = appFont(22);
    nameFont.setBold(true);
    const QFontMetricsF nameMetrics(nameFont);
    const QRectF nameBox = nameMetrics.boundingRect(QRectF(0, 0, cardWidth - 48, 200),
                                                    Qt::TextWordWrap | Qt::AlignHCenter, _name);
    const double nameHeight = std::min(nameBox.height(), nameMetrics.lineSpacing() * 2);
    // These terms mirror the steps of y below: 115 plus the height of the name, which is capped at
    // two lines. Change both together, or the text drifts off the card's padding.
    const double cardHeight = 24 + 7 + 8 + 16 + 8 + nameHeight + 8 + 20 + 24;
    painter.save();
    painter.setOpacity(eased);
    // The origin moves to the window's centre so that the card scales around its own middle.
    painter.translate(width() / 2.0, height() / 2.0);
    const double scale = 0.96 + 0.04 * eased;
    painter.scale(scale, scale);
    const QRectF card(-cardWidth / 2, -cardHeight / 2, cardWidth, cardHeight);
    paintBoxShadows(painter, card, 16, {{faded(AppColors::primary(), 0.28), QPointF(), 22}});
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    painter.fillPath(shape, AppColors::cardBackground());
    painter.setPen(QPen(faded(AppColors::primary(), 0.45), 1));
    painter.drawPath(shape);

    double y = card.top() + 24;
    const double t = _bulbs->currentValue().toDouble();
    const double bulbRow = 7 * 15;
    for (int i = 0; i < 7; ++i) {
        // Each bulb runs a seventh of a cycle ahead of the one before, which makes the light
        // travel. The sine has the same value at 0 and 1, so the loop restarts without a jump, and
        // level stays within 0.35 to 1.
        const double phase = std::fmod(t + i / 7.0, 1.0);
        const double level = 0.35 + 0.65 * (0.5 + 0.5 * std::sin(2 * M_PI * phase));
        // Seven bulbs 15 apart fill 105, so the centres run from -45 to 45 around the middle.
        const QPointF centre(-bulbRow / 2 + 7.5 + i * 15, y + 3.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(AppColors::primary(), level / 2));
        painter.drawEllipse(centre, 6, 6);
        painter.setBrush(faded(AppColors::primary(), level));
        painter.drawEllipse(centre, 3.5, 3.5);
    }
    y += 7 + 8;
    QFont caption = appFont(11);
    caption.setWeight(QFont::DemiBold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(caption);
    painter.setPen(AppColors::primary());
    painter.drawText(QRectF(card.left(), y, card.width(), 16), Qt::AlignCenter,
                     l10n::tr(QStringLiteral("premiere_now_showing")).toUpper());
    y += 16 + 8;
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // Elision works on a single line, so it gets the width of two lines less 20 for space lost to
    // word wrapping: on a 340 card, 292 * 2 - 20 = 564.
    const QString name = nameMetrics.elidedText(_name, Qt::ElideRight, (cardWidth - 48) * 2 - 20);
    painter.drawText(QRectF(card.left() + 24, y, card.width() - 48, nameHeight),
                     Qt::TextWordWrap | Qt::AlignHCenter, name);
    y += nameHeight + 8;
    painter.setFont(appFont(13));
    painter.setPen(QColor(0xFF9E9E9E));
    painter.drawText(QRectF(card.left(), y, card.width(), 20), Qt::AlignCenter, stageLine(_stage));
    painter.restore();
}

void ServerPremiere::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The curve front-loads the movement: _curtain at 0.5 gives 0.875, so the backdrop's alpha is
    // 0.92 * 0.875, about 0.81.
    const double curve =
        _reduceMotion ? _curtain : QEasingCurve(QEasingCurve::OutCubic).valueForProgress(_curtain);
    painter.fillRect(rect(), faded(AppColors::background(), 0.92 * curve));
    paintPanel(painter, true, curve);
    paintPanel(painter, false, curve);
    paintMarquee(painter);
}

} // namespace belmiq
