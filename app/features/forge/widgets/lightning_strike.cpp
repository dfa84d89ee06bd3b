/*
 * Plays a lightning strike over a picture. Raising the trigger starts a clock whose ticks set one
 * progress value from 0 to 1; the picture's swell and the burst are both derived from it. The
 * picture is painted by this widget, the burst by an overlay that is a child of the window, so it
 * can reach past the widget's edges. Each tick moves the overlay into place again and repaints
 * both.
 */
#include "features/forge/widgets/lightning_strike.h"

#include "core/constants/app_colors.h"
#include "features/forge/painters/forge_paint.h"
#include "features/forge/painters/strike_burst_painter.h"
#include "shared/utils/clock_animation.h"

#include <QApplication>
#include <QPainter>
#include <cmath>

namespace belmiq {

using forge_paint::kPi;

namespace {

// The window's overlay that the burst is drawn on; it takes no input.
class BurstOverlay : public QWidget {
public:
    BurstOverlay(QWidget* window, std::function<void(QPainter&)> paint)
        : QWidget(window)
        , _paint(std::move(paint)) {
        setObjectName(QStringLiteral("lightning_strike_burst"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        _paint(painter);
    }

private:
    std::function<void(QPainter&)> _paint;
};

} // namespace

// The trigger given here counts as already seen, so building the widget starts no strike.
LightningStrike::LightningStrike(double size, int trigger, Picture picture, QWidget* parent)
    : QWidget(parent)
    , _size(size)
    , _trigger(trigger)
    , _picture(std::move(picture)) {
    setRoom(QMargins());
}

void LightningStrike::setRoom(const QMargins& room) {
    _room = room;
    // Rounded up so a fractional size isn't cut off: 40.5 takes 41 pixels plus the room.
    const int side = int(std::ceil(_size));
    setFixedSize(side + room.left() + room.right(), side + room.top() + room.bottom());
    update();
}

QRectF LightningStrike::pictureBox() const {
    return QRectF(_room.left(), _room.top(), _size, _size);
}

LightningStrike::~LightningStrike() {
    // The overlay belongs to the window and its paint function uses this object, so it must go
    // too. If the window deleted it first, the QPointer is null and nothing happens.
    delete _burst;
}

void LightningStrike::setTrigger(int trigger) {
    if (trigger <= _trigger)
        return;
    _trigger = trigger;
    // Without animations only the flash and the sparks play, shortened, over a bolt drawn whole.
    const bool reduced = !QApplication::isEffectEnabled(Qt::UI_General);
    delete _run;
    _run = new ClockAnimation(reduced ? 350 : 1400, this);
    // A reduced run covers just 0.42 to 1: halfway through, progress is 0.42 + 0.58 * 0.5 = 0.71.
    _from = reduced ? 0.42 : 0;
    connect(_run, &ClockAnimation::ticked, this, &LightningStrike::onTick);
    onTick(0);
    _run->start();
}

bool LightningStrike::isStriking() const {
    return (_run && _run->isRunning()) || (_progress > 0 && _progress < 1);
}

double LightningStrike::scale() const {
    const double x = _progress;
    if (!isStriking() || x <= 0.28 || x >= 0.62)
        return 1;
    // Half a sine wave over the stretch of 0.34 between 0.28 and 0.62: 1 at both ends, 1.12 in the
    // middle at 0.45.
    return 1 + 0.12 * std::sin(kPi * (x - 0.28) / 0.34);
}

void LightningStrike::onTick(double value) {
    _progress = _from + (1 - _from) * value;
    placeBurst();
    update();
}

void LightningStrike::placeBurst() {
    QWidget* top = window();
    // There is no overlay when this widget is itself the window, as it would have nothing to lie
    // on.
    if (_progress >= 1 || !isStriking() || top == this) {
        if (_burst)
            _burst->hide();
        return;
    }
    if (!_burst) {
        _burst = new BurstOverlay(top, [this](QPainter& painter) {
            // The picture's centre in the overlay's own coordinates, worked out at each paint.
            const QPointF centre =
                QPointF(mapTo(_burst->parentWidget(), QPoint(0, 0)) - _burst->pos()) + pictureBox().center();
            StrikeBurst{_progress, _trigger, _size, AppColors::primaryLight()}.paint(painter, centre);
        });
    }
    const QPoint corner = mapTo(top, pictureBox().topLeft().toPoint());
    const int s = int(std::ceil(_size));
    // Room for the bolt above: a picture of 40 gets an overlay 200 wide and 240 high, 80 to the
    // left, right and below, 120 above.
    _burst->setGeometry(QRect(corner, QSize(s, s)).adjusted(-2 * s, -3 * s, 2 * s, 2 * s));
    _burst->show();
    _burst->raise();
    _burst->update();
}

void LightningStrike::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double k = scale();
    const QRectF box = pictureBox();
    painter.translate(box.center());
    painter.scale(k, k);
    painter.translate(-box.center());
    _picture(painter, box);
}

} // namespace belmiq
