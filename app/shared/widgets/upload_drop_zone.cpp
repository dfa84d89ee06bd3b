/*
 * Lets pictures be dropped on parts of a window and hands their bytes to the owner of the part. A
 * zone does not decide for itself: its drag events are turned into window positions and passed to
 * one registry, which picks the zone and keeps at most one lit. On a drop the registry clears the
 * highlight first and then gives the items to the chosen zone, which filters them, reads them and
 * calls its owner once with the result. Zones enter the registry when built and leave it when
 * destroyed.
 */
#include "shared/widgets/upload_drop_zone.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/debug_print.h"
#include "core/utils/transient_notice.h"
#include "shared/widgets/window_drop_target.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Lower case and without a dot, because they are compared with what extension() returns.
const QStringList& pictureExtensions() {
    static const QStringList list{"png", "jpg", "jpeg", "gif", "webp", "bmp"};
    return list;
}

// Dashes of 8 px every 14 px along each contour, the last one cut at the contour's end.
QPainterPath zoneDashes(const QPainterPath& outline) {
    QPainterPath dashes;
    for (const QPolygonF& contour : outline.toSubpathPolygons()) {
        QPainterPath one;
        one.addPolygon(contour);
        const double length = one.length();
        // A contour 30 px long gets dashes from 0 to 8, from 14 to 22 and from 28 to 30.
        for (double d = 0; d < length; d += 14) {
            const double end = std::min(d + 8, length);
            dashes.moveTo(one.pointAtPercent(one.percentAtLength(d)));
            // Each dash is made of four short lines between points on the contour, so it bends
            // round a rounded corner instead of cutting across it.
            for (int i = 1; i <= 4; ++i)
                dashes.lineTo(one.pointAtPercent(one.percentAtLength(d + (end - d) * i / 4)));
        }
    }
    return dashes;
}

class ZoneOverlay : public QWidget {
public:
    ZoneOverlay(QString label, double radius, QWidget* parent)
        : QWidget(parent)
        , _label(std::move(label))
        , _radius(radius) {
        // Clicks reach the widget underneath as if the overlay were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("upload_drop_zone_overlay"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintUploadZoneOverlay(painter, QRectF(rect()), _label, _radius);
    }

private:
    QString _label;
    double _radius;
};

} // namespace

QString DroppedFile::extension() const {
    // "Photo.PNG" gives "png", "a.tar.gz" gives "gz", and a name that ends in a dot gives an empty
    // text.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

DropZoneRegistry& DropZoneRegistry::instance() {
    static DropZoneRegistry registry;
    return registry;
}

void DropZoneRegistry::add(UploadDropZone* zone) {
    _zones.append(zone);
}

// Called from the zone's destructor, while pointers to it still compare equal. The second pass
// drops entries whose zone has already gone. The hovered zone is only forgotten, not told, since
// it is being destroyed.
void DropZoneRegistry::remove(UploadDropZone* zone) {
    _zones.removeAll(zone);
    _zones.removeAll(nullptr);
    if (_hovered == zone)
        _hovered = nullptr;
}

UploadDropZone* DropZoneRegistry::zoneAt(const QWidget* window, QPointF position) const {
    UploadDropZone* best = nullptr;
    qint64 bestArea = 0;
    for (const QPointer<UploadDropZone>& zone : _zones) {
        if (!zone || zone->window() != window || !zone->takesDrops())
            continue;
        const QRectF box(zone->mapTo(zone->window(), QPoint(0, 0)), QSizeF(zone->size()));
        // Qt's positions are logical pixels already: no division by the device pixel ratio.
        const bool inside = position.x() >= box.left() && position.x() < box.right() &&
                            position.y() >= box.top() && position.y() < box.bottom();
        // Widened before multiplying, so the product cannot overflow an int.
        const qint64 area = qint64(zone->width()) * zone->height();
        if (inside && (!best || area < bestArea)) {
            best = zone;
            bestArea = area;
        }
    }
    return best;
}

void DropZoneRegistry::hover(UploadDropZone* zone) {
    // Moves arrive in a steady stream while a drag lasts, and most stay within one zone.
    if (_hovered == zone)
        return;
    // The old zone goes dark before the new one lights up. A null zone only clears the highlight.
    if (_hovered)
        _hovered->setHovered(false);
    _hovered = zone;
    if (zone)
        zone->setHovered(true);
}

void DropZoneRegistry::dragMoved(const QWidget* window, QPointF position) {
    hover(zoneAt(window, position));
}

void DropZoneRegistry::dragLeft() {
    hover(nullptr);
}

void DropZoneRegistry::dropped(const QWidget* window, QPointF position, const QList<DroppedItem>& items) {
    UploadDropZone* target = zoneAt(window, position);
    // Where no zone lies under the drop, the one still lit takes it. This has to be read before
    // hover(nullptr) clears it.
    if (!target)
        target = _hovered;
    const QPointer<UploadDropZone> held(target);
    hover(nullptr);
    // The highlight is cleared even when the drop holds nothing usable, while the zone is called
    // only with items and only if it still exists.
    if (held && !items.isEmpty())
        held->take(items);
}

UploadDropZone::UploadDropZone(QWidget* child, QString label, OnFiles onFiles, bool allowMultiple,
                               double borderRadius, QWidget* parent)
    : QWidget(parent)
    , _label(std::move(label))
    , _onFiles(std::move(onFiles))
    , _allowMultiple(allowMultiple)
    , _radius(borderRadius)
    , _overlay(new ZoneOverlay(_label, borderRadius, this)) {
    setObjectName(QStringLiteral("upload_drop_zone"));
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    // Without an explicit hide the overlay would appear together with the zone. It is not in the
    // layout either, so its geometry is set by hand on hover and on resize.
    _overlay->hide();
    DropZoneRegistry::instance().add(this);
}

UploadDropZone::~UploadDropZone() {
    DropZoneRegistry::instance().remove(this);
}

bool UploadDropZone::takesDrops() const {
    if (!isVisible() || !isEnabled() || width() <= 0 || height() <= 0)
        return false;
    // A zone under a dialog is not on the current screen.
    const QWidget* modal = QApplication::activeModalWidget();
    // A zone inside the modal dialog itself still takes drops.
    return !modal || modal == window();
}

void UploadDropZone::setHovered(bool hovered) {
    if (hovered == _hovered)
        return;
    _hovered = hovered;
    _overlay->setGeometry(rect());
    _overlay->setVisible(hovered);
    // The overlay was created before the child joined the layout, so without this the child could
    // cover it.
    _overlay->raise();
}

bool UploadDropZone::event(QEvent* event) {
    if (event->type() == QEvent::Resize)
        _overlay->setGeometry(rect());
    return QWidget::event(event);
}

void UploadDropZone::take(const QList<DroppedItem>& items) {
    const QPointer<UploadDropZone> self(this);
    QList<DroppedFile> accepted;
    bool rejected = false;
    for (const DroppedItem& item : items) {
        if (item.isDirectory)
            continue;
        const QString name = item.name();
        DroppedFile file{{}, name, item.mimeType};
        // Either sign is enough: an image type with an unlisted extension passes, and so does
        // "a.PNG" without a type. A "b.txt" of type text/plain fails both.
        if ((!item.mimeType || !item.mimeType->startsWith(QLatin1String("image/"))) &&
            !pictureExtensions().contains(file.extension())) {
            rejected = true;
            continue;
        }
        if (item.bytes) {
            file.bytes = *item.bytes;
            accepted.append(file);
        } else {
            // The whole file is read into memory here, before the owner is called.
            QFile disk(item.path);
            if (disk.open(QIODevice::ReadOnly)) {
                file.bytes = disk.readAll();
                accepted.append(file);
            } else {
                debugPrint(QStringLiteral("[drop] could not read ") + name + QStringLiteral(": ") +
                           disk.errorString());
            }
        }
        // Reached only by pictures, since folders and other files have already gone on to the next
        // item. From a folder, a.txt, b.png and c.png, a single-file zone takes b.png.
        if (!_allowMultiple)
            break;
    }
    if (!self)
        return;
    // The notice appears only when no picture came through: one picture beside a text file is
    // delivered without a word, and folders alone bring no notice.
    if (!accepted.isEmpty()) {
        if (_onFiles)
            _onFiles(accepted);
    } else if (rejected) {
        showTransientNotice(l10n::tr(QStringLiteral("drop_images_only")));
    }
}

void UploadDropZone::dragEnterEvent(QDragEnterEvent* event) {
    // The event stays unaccepted, so Qt offers this zone no drop from that drag.
    if (droppedItemsOf(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    // Qt gives the position within this zone, while the registry compares positions within the
    // window.
    DropZoneRegistry::instance().dragMoved(window(), mapTo(window(), event->position().toPoint()));
}

void UploadDropZone::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
    DropZoneRegistry::instance().dragMoved(window(), mapTo(window(), event->position().toPoint()));
}

void UploadDropZone::dragLeaveEvent(QDragLeaveEvent*) {
    DropZoneRegistry::instance().dragLeft();
}

void UploadDropZone::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    DropZoneRegistry::instance().dropped(window(), mapTo(window(), event->position().toPoint()),
                                         droppedItemsOf(event->mimeData()));
}

void paintUploadZoneOverlay(QPainter& painter, const QRectF& box, const QString& label, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor veil = AppColors::deepBackground();
    veil.setAlphaF(0.72f);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, veil);
    const bool compact = box.height() < 110 || box.width() < 160;
    if (compact) {
        paintUploadGlyph(painter, QRectF(box.center() - QPointF(12, 12), QSizeF(24, 24)),
                         AppColors::primary());
    } else {
        QFont font = appFont(14);
        font.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const double textWidth = box.width() - 24;
        const QRectF measured = metrics.boundingRect(QRectF(0, 0, textWidth, 2 * metrics.height()),
                                                     Qt::AlignHCenter | Qt::TextWordWrap, label);
        const double textHeight = std::min(measured.height(), 2 * metrics.height());
        // Centres icon, gap and text as one block. In a box 200 high with text 20 high the block
        // is 54, so the icon starts at 73 and the text at 73 + 34 = 107.
        const double top = box.center().y() - (28 + 6 + textHeight) / 2;
        paintUploadGlyph(painter, QRectF(box.center().x() - 14, top, 28, 28), AppColors::primary());
        painter.setFont(font);
        painter.setPen(AppColors::isLight() ? AppColors::onSurface() : QColor(Qt::white));
        painter.drawText(QRectF(box.left() + 12, top + 34, textWidth, textHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label);
    }
    QPainterPath frame;
    // Half of the 2.5 px pen lies outside its path, so an inset of 1.5 keeps the whole frame
    // within the box. The radius shrinks by the same amount and stops at 0.
    const QRectF inset = box.adjusted(1.5, 1.5, -1.5, -1.5);
    frame.addRoundedRect(inset, std::max(0.0, radius - 1.5), std::max(0.0, radius - 1.5));
    // The round caps add 1.25 px at both ends, so a dash of 8 shows as 10.5 and a gap of 6 as 3.5.
    painter.strokePath(zoneDashes(frame),
                       QPen(AppColors::primary(), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

} // namespace belmiq
