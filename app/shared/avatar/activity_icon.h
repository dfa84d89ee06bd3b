#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <optional>

namespace belmiq {

class ImageStore;

// The icon of a game or music activity: its picture in a rounded square, nothing while it loads,
// and the fallback glyph when there is no picture or it fails.
class ActivityIcon {
public:
    static void paint(QPainter& painter, const QRectF& box, const std::optional<QString>& iconUrl, double cornerRadius,
                      const QString& fallbackGlyph, const QColor& color, ImageStore& images);
};

} // namespace belmiq
