#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace belmiq {

struct DroppedItem;

// A picture dropped on an upload zone.
struct DroppedFile {
    QByteArray bytes;
    QString name; // without folders
    std::optional<QString> mimeType;

    // The lower-cased text after the last dot of the name; empty without one.
    QString extension() const;
};

class UploadDropZone;

// All upload zones of the app share one hit test: the zone under the pointer that is shown,
// enabled and not covered by a dialog, the smallest when they nest (the first registered of
// equal ones), is the one that lights up and takes the drop. Positions are the window's
// logical pixels, as Qt delivers them.
class DropZoneRegistry {
public:
    static DropZoneRegistry& instance();

    void add(UploadDropZone* zone);
    void remove(UploadDropZone* zone);
    UploadDropZone* zoneAt(const QWidget* window, QPointF position) const;
    UploadDropZone* hovered() const { return _hovered; }
    int zoneCount() const { return int(_zones.size()); }

    // The drag events of any zone come here, with the position in its window.
    void dragMoved(const QWidget* window, QPointF position);
    void dragLeft();
    void dropped(const QWidget* window, QPointF position, const QList<DroppedItem>& items);

private:
    void hover(UploadDropZone* zone);

    QList<QPointer<UploadDropZone>> _zones;
    QPointer<UploadDropZone> _hovered;
};

// Turns the widget it covers into a target for pictures dragged from the desktop: while they
// are over it, a translucent overlay with a dashed frame, an upload icon and the owner's label;
// on a drop, the pictures' bytes go to the owner.
class UploadDropZone : public QWidget {
    Q_OBJECT
public:
    using OnFiles = std::function<void(const QList<DroppedFile>&)>;

    UploadDropZone(QWidget* child, QString label, OnFiles onFiles, bool allowMultiple = false,
                   double borderRadius = 12, QWidget* parent = nullptr);
    ~UploadDropZone() override;

    bool isHovered() const { return _hovered; }
    void setHovered(bool hovered);
    // Whether the registry may choose it: shown, enabled, laid out and not under a dialog.
    bool takesDrops() const;
    // The zone's part of a drop: pictures only, folders skipped.
    void take(const QList<DroppedItem>& items);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString _label;
    OnFiles _onFiles;
    bool _allowMultiple = false;
    double _radius = 12;
    bool _hovered = false;
    QWidget* _overlay;
};

// The zone's overlay: the deep background at 72 %, the dashed frame, the upload icon and the
// label (the icon alone when the space is small).
void paintUploadZoneOverlay(QPainter& painter, const QRectF& box, const QString& label, double radius);

} // namespace belmiq
