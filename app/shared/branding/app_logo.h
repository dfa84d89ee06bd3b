#pragma once

#include "core/theme/theme_palette.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QSvgRenderer;

namespace belmiq {

// A very dark tint of the palette's accent, the logo's plate.
QColor logoPlateFor(const ThemePalette& palette);

// The logo as an SVG document (view box 512 x 512): a rounded plate, a large
// mark in the primary colour, a small mark and a dot in the secondary colour.
QString belmiqLogoSvg(const QColor& plate, const QColor& primary, const QColor& secondary);

// The logo as a square of the given size. Without a palette it shows the
// current theme's dark variant, also while the light one is shown, and follows
// theme changes.
class AppLogo : public QWidget {
    Q_OBJECT
public:
    explicit AppLogo(qreal size, std::optional<ThemePalette> palette = std::nullopt, QWidget* parent = nullptr);
    ~AppLogo() override;

    void setThemePalette(std::optional<ThemePalette> palette);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    qreal _size;
    std::optional<ThemePalette> _palette;
    std::unique_ptr<QSvgRenderer> _renderer;
};

} // namespace belmiq
