#pragma once

#include <QByteArray>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <optional>

class QToolButton;

namespace belmiq {

// One picture over the whole window: dimmed behind, fitted and centred, zoom 0.5x to 5x with the
// wheel, drag to pan, a double click toggles 2.5x, and copy, download and close at the top
// right. Escape, the close button and a click beside the picture close it.
class FullscreenImageViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 5.0;
    static constexpr double kDoubleClickScale = 2.5;

    // Over the window of `context`: the picture at `url` (saved as its address names it), or the
    // given bytes, saved as `name`.
    FullscreenImageViewer(QWidget* context, QString url, QByteArray bytes, QString name);

    const QTransform& transformation() const { return _transform; }
    void setTransformation(const QTransform& transform);
    // The double click's zoom: back to 1x when zoomed in past 1.1x, else 2.5x.
    void toggleZoom();
    // Where the picture is drawn at 1x.
    QRectF fittedRect() const;

    void copy();
    void download();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QImage> picture() const;
    bool failed() const;
    void placeButtons();

    QString _url;
    QByteArray _bytes;
    QString _name;
    QTransform _transform;
    QPointF _pressAt;
    bool _dragged = false;
    bool _pressed = false;
    QToolButton* _copy;
    QToolButton* _download;
    QToolButton* _close;
};

// Opens the viewer for an address ("image" is its name) or for bytes in memory.
FullscreenImageViewer* openFullscreenImage(QWidget* context, const QString& url);
FullscreenImageViewer* openFullscreenImageBytes(QWidget* context, const QByteArray& bytes,
                                                const QString& name);

} // namespace belmiq
