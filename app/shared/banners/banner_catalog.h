#pragma once

#include "core/utils/json.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace belmiq {

enum class BannerTier { plain, pattern, animated };
enum class BannerPattern { none, stripes, chevron, checker, stars, waves, runes };
enum class BannerEffect { none, aurora, embers, royal, storm };

struct BannerItem {
    QString id;
    QString name; // built-in English name, the translation's fallback
    BannerTier tier = BannerTier::plain;
    QColor color;
    std::optional<QColor> color2; // the pattern's or the effect's colour
    BannerPattern pattern = BannerPattern::none;
    BannerEffect effect = BannerEffect::none;

    // Relative luminance of the base colour above 0.5.
    bool isLight() const;
    // A run-time plain flag of one colour ("plain:" + ARGB in decimal), painted only.
    static BannerItem plain(const QColor& colour);

    bool operator==(const BannerItem& other) const { return id == other.id; }
};

// All 20 banners in catalogue order.
const QList<BannerItem>& bannerCatalog();
// The catalogue banner of an id (exact, case-sensitive); nullptr for none or an unknown id.
const BannerItem* bannerById(const std::optional<QString>& id);
// The value when it is a non-empty text naming a catalogue banner.
std::optional<QString> resolveBanner(const Json& value);
QString bannerDisplayName(const BannerItem& item);

// The worn-banner record: a user can be unknown, known to wear none, or wear a banner.
void rememberBanner(const QString& userId, const Json& value);
std::optional<QString> bannerOf(const std::optional<QString>& userId);
bool bannerKnown(const QString& userId);
// Applies a "banners_changed" socket event: its "banners" object maps user ids to banner ids.
void applyBannersChanged(const Json& event);
// Forgets every remembered banner (sign-out) and notifies.
void clearWornBanners();

// Tells views that remembered banners changed. A burst of changes in one run of the event
// loop (a page of profiles being parsed) gives one notification, after that run.
class BannerChanges : public QObject {
    Q_OBJECT
public:
    void schedule();

signals:
    void changed();

private:
    bool _scheduled = false;
};

BannerChanges& bannerChanges();

} // namespace belmiq
