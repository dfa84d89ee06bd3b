/*
 * Reads what a widget paints by rendering it onto a paint device that has no pixels. The device's
 * engine follows the painter's transform and pen, and turns text and picture calls into records in
 * device coordinates while dropping every other shape. paintedContent() runs one such pass and
 * returns a copy of the records. The helpers after it match those records to row boxes by
 * position, so boxes and records must share one coordinate system.
 */
#include "tests/support/painted_text.h"

#include "shared/widgets/row_list_view.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>
#include <QWidget>
#include <algorithm>

namespace belmiq::testing {

namespace {

constexpr qint64 kMaxKeyedPixels = 256 * 256;

std::size_t pixelsKeyOf(const QImage& image) {
    // The product is taken in 64 bits so huge sizes cannot overflow. A 300x200 image (60000
    // pixels) is hashed; a 300x300 one (90000) exceeds 65536 and gets 0.
    if (image.isNull() || qint64(image.width()) * image.height() > kMaxKeyedPixels)
        return 0;
    return qHashBits(image.constBits(), std::size_t(image.sizeInBytes()));
}

// Draws nothing and keeps every text item and picture, placed by the painter's transform at the
// time.
class ContentRecordingEngine : public QPaintEngine {
public:
    // Claims every feature, so the painter hands text over as text instead of emulating it.
    ContentRecordingEngine()
        : QPaintEngine(AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Draw calls carry neither transform nor pen, so both are kept here as they change; a flag
    // that is not set means the old value still holds.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyTransform)
            _transform = state.transform();
        if (state.state() & DirtyPen)
            _pen = state.pen().color();
    }
    void drawPixmap(const QRectF& box, const QPixmap& pixmap, const QRectF&) override {
        // The size is tested before toImage(), which spares converting a large pixmap whose key
        // would be 0 anyway.
        const bool small = qint64(pixmap.width()) * pixmap.height() <= kMaxKeyedPixels;
        content.images.append({_transform.mapRect(box), small ? pixelsKeyOf(pixmap.toImage()) : 0});
    }
    void drawImage(const QRectF& box, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override {
        content.images.append({_transform.mapRect(box), pixelsKeyOf(image)});
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRect&) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        // Blank runs are dropped. Width and ascent are multiplied by the scale factors: under a
        // scale of 2, a text 40 wide is recorded as 80.
        if (!item.text().trimmed().isEmpty())
            content.texts.append({item.text(), _transform.map(origin), item.width() * _transform.m11(), _pen,
                                  item.ascent() * _transform.m22()});
    }
    Type type() const override { return User; }

    PaintedContent content;

private:
    QTransform _transform;
    QColor _pen;
};

class ContentRecordingDevice : public QPaintDevice {
public:
    explicit ContentRecordingDevice(QSize size)
        : _size(size) {}

    QPaintEngine* paintEngine() const override { return &_engine; }
    const PaintedContent& content() const { return _engine.content; }

protected:
    // Fixed at 96 dpi and a pixel ratio of 1, so recorded positions are logical pixels whatever
    // the screen.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio as a fixed-point integer, so a ratio of 1 is the scale
            // constant itself.
            return int(devicePixelRatioFScale());
        case PdmWidthMM:
            // 25.4 mm per inch over 96 dots, in integers: 960 pixels give 254 mm.
            return _size.width() * 254 / 960;
        case PdmHeightMM:
            return _size.height() * 254 / 960;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize _size;
    // Mutable because paintEngine() is const yet must hand out an engine that records.
    mutable ContentRecordingEngine _engine;
};

} // namespace

PaintedContent paintedContent(QWidget& widget, bool withChildren) {
    ContentRecordingDevice device(widget.size());
    widget.render(&device, QPoint(), QRegion(),
                  withChildren ? QWidget::DrawChildren : QWidget::RenderFlags());
    return device.content();
}

PaintedContent paintedContent(QSize size, const std::function<void(QPainter&)>& paint) {
    ContentRecordingDevice device(size);
    {
        // The inner block ends the painter before the records are read and the device is
        // destroyed.
        QPainter painter(&device);
        paint(painter);
    }
    return device.content();
}

QList<PaintedText> paintedTexts(QWidget& widget) {
    return paintedContent(widget).texts;
}

Json textsWithin(const QList<PaintedText>& texts, const QRect& box) {
    Json read = Json::array();
    for (const PaintedText& text : texts)
        if (box.contains(text.origin.toPoint()))
            read.push_back(text.text);
    return read;
}

Json pictureTooltips(const ListRow& row, const QRect& box, const PaintedContent& painted) {
    Json names = Json::array();
    if (!row.tooltipAt)
        return names;
    for (const PaintedImage& image : painted.images) {
        // Each picture is probed once, at its centre, as if the pointer rested there.
        const QPoint centre = image.box.center().toPoint();
        if (!box.contains(centre))
            continue;
        const QString name = row.tooltipAt(box, centre);
        // A linear search keeps painting order, which a set would lose.
        if (!name.isEmpty() && std::find(names.begin(), names.end(), Json(name)) == names.end())
            names.push_back(name);
    }
    return names;
}

Json shownRows(RowListView& list) {
    // The viewport is painted once for all rows, and its coordinates are the ones the row boxes
    // are compared in.
    const QList<PaintedText> texts = paintedTexts(*list.viewport());
    Json rows = Json::array();
    for (const QString& key : list.rowKeys()) {
        const QRect box = list.rowRect(key);
        // A row only partly in view still counts, as long as its box overlaps the viewport.
        if (!box.intersects(list.viewport()->rect()))
            continue;
        const Json read = textsWithin(texts, box);
        if (!read.empty())
            rows.push_back({{"key", key}, {"texts", read}});
    }
    return rows;
}

} // namespace belmiq::testing
