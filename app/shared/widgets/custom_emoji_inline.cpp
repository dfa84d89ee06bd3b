/*
 * Resolves one custom emoji and paints its image, a placeholder or its shortcode. A new id or
 * server goes through tryResolve(), which asks the service's cache, then its record of missing
 * ids, and only then starts lookUp(). The look-up's result is read back from the cache, and
 * changed() tells the owner. paint() and size() both rely on showsFallback(), so the space asked
 * for matches what is drawn.
 */
#include "shared/widgets/custom_emoji_inline.h"

#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/services/custom_emoji_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "shared/widgets/cached_image.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace belmiq {

namespace {

ImageRequest customEmojiImageRequest(const CustomEmoji& emoji, bool animated, double size, qreal ratio) {
    ImageRequest request;
    request.url = ApiConfig::instance().resolveAttachmentUrl(emoji.url);
    request.animate = animated;
    // Still emoji are decoded at their on-screen pixel size; animated ones keep every pixel.
    if (!animated) {
        // At size 22 a ratio of 1.5 gives a side of 33 pixels; a ratio of 0 falls back to 2.0 and
        // gives 44.
        const int side = int(std::lround((ratio > 0 ? ratio : 2.0) * size));
        request.decodeBound = QSize(side, side);
    }
    return request;
}

} // namespace

CustomEmojiInline::CustomEmojiInline(QString id, QString name, std::optional<QString> serverId, bool animated,
                                     double size, QObject* parent)
    : QObject(parent), _id(std::move(id)), _name(std::move(name)), _serverId(std::move(serverId)),
      _animated(animated), _size(size) {
    // Another look-up may bring this emoji into the cache. An entry that was marked missing
    // recovers here as well, since takeFromCache() clears the flag; once resolved, later cache
    // changes are ignored.
    connect(&CustomEmojiService::instance(), &CustomEmojiService::cacheChanged, this, [this] {
        if (_emoji)
            return;
        takeFromCache();
        if (_emoji)
            emit changed();
    });
    tryResolve();
}

void CustomEmojiInline::setToken(QString id, QString name, std::optional<QString> serverId, bool animated) {
    // Compared before the members are overwritten. A changed name or animated flag keeps the
    // record and emits nothing, so the caller has to repaint by itself.
    const bool sameEmoji = id == _id && serverId == _serverId;
    _id = std::move(id);
    _name = std::move(name);
    _serverId = std::move(serverId);
    _animated = animated;
    if (sameEmoji)
        return;
    _emoji.reset();
    _loading = false;
    _missing = false;
    tryResolve();
}

void CustomEmojiInline::takeFromCache() {
    _emoji = CustomEmojiService::instance().fromCache(_id);
    if (_emoji) {
        _loading = false;
        _missing = false;
    }
}

// A cache hit or a known missing id is settled here without changed(); the caller reads the new
// state directly.
void CustomEmojiInline::tryResolve() {
    takeFromCache();
    if (_emoji)
        return;
    if (CustomEmojiService::instance().isMissing(_id)) {
        _missing = true;
        return;
    }
    _loading = true;
    spawn(lookUp(), this, QStringLiteral("resolving custom emoji"));
}

QCoro::Task<> CustomEmojiInline::lookUp() {
    // The object may be deleted during the wait, so `self` is tested before any member is read
    // again.
    QPointer<CustomEmojiInline> self(this);
    // A newer look-up raises the counter: if the first one ends after a second has started, it
    // compares 1 with 2 and leaves the state alone.
    const quint64 generation = ++_lookUps;
    const QStringList ids{_id};
    const std::optional<QString> serverId = _serverId;
    bool failed = false;
    try {
        CustomEmojiService& service = CustomEmojiService::instance();
        if (serverId) {
            QList<CustomEmoji> found = co_await service.resolveFromServer(*serverId, ids);
            // The returned list is not needed, because takeFromCache() picks the record by id
            // afterwards.
            Q_UNUSED(found);
        } else {
            QList<CustomEmoji> found = co_await service.resolve(ids);
            Q_UNUSED(found);
        }
    } catch (...) {
        failed = true;
    }
    if (!self || generation != _lookUps)
        co_return;
    _loading = false;
    if (failed) {
        _missing = true;
    } else {
        takeFromCache();
        _missing = !_emoji;
    }
    emit changed();
}

bool CustomEmojiInline::isAnimated() const {
    return _animated || (_emoji && _emoji->animated);
}

bool CustomEmojiInline::showsFallback() const {
    if (_missing)
        return true;
    if (!_emoji)
        return false;
    // A still image's entry is keyed by its decode size: ask about the one last painted.
    return ImageStore::instance().state(customEmojiImageRequest(*_emoji, isAnimated(), _size, _paintRatio)) ==
           ImageState::failed;
}

double CustomEmojiInline::fallbackFontSize(double size) {
    // Size 22 gives 12.1, size 16 is raised from 8.8 to 10, and size 40 is lowered from 22 to 14.
    return std::clamp(0.55 * size, 10.0, 14.0);
}

QSizeF CustomEmojiInline::size() const {
    if (!showsFallback())
        return {_size, _size};
    const QFontMetricsF metrics(appFont(fallbackFontSize(_size)));
    return {metrics.horizontalAdvance(shortcode()), _size};
}

void CustomEmojiInline::paint(QPainter& painter, const QRectF& box) const {
    const QRectF square(box.topLeft(), QSizeF(_size, _size));
    if (_emoji && !showsFallback()) {
        // Stored before the image is requested, so that showsFallback() later asks for the same
        // cache entry.
        _paintRatio = painter.device() ? painter.device()->devicePixelRatioF() : 2.0;
        if (const auto image =
                ImageStore::instance().image(customEmojiImageRequest(*_emoji, isAnimated(), _size, _paintRatio))) {
            // A 64 x 32 image in a 22 px square becomes 22 x 11 and sits 5.5 px below the square's
            // top.
            const QSizeF fitted = QSizeF(image->size()).scaled(square.size(), Qt::KeepAspectRatio);
            const QRectF target(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, *image);
            painter.restore();
        }
        // An image that has not arrived yet leaves the square empty rather than showing the
        // shortcode.
        return;
    }
    if (_loading) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::onSurfaceAlpha(0.06));
        painter.drawRoundedRect(square, 0.18 * _size, 0.18 * _size);
        painter.restore();
        return;
    }
    if (showsFallback()) {
        painter.save();
        painter.setFont(appFont(fallbackFontSize(_size)));
        painter.setPen(AppColors::onSurface70());
        // The rectangle takes its width from size(), not from `box`, so the shortcode gets its
        // full measured width.
        painter.drawText(QRectF(box.topLeft(), size()), Qt::AlignCenter, shortcode());
        painter.restore();
    }
}

} // namespace belmiq
