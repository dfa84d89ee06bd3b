#pragma once

// The pan and zoom of a marble map: a scale-and-move from map units to the viewport's logical
// pixels, held within a minimum and maximum scale and with the land kept in view.

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <limits>
#include <optional>

namespace belmiq {

class WorldMapTransform : public QObject {
    Q_OBJECT
public:
    explicit WorldMapTransform(QObject* parent = nullptr);

    const QTransform& value() const { return m_value; }
    // Stores the clamped form; tells listeners when the matrix changed.
    void setValue(const QTransform& matrix);

    // Called on every layout: stores the limits, recentres for a new viewport and clamps.
    void bound(QSizeF viewport, QSizeF content, double minScale, double maxScale,
               std::optional<QRectF> land = std::nullopt);
    // The map point under the viewport's centre stays while the scale is multiplied.
    void zoomBy(double factor);
    QTransform clamp(const QTransform& matrix) const;

    QSizeF viewport() const { return m_viewport; }
    QSizeF content() const { return m_content; }
    double minScale() const { return m_minScale; }
    double maxScale() const { return m_maxScale; }
    double scale() const { return m_value.m11(); }

    static QTransform recentre(const QTransform& matrix, QSizeF oldViewport, QSizeF newViewport);
    static QTransform fit(QSizeF viewport, QSizeF content);
    static QTransform make(double scale, double tx, double ty) {
        return QTransform(scale, 0, 0, scale, tx, ty);
    }

signals:
    void changed();

private:
    QTransform m_value;
    QSizeF m_viewport{0, 0};
    QSizeF m_content{0, 0};
    std::optional<QRectF> m_land;
    double m_minScale = 0;
    double m_maxScale = std::numeric_limits<double>::infinity();
};

// Zoom in, zoom out and whole map, in a small rounded column over a map. Keys are the prefix and
// "_zoom_in", "_zoom_out", "_zoom_fit".
class WorldZoomButtons : public QWidget {
    Q_OBJECT
public:
    WorldZoomButtons(const QString& prefix, std::function<void()> zoomIn, std::function<void()> zoomOut,
                     std::function<void()> fit, std::optional<int> buttonSize = std::nullopt,
                     QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The one round whole-map button of the phone layouts.
class MarbleFitButton : public QWidget {
    Q_OBJECT
public:
    MarbleFitButton(const QString& key, std::function<void()> fit, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace belmiq
