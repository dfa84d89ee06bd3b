/*
 * Draws one server's row in the rail and turns the mouse input on it into menu and drag signals.
 * setServer and setState store what is shown, and painting goes from the pill to the face, focus
 * ring, badges and drop line, with icons read from the shared ImageStore. A left press sets
 * _pressAt and starts a timer, then turns into a long press, a drag or a plain release. The tile
 * only reports global points; the receiver carries out the drag and answers through setDragged and
 * setDropHint.
 */
#include "features/home/widgets/rail/server_tile.h"

#include "core/constants/app_colors.h"
#include "core/testing/semantic_ids.h"
#include "core/theme/app_fonts.h"
#include "core/theme/color_math.h"
#include "core/utils/clock.h"
#include "features/home/widgets/rail/rail_badge_painter.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/drag_safe_tooltip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

namespace belmiq {

namespace {

constexpr qreal kTileRadius = 16;
const QColor kTileDarkInk(0xFF1E1F22);
const QColor kVoiceGreen(0xFF4CAF50);
const QColor kPushToTalkOpen(0xFF10B981);

// Painting and the repaint filter both build their request here, so the entry key compared on a
// store signal belongs to the picture that is drawn. Decoding is bounded at twice the tile side,
// 96 by 96.
std::optional<ImageRequest> tileIconRequest(const Server& server) {
    if (!server.iconUrl || server.iconUrl->isEmpty())
        return std::nullopt;
    ImageRequest request;
    request.url = *server.iconUrl;
    request.decodeBound = QSize(2 * ServerTile::kTileSide, 2 * ServerTile::kTileSide);
    return request;
}

QString tileInitial(const QString& name) {
    // A character outside the basic plane takes two UTF-16 units, and cutting after the first
    // would leave half a character.
    return name.isEmpty() ? QStringLiteral("?") : name.left(name.front().isHighSurrogate() ? 2 : 1).toUpper();
}

// Scales `image` to cover `box`, cut to the middle.
QRectF tileCoverSource(const QImage& image, const QRectF& box) {
    // The larger ratio fills the box on both axes. A 200x100 image in a 48x48 box gives max(0.24,
    // 0.48) = 0.48, so a 100x100 source is cut from x 50, y 0. The image must not be empty, since
    // its sides are divisors.
    const qreal scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    return {QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown};
}

struct OwnVoiceLook {
    HomeIcon icon;
    QColor fill;
};

OwnVoiceLook ownVoiceLook(OwnVoiceBadge badge) {
    switch (badge) {
    case OwnVoiceBadge::deafened:
        return {HomeIcon::headsetOff, AppColors::dangerFill()};
    case OwnVoiceBadge::pttMuted:
        return {HomeIcon::micOff, AppColors::warnFill()};
    case OwnVoiceBadge::pttTalking:
        return {HomeIcon::mic, kPushToTalkOpen};
    case OwnVoiceBadge::pttIdle:
        return {HomeIcon::mic, AppColors::dangerFill()};
    case OwnVoiceBadge::speaking:
        return {HomeIcon::speaker, kVoiceGreen};
    case OwnVoiceBadge::micOff:
        break;
    }
    return {HomeIcon::micOff, AppColors::warnFill()};
}

} // namespace

ServerTile::ServerTile(Server server, QWidget* parent) : RailItem(parent), _pill(this, 0), _fill(this, 0) {
    setFixedHeight(kRowHeight);
    new DragSafeTooltip(this);
    setServer(server);
    // The request is rebuilt from _server at each signal, so after setServer the tile follows the
    // new icon without reconnecting.
    const auto repaintIfMine = [this](const QString& key) {
        if (const std::optional<ImageRequest> request = tileIconRequest(_server); request && request->entryKey() == key)
            update();
    };
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, repaintIfMine);
    connect(&ImageStore::instance(), &ImageStore::imageFailed, this, repaintIfMine);
}

void ServerTile::setServer(const Server& server) {
    _server = server;
    setObjectName(SemanticIds::serverTile(server.id));
    setToolTip(server.name);
    setAccessibleName(server.name);
    update();
}

void ServerTile::setState(const ServerTileState& state) {
    _pill.setTarget(selectionPillHeight(state.selected, state.hasUnread));
    _fill.setTarget(state.selected ? 1.0 : 0.0);
    if (state == _state)
        return;
    _state = state;
    update();
}

void ServerTile::setCornerWidget(QWidget* widget) {
    // The widget already in place has to return here, as the delete below would destroy it.
    if (widget == _corner)
        return;
    delete _corner;
    _corner = widget;
    if (widget) {
        // setParent hides a widget, so show() must follow; it is placed before it becomes visible.
        widget->setParent(this);
        placeCorner();
        widget->show();
    }
}

void ServerTile::setDragged(bool dragged) {
    if (dragged == _dragged)
        return;
    _dragged = dragged;
    update();
}

void ServerTile::setDropHint(std::optional<bool> after) {
    // Empty and false differ here: empty draws no line, false the top line, true the bottom one.
    if (after == _dropHint)
        return;
    _dropHint = after;
    update();
}

QRectF ServerTile::tileRect() const {
    return directed(QRectF((width() - kTileSide) / 2.0, (kRowHeight - kTileSide) / 2.0, kTileSide, kTileSide));
}

QPixmap ServerTile::dragImage() {
    const qreal ratio = devicePixelRatioF();
    // A 72x56 row at ratio 2 gives 144x112 device pixels, and setDevicePixelRatio lets tileRect()
    // be used unscaled. The pill, focus ring and drop line are left out.
    QPixmap image(size() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(0.85);
    paintFace(painter, tileRect());
    paintBadges(painter, tileRect());
    return image;
}

void ServerTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_dragged)
        painter.setOpacity(0.35);
    paintPill(painter, _pill.value());
    const QRectF box = tileRect();
    paintFace(painter, box);
    paintFocusRing(painter, box, kTileRadius);
    paintBadges(painter, box);
    if (_dropHint) {
        painter.setOpacity(1.0);
        const qreal y = *_dropHint ? height() - 2 : 0;
        painter.fillRect(QRectF(8, y, width() - 16, 2), AppColors::primary());
    }
}

void ServerTile::paintFace(QPainter& painter, const QRectF& box) {
    // Hover first blends the card colour towards primary, by 0.09 at a hoverAmount of 0.5; the
    // selection tween then takes that result the rest of the way, so at 1 hover no longer shows.
    const QColor resting = lerpColor(AppColors::cardBackground(), AppColors::primary(), 0.18 * hoverAmount());
    painter.setPen(Qt::NoPen);
    painter.setBrush(lerpColor(resting, AppColors::primary(), _fill.value()));
    painter.drawRoundedRect(box, kTileRadius, kTileRadius);
    if (const std::optional<ImageRequest> request = tileIconRequest(_server)) {
        if (const std::optional<QImage> icon = ImageStore::instance().image(*request); icon && !icon->isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(box, kTileRadius, kTileRadius);
            // restore() has to drop the clip again, or the badges painted later would be cut to
            // the rounded tile.
            painter.save();
            painter.setClipPath(clip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(box, *icon, tileCoverSource(*icon, box));
            painter.restore();
            return;
        }
    }
    // Also reached while the store holds no picture for the address, so the initial stands in
    // until a store signal brings a repaint.
    QFont font = appFont(20);
    font.setBold(true);
    painter.setFont(font);
    const bool whiteInk = _state.selected || !AppColors::isLight();
    painter.setPen(whiteInk ? QColor(Qt::white) : kTileDarkInk);
    painter.drawText(box, Qt::AlignCenter, tileInitial(_server.name));
}

void ServerTile::paintBadges(QPainter& painter, const QRectF& box) {
    using RailBadges::Corner;
    const bool rtl = isRightToLeft();
    // These kinds share the bottom end corner, which works because the badge has one kind at a
    // time. The own voice icon takes the bottom start corner and can appear beside any of them.
    switch (_state.badge.kind) {
    case TileBadge::Kind::kicked:
    case TileBadge::Kind::banned: {
        const bool banned = _state.badge.kind == TileBadge::Kind::banned;
        const QRectF at = RailBadges::place(box, RailBadges::iconSize(12), Corner::bottomEnd, rtl);
        RailBadges::paintIcon(painter, at, banned ? AppColors::dangerFill() : AppColors::warnFill(),
                              banned ? HomeIcon::block : HomeIcon::logOut, 12);
        break;
    }
    case TileBadge::Kind::mentions: {
        const QString text = QString::number(_state.badge.mentions);
        RailBadges::paintCount(painter, RailBadges::place(box, RailBadges::countSize(text), Corner::bottomEnd, rtl), text);
        break;
    }
    case TileBadge::Kind::unreadDot:
        RailBadges::paintDot(painter, RailBadges::place(box, {RailBadges::kDotSide, RailBadges::kDotSide},
                                                        Corner::bottomEnd, rtl));
        break;
    case TileBadge::Kind::none:
        break;
    }
    if (_state.ownVoice) {
        const OwnVoiceLook look = ownVoiceLook(*_state.ownVoice);
        RailBadges::paintIcon(painter, RailBadges::place(box, RailBadges::iconSize(10), Corner::bottomStart, rtl),
                              look.fill, look.icon, 10);
    }
}

void ServerTile::resizeEvent(QResizeEvent* event) {
    RailItem::resizeEvent(event);
    placeCorner();
}

void ServerTile::placeCorner() {
    if (!_corner)
        return;
    // A plain QWidget without a layout reports an invalid size hint; its current size counts then.
    const QSize size = _corner->sizeHint().isValid() ? _corner->sizeHint() : _corner->size();
    _corner->setGeometry(RailBadges::place(tileRect(), size, RailBadges::Corner::topEnd, isRightToLeft()).toRect());
}

void ServerTile::mousePressEvent(QMouseEvent* event) {
    RailItem::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        emit menuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    _pressAt = event->globalPosition().toPoint();
    cancelLongPress();
    _longPress = Clock::instance().singleShot(kLongPressMs, this, [this] {
        // The timer has fired, so its id is dropped first. With _pressAt empty, later moves of the
        // held button cannot start a drag. The menu opens at the press point, not where the
        // pointer is by now.
        _longPress = 0;
        if (!_pressAt || _dragging)
            return;
        const QPoint at = *_pressAt;
        _pressAt.reset();
        forgetPress();
        emit menuRequested(at);
    });
}

void ServerTile::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->globalPosition().toPoint();
    if (_dragging) {
        emit dragMoved(at);
        return;
    }
    if (!_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    // With a start distance of 10, a move of (4, 12) or (10, 10) starts a drag, while (3, 6) is
    // too short and (14, 12) too level. A refused move leaves the long press running.
    const QPoint moved = at - *_pressAt;
    // The rail only scrolls and reorders vertically, so only a vertical move starts a drag.
    if (std::abs(moved.y()) < QApplication::startDragDistance() || std::abs(moved.y()) < std::abs(moved.x()))
        return;
    cancelLongPress();
    forgetPress();
    // Set before the signals, so receivers run with the drag already on. They get the press point
    // first and the current point second.
    _dragging = true;
    emit dragStarted(*_pressAt);
    emit dragMoved(at);
}

void ServerTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        cancelLongPress();
        _pressAt.reset();
        if (_dragging) {
            // The drag state is cleared before dragEnded goes out, and the press is forgotten
            // before RailItem gets the release below.
            _dragging = false;
            forgetPress();
            emit dragEnded(event->globalPosition().toPoint());
        }
    }
    RailItem::mouseReleaseEvent(event);
}

void ServerTile::cancelLongPress() {
    if (_longPress)
        Clock::instance().cancel(_longPress);
    _longPress = 0;
}

} // namespace belmiq
