/*
 * Draws the logo by filling three colours into an SVG template and keeping the parsed result in a
 * renderer. The constructor, a new palette and, while no palette is set, a theme change all end in
 * rebuild(), which replaces the renderer and asks for a repaint. Painting itself only renders what
 * rebuild() left.
 */
#include "shared/branding/app_logo.h"

#include "core/theme/hsl_color.h"
#include "core/theme/theme_provider.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace belmiq {

namespace {

QString hex(const QColor& c) {
    // The mask drops alpha, and padding to six digits keeps leading zeros: red 0, green 10, blue
    // 255 gives "#000aff", where unpadded "#aff" would read as a short three-digit colour.
    return QStringLiteral("#%1").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// Brand artwork: a speech bubble with chamfered corners and a tail, a spark
// inside it and a dot beside it. Kept to SVG Tiny shapes.
const QString kLogoTemplate = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" viewBox="0 0 512 512">)"
    R"(<rect x="0" y="0" width="512" height="512" rx="127" ry="127" fill="%1"/>)"
    R"(<path d="M150 128H318L372 182V296L318 350H238L164 412V350H150L104 304V174Z" fill="%2"/>)"
    R"(<path d="M258 162L198 256H242L222 320L300 216H256L282 162Z" fill="%3"/>)"
    R"(<circle cx="402" cy="116" r="34" fill="%3"/>)"
    R"(</svg>)");

} // namespace

QColor logoPlateFor(const ThemePalette& palette) {
    return HslColor::fromColor(palette.primary).withSaturation(0.55).withLightness(0.12).toColor();
}

QString belmiqLogoSvg(const QColor& plate, const QColor& primary, const QColor& secondary) {
    return kLogoTemplate.arg(hex(plate), hex(primary), hex(secondary));
}

AppLogo::AppLogo(qreal size, std::optional<ThemePalette> palette, QWidget* parent)
    : QWidget(parent), _size(size), _palette(std::move(palette)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    connect(&ThemeProvider::instance().theme(), &ThemeNotifier::changed, this, [this] {
        if (!_palette)
            rebuild();
    });
    rebuild();
}

// Defined here, where QSvgRenderer is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
AppLogo::~AppLogo() = default;

void AppLogo::setThemePalette(std::optional<ThemePalette> palette) {
    _palette = std::move(palette);
    rebuild();
}

QSize AppLogo::sizeHint() const {
    // Rounded up so a fractional size is not cut off: 22.5 gives a 23 pixel widget with the logo
    // still drawn 22.5 wide.
    const int side = int(std::ceil(_size));
    return {side, side};
}

void AppLogo::rebuild() {
    const ThemePalette palette = _palette.value_or(ThemeProvider::instance().theme().state().resolve(false));
    const QString svg = belmiqLogoSvg(logoPlateFor(palette), palette.primary, palette.secondary);
    _renderer = std::make_unique<QSvgRenderer>(svg.toUtf8());
    update();
}

void AppLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    _renderer->render(&painter, QRectF(0, 0, _size, _size));
}

} // namespace belmiq
