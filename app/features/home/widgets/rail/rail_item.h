#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace belmiq {

// A value a rail view eases towards (pill heights, fills, opacities), repainting its owner on
// every step. While the owner is hidden the value jumps, so nothing animates unseen.
class RailTween : public QObject {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 200;

    RailTween(QWidget* owner, double initial, int durationMs = kDurationMs);

    void setTarget(double target);
    double value() const { return _value; }
    double target() const { return _target; }

private:
    QWidget* _owner;
    QVariantAnimation _animation;
    double _value;
    double _target;
};

// One stop of the rail: the home button, a server tile or a round button. It knows hover and
// press, draws the keyboard ring when the rail puts it there, and reports a click.
class RailItem : public QWidget {
    Q_OBJECT
public:
    explicit RailItem(QWidget* parent = nullptr);

    void setFocusRing(bool shown);
    bool hasFocusRing() const { return _focusRing; }

signals:
    void activated();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The ease of the hover look, 0 to 1.
    double hoverAmount() const { return _hover.value(); }
    // The keyboard ring around a shape of `box` with corner `radius`, when shown.
    void paintFocusRing(QPainter& painter, const QRectF& box, qreal radius) const;
    // The selection pill at the rail's start edge, `pillHeight` tall and centred.
    void paintPill(QPainter& painter, qreal pillHeight) const;
    // A press that the item took for something else (a drag, a menu) is no click.
    void forgetPress() { _pressed = false; }
    // The rectangle mirrored for a right-to-left rail.
    QRectF directed(const QRectF& box) const;

private:
    RailTween _hover;
    bool _pressed = false;
    bool _focusRing = false;
};

} // namespace belmiq
