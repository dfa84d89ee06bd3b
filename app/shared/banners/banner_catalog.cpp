/*
 * Holds the fixed list of banners and remembers which one each user wears. The list is built from
 * a table on first use, and ids arriving as JSON are checked against it before they enter a
 * least-recently-used cache keyed by user. A changed record or a clearing of that cache schedules
 * a changed() signal, which is sent later from the event loop so that a burst of changes is
 * announced once.
 */
#include "shared/banners/banner_catalog.h"

#include "core/cache/lru_cache.h"
#include "core/l10n/translations.h"
#include "core/theme/color_math.h"
#include "shared/utils/cosmetic_caches.h"

namespace belmiq {

namespace {

struct BannerRow {
    const char* id;
    const char* name;
    BannerTier tier;
    QRgb color;
    QRgb color2; // 0 for none
    BannerPattern pattern;
    BannerEffect effect;
};

using T = BannerTier;
using P = BannerPattern;
using E = BannerEffect;

// clang-format off
constexpr BannerRow kBannerRows[] = {
    {"red", "Red", T::plain, 0xFFD64545, 0, P::none, E::none},
    {"orange", "Orange", T::plain, 0xFFEE8434, 0, P::none, E::none},
    {"yellow", "Yellow", T::plain, 0xFFF2C94C, 0, P::none, E::none},
    {"green", "Green", T::plain, 0xFF3FAE6A, 0, P::none, E::none},
    {"teal", "Teal", T::plain, 0xFF2BA7A0, 0, P::none, E::none},
    {"blue", "Blue", T::plain, 0xFF3D7BE0, 0, P::none, E::none},
    {"purple", "Purple", T::plain, 0xFF8E5BD6, 0, P::none, E::none},
    {"pink", "Pink", T::plain, 0xFFE56BA8, 0, P::none, E::none},
    {"black", "Black", T::plain, 0xFF24242B, 0, P::none, E::none},
    {"white", "White", T::plain, 0xFFEDEDF0, 0, P::none, E::none},
    {"stripes", "Stripes", T::pattern, 0xFF2E5AA8, 0xFFF2F2F2, P::stripes, E::none},
    {"chevron", "Chevron", T::pattern, 0xFFB8322F, 0xFFF4D35E, P::chevron, E::none},
    {"checker", "Checker", T::pattern, 0xFF1F1F26, 0xFFE9E9EE, P::checker, E::none},
    {"stars", "Stars", T::pattern, 0xFF1C2E5C, 0xFFF7E08A, P::stars, E::none},
    {"waves", "Waves", T::pattern, 0xFF15707A, 0xFFA7E8E1, P::waves, E::none},
    {"runes", "Runes", T::pattern, 0xFF3A2A4F, 0xFFB794F6, P::runes, E::none},
    {"aurora", "Aurora", T::animated, 0xFF0E2433, 0xFF5BF0B5, P::none, E::aurora},
    {"embers", "Embers", T::animated, 0xFF3B1210, 0xFFFF9A3C, P::none, E::embers},
    {"royal", "Royal", T::animated, 0xFF5B1A6E, 0xFFE8C46A, P::none, E::royal},
    {"storm", "Storm", T::animated, 0xFF2A3140, 0xFFCFE3FF, P::none, E::storm},
};
// clang-format on

QList<BannerItem> buildBannerCatalog() {
    QList<BannerItem> items;
    for (const BannerRow& row : kBannerRows) {
        // A zero second colour becomes none here, so readers of the catalogue need not know the
        // table's marker. Ids and names are read as Latin-1, which table entries must keep to.
        items.append(BannerItem{QString::fromLatin1(row.id), QString::fromLatin1(row.name), row.tier, QColor(row.color),
                                row.color2 ? std::optional<QColor>(QColor(row.color2)) : std::nullopt, row.pattern,
                                row.effect});
    }
    return items;
}

// The value is itself optional: an entry holding none records that the user wears no banner, while
// a missing entry means nothing is recorded.
LruCache<QString, std::optional<QString>>& wornBannerCache() {
    static LruCache<QString, std::optional<QString>> banners(kCosmeticCacheUsers);
    return banners;
}

} // namespace

bool BannerItem::isLight() const {
    return relativeLuminance(color) > 0.5;
}

// The id is the ARGB value in decimal, so opaque black becomes "plain:4278190080". Such ids are
// not in the catalogue, and bannerById() does not find them.
BannerItem BannerItem::plain(const QColor& colour) {
    return BannerItem{QStringLiteral("plain:") + QString::number(colour.rgba()), QString(), BannerTier::plain, colour,
                      std::nullopt, BannerPattern::none, BannerEffect::none};
}

const QList<BannerItem>& bannerCatalog() {
    // Built once and not changed afterwards, so the pointers bannerById() hands out stay valid
    // while the program runs.
    static const QList<BannerItem> items = buildBannerCatalog();
    return items;
}

const BannerItem* bannerById(const std::optional<QString>& id) {
    if (!id || id->isEmpty())
        return nullptr;
    for (const BannerItem& item : bannerCatalog()) {
        if (item.id == *id)
            return &item;
    }
    return nullptr;
}

// Null, another JSON type, an empty text and an unknown id all end as none. The match is exact:
// "red" passes, "Red" does not.
std::optional<QString> resolveBanner(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    const QString id = jsonToQString(value);
    return bannerById(id) ? std::optional<QString>(id) : std::nullopt;
}

QString bannerDisplayName(const BannerItem& item) {
    return l10n::trOr(QStringLiteral("banner_") + item.id, item.name);
}

void rememberBanner(const QString& userId, const Json& value) {
    if (userId.isEmpty())
        return;
    const std::optional<QString> banner = resolveBanner(value);
    LruCache<QString, std::optional<QString>>& record = wornBannerCache();
    // The outer optional tells whether there is an entry, the inner one whether a banner is worn.
    // An unchanged record ends here without a signal, but the first word that a user wears none is
    // stored and announced, since it changes what bannerKnown() answers.
    if (record.containsKey(userId) && record.get(userId) == std::optional<std::optional<QString>>(banner))
        return;
    record.put(userId, banner);
    bannerChanges().schedule();
}

std::optional<QString> bannerOf(const std::optional<QString>& userId) {
    if (!userId)
        return std::nullopt;
    // A user without a record and one known to wear nothing both read as none; bannerKnown() tells
    // them apart.
    return wornBannerCache().get(*userId).value_or(std::nullopt);
}

bool bannerKnown(const QString& userId) {
    return wornBannerCache().containsKey(userId);
}

// Given {"banners": {"u1": "red", "u2": null}}, it records red for u1 and none for u2. Users not
// listed keep their record, and an event of another shape changes nothing.
void applyBannersChanged(const Json& event) {
    if (!event.is_object())
        return;
    const auto banners = event.find("banners");
    if (banners == event.end() || !banners->is_object())
        return;
    for (const auto& [userId, value] : banners->items())
        rememberBanner(QString::fromStdString(userId), value);
}

void clearWornBanners() {
    if (wornBannerCache().length() == 0)
        return;
    wornBannerCache().clear();
    bannerChanges().schedule();
}

// The first call queues the signal and later ones return until it runs, so an event that changes
// fifty users emits changed() once, after the cache holds them all.
void BannerChanges::schedule() {
    if (_scheduled)
        return;
    _scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a slot that changes a banner again can schedule the
            // next one instead of having it swallowed.
            _scheduled = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

// The object belongs to the thread that first calls this, and its queued signals need that
// thread's event loop to run.
BannerChanges& bannerChanges() {
    static BannerChanges changes;
    return changes;
}

} // namespace belmiq
