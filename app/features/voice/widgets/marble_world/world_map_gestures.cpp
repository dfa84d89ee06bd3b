/*
 * Filters the map widget's pointer events and writes pans and zooms into the shared transform. A
 * left press opens a gesture, moves turn it into a drag once it passes the slop, and the release
 * closes it as a drag or a tap. The wheel is a complete gesture by itself, with the started and
 * ended hooks around one change.
 */
#include "features/voice/widgets/marble_world/world_map_gestures.h"

#include "features/voice/widgets/marble_world/world_map_transform.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

namespace belmiq {

WorldMapGestures::WorldMapGestures(QWidget& map, WorldMapTransform& transform, double slop, Hooks hooks)
    : QObject(&map)
    , m_transform(transform)
    , m_slop(slop)
    , m_hooks(std::move(hooks)) {
    map.installEventFilter(this);
}

// Returning true stops the event here, so the widget's own handlers for these four types don't
// run.
bool WorldMapGestures::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        move(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        release(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::Wheel:
        wheel(*static_cast<QWheelEvent*>(event));
        return true;
    default:
        return false;
    }
}

void WorldMapGestures::press(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton)
        return;
    m_pressAt = event.position();
    m_lastPos = event.position();
    m_dragging = false;
}

void WorldMapGestures::move(const QMouseEvent& event) {
    if (!m_pressAt)
        return;
    if (!m_dragging) {
        const QPointF moved = event.position() - *m_pressAt;
        // With a slop of 10, a move of (6, 8) has length 10 and still counts as a tap.
        if (std::hypot(moved.x(), moved.y()) <= m_slop)
            return;
        m_dragging = true;
        if (m_hooks.started)
            m_hooks.started();
    }
    // m_lastPos is still the press point on the first dragging move, so that step includes the
    // distance covered inside the slop.
    const QPointF delta = event.position() - m_lastPos;
    m_lastPos = event.position();
    const QTransform current = m_transform.value();
    m_transform.setValue(
        WorldMapTransform::make(current.m11(), current.dx() + delta.x(), current.dy() + delta.y()));
}

void WorldMapGestures::release(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || !m_pressAt)
        return;
    m_pressAt.reset();
    if (m_dragging) {
        m_dragging = false;
        if (m_hooks.ended)
            m_hooks.ended();
        return;
    }
    // The inverse transform takes the widget position back to map units.
    if (m_hooks.tapped)
        m_hooks.tapped(m_transform.value().inverted().map(event.position()));
}

void WorldMapGestures::wheel(const QWheelEvent& event) {
    const double steps = event.angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    if (m_hooks.started)
        m_hooks.started();
    const double factor = std::pow(1.2, steps);
    const QPointF at = event.position();
    const QTransform current = m_transform.value();
    // p is the map point under the pointer; the new offset keeps it there. With scale 2, offset 10
    // and pointer 110, p is 50; one step makes the scale 2.4 and the offset 110 - 120 = -10.
    const QPointF p = current.inverted().map(at);
    const double s = current.m11() * factor;
    m_transform.setValue(WorldMapTransform::make(s, at.x() - p.x() * s, at.y() - p.y() * s));
    if (m_hooks.ended)
        m_hooks.ended();
}

} // namespace belmiq
