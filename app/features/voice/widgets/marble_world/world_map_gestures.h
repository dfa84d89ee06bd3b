#pragma once

// The pointer on a marble map under a WorldMapTransform: a drag past the slop pans the view, a
// wheel step zooms by 1.2 about the pointer, and a press let go without a drag is a tap. It takes
// the map widget's mouse and wheel events and lives as long as the widget.

#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>

class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace belmiq {

class WorldMapTransform;

class WorldMapGestures : public QObject {
public:
    struct Hooks {
        // A pan or a zoom by hand begins, and ends.
        std::function<void()> started;
        std::function<void()> ended;
        // A tap, at its point in map units.
        std::function<void(QPointF)> tapped;
    };
    // `slop`: how far (logical pixels) a pressed pointer may move and still tap.
    WorldMapGestures(QWidget& map, WorldMapTransform& transform, double slop, Hooks hooks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release(const QMouseEvent& event);
    void wheel(const QWheelEvent& event);

    WorldMapTransform& m_transform;
    double m_slop;
    Hooks m_hooks;
    std::optional<QPointF> m_pressAt;
    QPointF m_lastPos;
    bool m_dragging = false;
};

} // namespace belmiq
