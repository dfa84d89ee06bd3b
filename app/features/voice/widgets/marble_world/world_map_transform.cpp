/*
 * Keeps a marble map's pan and zoom as one uniform scale plus an offset, and builds the small
 * buttons laid over such a map. A requested matrix passes through clamp() before it is stored, and
 * changed() is emitted only when the stored matrix differs, so listeners can repaint on that
 * signal alone. clamp() reads the viewport, content and limits that bound() stored; until bound()
 * has supplied non-empty sizes, matrices are kept as given. The button widgets know nothing of the
 * transform: they run the callbacks they were built with.
 */
#include "features/voice/widgets/marble_world/world_map_transform.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "features/voice/widgets/marble_world/marble_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace belmiq {

WorldMapTransform::WorldMapTransform(QObject* parent)
    : QObject(parent) {}

void WorldMapTransform::setValue(const QTransform& matrix) {
    const QTransform clamped = clamp(matrix);
    // Compared after clamping, so a drag that pushes on against a limit yields the stored matrix
    // again and wakes no listener.
    if (clamped == m_value)
        return;
    m_value = clamped;
    emit changed();
}

void WorldMapTransform::bound(QSizeF viewport, QSizeF content, double minScale, double maxScale,
                              std::optional<QRectF> land) {
    if (viewport == m_viewport && content == m_content && minScale == m_minScale && maxScale == m_maxScale &&
        land == m_land)
        return;
    const QSizeF old = m_viewport;
    m_viewport = viewport;
    m_content = content;
    m_minScale = minScale;
    m_maxScale = maxScale;
    m_land = land;
    // The new limits are already in the members here because clamp() reads them from there. On the
    // first call the old viewport is 0 x 0, so there is no earlier centre to keep and recentring
    // is skipped.
    QTransform next = m_value;
    if (old.width() > 0 && old.height() > 0 && old != viewport)
        next = recentre(next, old, viewport);
    next = clamp(next);
    if (next != m_value) {
        m_value = next;
        emit changed();
    }
}

void WorldMapTransform::zoomBy(double factor) {
    const double s = m_value.m11();
    const QPointF centre(m_viewport.width() / 2, m_viewport.height() / 2);
    // With scale 1, dx -100 and a viewport 800 wide, the centre shows map x 500; a factor of 2
    // gives dx 400 - 1000 = -600. Should the maximum be 1.5, clamp() rescales about the same
    // centre to dx -350, and map x 500 still sits at 400.
    const QPointF scene((centre.x() - m_value.dx()) / s, (centre.y() - m_value.dy()) / s);
    const double next = s * factor;
    setValue(make(next, centre.x() - scene.x() * next, centre.y() - scene.y() * next));
}

// Moves the offset by half the change in size: from 800 to 1000 wide, dx grows by 100 and the
// point at 400 lands on the new centre, 500. The scale is untouched, and an empty viewport or
// unusable scale returns the matrix as it came.
QTransform WorldMapTransform::recentre(const QTransform& matrix, QSizeF oldViewport, QSizeF newViewport) {
    const double s = matrix.m11();
    if (oldViewport == newViewport || oldViewport.width() <= 0 || oldViewport.height() <= 0 ||
        !std::isfinite(s) || s <= 0)
        return matrix;
    return make(s, matrix.dx() + (newViewport.width() - oldViewport.width()) / 2,
                matrix.dy() + (newViewport.height() - oldViewport.height()) / 2);
}

// The tighter axis sets the scale and the other is centred: content 2000 x 1000 in 1000 x 600
// gives min(0.5, 0.6) = 0.5 and offsets 0 and 50. Divides by the content size, so neither side may
// be zero.
QTransform WorldMapTransform::fit(QSizeF viewport, QSizeF content) {
    const double s = std::min(viewport.width() / content.width(), viewport.height() / content.height());
    return make(s, (viewport.width() - content.width() * s) / 2,
                (viewport.height() - content.height() * s) / 2);
}

QTransform WorldMapTransform::clamp(const QTransform& m) const {
    const double vw = m_viewport.width();
    const double vh = m_viewport.height();
    const double cw = m_content.width();
    const double ch = m_content.height();
    if (vw <= 0 || vh <= 0 || cw <= 0 || ch <= 0)
        return m;
    double s = m.m11();
    double tx = m.dx();
    double ty = m.dy();
    // A NaN or infinite value would spread through the arithmetic below, so such a matrix is
    // replaced by the whole content centred at the minimum scale.
    if (!std::isfinite(s) || s <= 0 || !std::isfinite(tx) || !std::isfinite(ty)) {
        s = m_minScale;
        tx = (vw - cw * s) / 2;
        ty = (vh - ch * s) / 2;
    }
    const double s2 = std::clamp(s, m_minScale, m_maxScale);
    // The offsets were meant for the requested scale; they are reworked so that the map point
    // under the viewport's centre stays there at the limited one.
    if (s2 != s) {
        const double cx = vw / 2;
        const double cy = vh / 2;
        tx = cx - (cx - tx) / s * s2;
        ty = cy - (cy - ty) / s * s2;
        s = s2;
    }
    const double margin = 0.2 * std::min(vw, vh);
    const QRectF land = m_land.value_or(QRectF(0, 0, cw, ch));
    // Limits one axis, working on p, the land's near edge in viewport pixels. Land larger than the
    // view may leave a gap g at either end, at most the margin: in a 1000 x 600 viewport the
    // margin is 120, so land 2000 wide keeps p in [-1120, 120], while land 1050 wide gets g = 50
    // and [-100, 50]. The gap growing from zero avoids a jump where land and view are equal.
    auto axis = [&](double t, double start, double extent, double view) {
        const double e = extent * s;
        double p = t + start * s;
        if (e > view) {
            const double g = std::clamp(e - view, 0.0, margin);
            p = std::clamp(p, view - e - g, g);
        } else {
            // Land that fits may move but stays wholly inside: 800 in a view of 1000 keeps p in
            // [0, 200].
            p = std::clamp(p, 0.0, view - e);
        }
        // Back from the land's edge to the offset of the map's origin, which is what the matrix
        // stores.
        return p - start * s;
    };
    tx = axis(tx, land.left(), land.width(), vw);
    ty = axis(ty, land.top(), land.height(), vh);
    return make(s, tx, ty);
}

namespace {

QToolButton* zoomButton(QWidget* parent, const QString& key, const QString& tooltipKey, MarbleGlyph glyph,
                        std::optional<int> size, std::function<void()> action,
                        std::optional<int> glyphOverride = {}) {
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(l10n::tr(tooltipKey));
    button->setAccessibleName(l10n::tr(tooltipKey));
    // Half the button, capped at 18: a size of 30 gives 15, and 38 gives 18 unless the override
    // says otherwise.
    const int glyphSize = glyphOverride.value_or(size ? std::min(*size / 2, 18) : 18);
    // The icon is a rendered picture with the colour baked in, so it is made inside the callback,
    // which reads the current palette colour each time it runs.
    followPalette(button, [button, glyph, glyphSize] {
        button->setIcon(marbleGlyphIcon(glyph, AppColors::onSurface(), glyphSize));
    });
    button->setIconSize(QSize(glyphSize, glyphSize));
    if (size)
        button->setFixedSize(*size, *size);
    else
        button->setFixedSize(36, 36);
    QObject::connect(button, &QToolButton::clicked, parent, [action = std::move(action)] { action(); });
    return button;
}

} // namespace

WorldZoomButtons::WorldZoomButtons(const QString& prefix, std::function<void()> zoomIn,
                                   std::function<void()> zoomOut, std::function<void()> fit,
                                   std::optional<int> buttonSize, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(zoomButton(this, prefix + "_zoom_in", "marble_world_zoom_in", MarbleGlyph::plus,
                                 buttonSize, std::move(zoomIn)));
    column->addWidget(zoomButton(this, prefix + "_zoom_out", "marble_world_zoom_out", MarbleGlyph::minus,
                                 buttonSize, std::move(zoomOut)));
    column->addWidget(zoomButton(this, prefix + "_zoom_fit", "marble_world_zoom_fit", MarbleGlyph::fitScreen,
                                 buttonSize, std::move(fit)));
    adjustSize();
    // Three default buttons without margins or spacing make the column 36 x 108; the backing
    // painted below covers exactly that.
    setFixedSize(sizeHint());
}

void WorldZoomButtons::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::background();
    fill.setAlphaF(0.7f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), 9, 9);
}

MarbleFitButton::MarbleFitButton(const QString& key, std::function<void()> fit, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(38, 38);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Passes 19 as the glyph size because the usual cap would give 18.
    layout->addWidget(
        zoomButton(this, key, "marble_world_zoom_fit", MarbleGlyph::fitScreen, 38, std::move(fit), 19));
}

void MarbleFitButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::background();
    fill.setAlphaF(0.6f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect());
}

} // namespace belmiq
