/*
 * Keeps parsed hat and weapon art in one store for the whole process and composes a fighter from
 * it. Loading and drawing are separate steps: load fills the store by key, while the lookups and
 * the fighter painter just read it, so art that was not loaded first is left out of the picture.
 * Drawing with a device scale goes through cached sprites, made on first use; without one the
 * vector art is rendered directly. The store has no lock, so its callers have to share one thread.
 */
#include "features/voice/widgets/marble_world/world_battle_art.h"

#include "features/voice/widgets/marble_world/marble_world_models.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_placement.h"
#include "shared/weapons/weapon_catalog.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <map>
#include <numbers>

namespace belmiq {

namespace {

struct ArtStore {
    // Entries are not removed, so a renderer held here keeps its address and the sprite map can
    // use that address as a key.
    QHash<QString, WorldArtPicture> pictures;
    // Keyed by the renderer's identity: a picture's sprites by quantised scale.
    std::map<const QSvgRenderer*, std::map<double, QImage>> sprites;
    // Counts attempts, so art that fails to parse adds one on every try.
    int parses = 0;
};

ArtStore& store() {
    static ArtStore art;
    return art;
}

void loadKey(const QString& key, const QString& svg) {
    ArtStore& art = store();
    if (art.pictures.contains(key))
        return;
    ++art.parses;
    auto renderer = std::make_shared<QSvgRenderer>(svg.toUtf8());
    if (!renderer->isValid())
        return;
    const QRectF box = renderer->viewBoxF();
    art.pictures.insert(key, {renderer, box.size()});
}

// The pointer leads into the hash, where a later insert may move entries. Use it before the next
// load and do not store it.
const WorldArtPicture* picture(const QString& key) {
    auto found = store().pictures.constFind(key);
    return found == store().pictures.constEnd() ? nullptr : &found.value();
}

void drawArt(QPainter& painter, const WorldArtPicture& art, std::optional<double> pixels) {
    if (pixels) {
        double scale = 0;
        if (const QImage* image = WorldBattleArt::sprite(art, *pixels, &scale)) {
            // A sprite carries a margin of a quarter of the picture on each side, so it is drawn
            // from that far up and left. A 64 by 64 picture at scale 2 is a 192 pixel image, drawn
            // 96 units wide from (-16, -16).
            const QPointF pad(art.size.width() / 4, art.size.height() / 4);
            painter.drawImage(QRectF(-pad, QSizeF(image->width() / scale, image->height() / scale)), *image);
            return;
        }
    }
    art.svg->render(&painter, QRectF(QPointF(0, 0), art.size));
}

void wearOn(QPainter& painter, QPointF centre, const Hat& hat, const WorldArtPicture& art,
            std::optional<double> pixels, double heading) {
    const HatPlacement placement = wornPlacement(hat, 28);
    const double s = placement.size / art.size.width();
    painter.save();
    painter.translate(centre);
    // A fighter facing left gets a mirrored hat. The flip comes before the offset below, so a hat
    // that sits off centre moves to the other side as well.
    if (std::cos(heading) < 0)
        painter.scale(-1, 1);
    // The placement is measured from the corner of the 28-unit face box, whose centre is (14, 14).
    painter.translate(placement.left - 14, placement.top - 14);
    painter.scale(s, s);
    // The painter is now scaled by s, so the sprite needs that factor too: 2 pixels per unit and s
    // = 0.5 ask for scale 1.
    drawArt(painter, art, pixels ? std::optional(*pixels * s) : std::nullopt);
    painter.restore();
}

} // namespace

QString WorldBattleArt::hatKey(const QString& id) {
    return QStringLiteral("hat:") + id;
}

QString WorldBattleArt::weaponKey(const QString& id) {
    if (id == QLatin1String("kings_sword")) {
        // The variant is part of the key, so each variant has its own parsed art. An empty variant
        // shares the key ending in "@regal".
        const QString variant = kingsSwordVariant();
        return QStringLiteral("weapon:kings_sword@") +
               (variant.isEmpty() ? QStringLiteral("regal") : variant);
    }
    return QStringLiteral("weapon:") + id;
}

void WorldBattleArt::load(const WorldBattleSide& side) {
    load(side.hat, side.weapon);
}

void WorldBattleArt::load(const std::optional<QString>& hatId, const std::optional<QString>& weaponId) {
    if (const Hat* hat = hatById(hatId)) {
        loadKey(hatKey(hat->id), hat->svg());
        if (const auto back = hat->backSvg())
            loadKey(hatKey(hat->id) + QStringLiteral(":back"), *back);
    }
    if (const Weapon* weapon = weaponById(weaponId))
        loadKey(weaponKey(weapon->id), weapon->svg());
}

const WorldArtPicture* WorldBattleArt::hat(const std::optional<QString>& id) {
    return id ? picture(hatKey(*id)) : nullptr;
}

const WorldArtPicture* WorldBattleArt::hatBack(const std::optional<QString>& id) {
    return id ? picture(hatKey(*id) + QStringLiteral(":back")) : nullptr;
}

const WorldArtPicture* WorldBattleArt::weapon(const std::optional<QString>& id) {
    return id ? picture(weaponKey(*id)) : nullptr;
}

// Rounding up means a sprite is normally shrunk when drawn, not enlarged. For 1.5, four times the
// logarithm is 2.34, which becomes 3 and gives 2^0.75, about 1.68. The input must be above 0.
double WorldBattleArt::spriteScale(double pixels) {
    const double s = std::pow(2.0, std::ceil(4 * std::log2(pixels)) / 4);
    return std::clamp(s, 1.0 / 16, 16.0);
}

const QImage* WorldBattleArt::sprite(const WorldArtPicture& art, double pixels, double* scaleOut) {
    if (!std::isfinite(pixels) || pixels <= 0 || art.size.width() <= 0 || art.size.height() <= 0)
        return nullptr;
    const double s = spriteScale(pixels);
    auto& sprites = store().sprites[art.svg.get()];
    auto found = sprites.find(s);
    if (found == sprites.end()) {
        const QPointF pad(art.size.width() / 4, art.size.height() / 4);
        QImage image(int(std::ceil((art.size.width() + 2 * pad.x()) * s)),
                     int(std::ceil((art.size.height() + 2 * pad.y()) * s)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is moved into the cache; an image
            // must not be moved while it is being painted on.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(s, s);
            painter.translate(pad);
            art.svg->render(&painter, QRectF(QPointF(0, 0), art.size));
        }
        found = sprites.emplace(s, std::move(image)).first;
    }
    if (scaleOut)
        *scaleOut = s;
    // Map nodes stay where they are when others are added, so this pointer outlives later sprite
    // calls.
    return &found->second;
}

int WorldBattleArt::spriteCount() {
    int count = 0;
    for (const auto& [_, sprites] : store().sprites)
        count += int(sprites.size());
    return count;
}

int WorldBattleArt::parseCount() {
    return store().parses;
}

// The order of drawing makes the layers: hat back, face, hit flash, ring, weapon, hat front. The
// front and back art are looked up through the hat, so when either exists the hat pointer is
// valid.
void paintWorldFighter(QPainter& painter, QPointF centre, const WorldFaceBody& body, const QColor& ring,
                       const std::optional<QString>& hatId, const std::optional<QString>& weaponId,
                       double heading, double hitFlash, std::optional<double> pixels, double swingArc) {
    const Hat* hat = hatById(hatId);
    const WorldArtPicture* front = hat ? WorldBattleArt::hat(hat->id) : nullptr;
    const WorldArtPicture* back = hat ? WorldBattleArt::hatBack(hat->id) : nullptr;
    const WorldArtPicture* weaponArt = WorldBattleArt::weapon(weaponId);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (back)
        wearOn(painter, centre, *hat, *back, pixels, heading);
    painter.save();
    painter.translate(centre);
    body(painter);
    painter.restore();
    if (hitFlash > 0) {
        painter.setPen(Qt::NoPen);
        // A flash of 0.5 gives a white of alpha 89; a full flash stops at 70 per cent, so the face
        // stays visible.
        painter.setBrush(QColor(255, 255, 255, int(std::lround(255 * std::clamp(hitFlash * 0.7, 0.0, 1.0)))));
        painter.drawEllipse(centre, 14, 14);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring, 2.5));
    painter.drawEllipse(centre, 14, 14);
    if (weaponArt) {
        const Weapon* weapon = weaponById(weaponId);
        painter.save();
        painter.translate(centre);
        // With the art's tip upwards, heading 0 and no swing turn it by about 121.5 degrees: the
        // grip sits a quarter turn clockwise from the tip's direction, and the tip points 31.5
        // degrees clockwise of the heading.
        painter.rotate((std::numbers::pi / 2 + heading + 0.55 + swingArc) * 180 / std::numbers::pi);
        painter.translate(hat && hat->altGrip ? 18.9 : 13.3, -0.7);
        const double k = weapon ? weapon->variantScale() : 1.0;
        const double m = k * 39.2 / weaponArt->size.width();
        painter.scale(m, m);
        // Puts the grip, centred and 84 per cent down the picture, on the point reached so far, so
        // scaling leaves the hand in place.
        painter.translate(-weaponArt->size.width() / 2, -0.84 * weaponArt->size.height());
        drawArt(painter, *weaponArt, pixels ? std::optional(*pixels * m) : std::nullopt);
        painter.restore();
    }
    if (front)
        wearOn(painter, centre, *hat, *front, pixels, heading);
    painter.restore();
}

} // namespace belmiq
