#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;

namespace belmiq {

class ClockAnimation;

// Holds one composer action button and shows or hides it by collapsing its width (220 ms,
// ease-in-out cubic) while fading it (180 ms). A hidden button keeps its state and stays in
// the tree; it only takes no width and cannot be seen.
class AnimatedActionSlot : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kWidthMs = 220;
    static constexpr qint64 kFadeMs = 180;

    AnimatedActionSlot(QWidget* child, bool shown, QWidget* parent = nullptr);

    void setShown(bool shown);
    bool isShown() const { return _shown; }
    QWidget* child() const { return _child; }
    // 0 hidden .. 1 shown, as now drawn.
    double widthFactor() const { return _width; }
    double opacity() const { return _opacity; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QSize childSize() const;

    QWidget* _child;
    QGraphicsOpacityEffect* _fade;
    ClockAnimation* _widthRun;
    ClockAnimation* _fadeRun;
    bool _shown = true;
    double _width = 1;
    double _opacity = 1;
    double _widthFrom = 1;
    double _opacityFrom = 1;
};

} // namespace belmiq
