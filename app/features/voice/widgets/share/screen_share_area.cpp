/*
 * Shows the running screen shares as a grid of tiles. setShares matches the new list to existing
 * tiles by identity, feeds each its input and lays them out. A tile stacks three layers: its own
 * black frame, a renderer child while there is a stream, and a chrome child on top that paints
 * outline, title and button. Clicks travel the other way, from the tile's signals to the area's
 * onOpen and onVolume callbacks.
 */
#include "features/voice/widgets/share/screen_share_area.h"

#include "core/l10n/translations.h"
#include "features/voice/widgets/share/screen_share_renderer.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_room_looks.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <tuple>

namespace belmiq {

namespace {

// Shared by the chrome's outline and the tile's black frame, whose corners must coincide.
constexpr int kShareCorner = 12;

// What stands over the picture: the outline, the sharer's name and the full-screen button.
class ScreenShareTileChrome : public QWidget {
public:
    explicit ScreenShareTileChrome(ScreenShareTile* tile)
        : QWidget(tile)
        , _tile(tile) {
        // The chrome covers the whole tile, so mouse events have to pass through it to what lies
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ScreenShareTile* _tile;
};

void ScreenShareTileChrome::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The inset of 1 keeps the 2 pixel pen inside the widget; half of it would be cut off at the
    // edge.
    outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kShareCorner, kShareCorner);
    p.setPen(QPen(shareBlue(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    // The sharer's name in a dark pill at the bottom start corner.
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics metrics(font);
    // The title gets the tile's width less 100, but at least 40 pixels. The pill adds 10 before
    // the glyph, 16 for it, 6 after it and 12 behind the text: on a 300 pixel tile it is at most
    // 244 wide.
    const QString title =
        metrics.elidedText(_tile->input().title, Qt::ElideRight, std::max(40, width() - 100));
    const int pillWidth = 10 + 16 + 6 + metrics.horizontalAdvance(title) + 12;
    const QRectF pill(8, height() - 8 - 32, pillWidth, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(pill, 16, 16);
    paintVoiceGlyph(p, VoiceGlyph::share, QRectF(pill.left() + 10, pill.center().y() - 8, 16, 16),
                    shareBlue());
    p.setPen(Qt::white);
    p.drawText(QRectF(pill.left() + 32, pill.top(), pill.width() - 36, pill.height()),
               Qt::AlignVCenter | Qt::AlignLeft, title);

    // The full-screen button at the top end corner: four corner marks.
    const QRectF button = _tile->fullScreenButton();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(button, 8, 8);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF g = button.adjusted(8, 8, -8, -8);
    constexpr double arm = 5;
    // Each corner carries the direction of its arms, pointing inwards: the top right one, with -1
    // and 1, draws 5 pixels to the left and 5 down.
    for (const auto& [corner, dx, dy] :
         {std::tuple{g.topLeft(), 1, 1}, std::tuple{g.topRight(), -1, 1}, std::tuple{g.bottomLeft(), 1, -1},
          std::tuple{g.bottomRight(), -1, -1}}) {
        p.drawLine(corner, corner + QPointF(dx * arm, 0));
        p.drawLine(corner, corner + QPointF(0, dy * arm));
    }
}

} // namespace

ScreenShareTile::ScreenShareTile(QWidget* parent)
    : QWidget(parent)
    , _chrome(new ScreenShareTileChrome(this)) {
    setCursor(Qt::PointingHandCursor);
    _chrome->setObjectName(QStringLiteral("screen_share_tile_chrome"));
}

void ScreenShareTile::setInput(const ScreenShareTileInput& input) {
    // Must be worked out before _input is overwritten. With the same publication and stream the
    // renderer stays and a changed title costs just a repaint; without a stream the old renderer
    // is removed and the tile shows its glyph.
    const bool newPicture = !_renderer || input.publicationSid != _input.publicationSid || !input.stream ||
                            _renderer->stream() != input.stream;
    _input = input;
    setObjectName(QStringLiteral("screen_share_tile:") + input.identity);
    setToolTip(input.title);
    if (newPicture) {
        // A new publication always gets a new picture.
        delete std::exchange(_renderer, nullptr);
        if (input.stream) {
            _renderer = new ScreenShareRenderer(input.stream, input.reportShown, this);
            _renderer->setObjectName(QStringLiteral("screen_") + input.publicationSid);
            // The 2 pixel inset leaves room for the outline; resizeEvent repeats it.
            _renderer->setGeometry(rect().adjusted(2, 2, -2, -2));
            _renderer->show();
        }
    }
    // A newly created renderer is stacked above its siblings and would hide the chrome.
    _chrome->raise();
    _chrome->update();
    update();
}

QRect ScreenShareTile::fullScreenButton() const {
    return QRect(width() - 8 - 32, 8, 32, 32);
}

void ScreenShareTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_renderer)
        _renderer->setGeometry(rect().adjusted(2, 2, -2, -2));
    _chrome->setGeometry(rect());
}

void ScreenShareTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kShareCorner, kShareCorner);
    p.fillPath(frame, Qt::black);
    if (!_renderer)
        paintVoiceGlyph(p, VoiceGlyph::share, QRectF(width() / 2.0 - 32, height() / 2.0 - 32, 64, 64),
                        QColor(0x9E, 0x9E, 0x9E));
}

void ScreenShareTile::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the tile before letting go cancels the click. A left release on the painted
    // full-screen button counts like one elsewhere on the tile.
    if (!rect().contains(event->position().toPoint()))
        return;
    if (event->button() == Qt::RightButton)
        emit volumeRequested(_input.identity);
    else if (event->button() == Qt::LeftButton)
        emit openRequested(_input.identity);
}

ScreenShareArea::ScreenShareArea(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("screen_share_area"));
}

// Columns and rows for k tiles: 1 gives 1 by 1, 2 gives 2 by 1, 3 gives 2 by 2 and 5 gives 2 by 3.
// The lower bound of 1 avoids a division by zero when k is 0.
std::pair<int, int> ScreenShareArea::gridOf(int k) {
    const int columns = k > 2 ? 2 : std::max(1, k);
    return {columns, (k + columns - 1) / columns};
}

QList<ScreenShareTile*> ScreenShareArea::tiles() const {
    QList<ScreenShareTile*> shown;
    for (const QString& identity : _order)
        shown << _tiles.value(identity);
    return shown;
}

void ScreenShareArea::setShares(const QList<ScreenShareTileInput>& shares) {
    QHash<QString, ScreenShareTile*> kept;
    _order.clear();
    for (const ScreenShareTileInput& share : shares) {
        // Taking the tile out of _tiles leaves behind those whose share has ended, which are
        // deleted after the loop. A reused tile keeps its connections and, if its stream is
        // unchanged, its picture.
        ScreenShareTile* tile = _tiles.take(share.identity);
        if (!tile) {
            tile = new ScreenShareTile(this);
            // onOpen is read when the signal arrives, so it can be set after the tiles exist.
            connect(tile, &ScreenShareTile::openRequested, this, [this](const QString& identity) {
                if (onOpen)
                    onOpen(identity);
            });
            connect(tile, &ScreenShareTile::volumeRequested, this, [this](const QString& identity) {
                if (onVolume)
                    onVolume(identity);
            });
        }
        tile->setInput(share);
        tile->show();
        kept.insert(share.identity, tile);
        _order << share.identity;
    }
    qDeleteAll(_tiles);
    _tiles = kept;
    layoutTiles();
}

void ScreenShareArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTiles();
}

void ScreenShareArea::layoutTiles() {
    const int k = int(_order.size());
    if (k == 0)
        return;
    if (k == 1) {
        _tiles.value(_order.first())->setGeometry(rect().adjusted(8, 8, -8, -8));
        return;
    }
    const auto [columns, rows] = gridOf(k);
    const double w = double(width()) / columns;
    const double h = double(height()) / rows;
    for (int i = 0; i < k; ++i) {
        const int c = i % columns, r = i / columns;
        // Both edges are cut from the same fractions, so neighbours meet without a gap: a width of
        // 301 in two columns gives 0 to 149 and 150 to 300. The -1 is there because QRect includes
        // its bottom right point.
        const QRect cell(QPoint(int(c * w), int(r * h)), QPoint(int((c + 1) * w) - 1, int((r + 1) * h) - 1));
        // Trims 4 pixels on every side, which puts 8 between neighbouring tiles.
        _tiles.value(_order[i])->setGeometry(cell.adjusted(4, 4, -4, -4));
    }
}

} // namespace belmiq
