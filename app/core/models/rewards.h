#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

// An item of the cosmetic catalogue: a hat, weapon, banner or token.
struct RewardItem {
    QString id;
    QString kind; // "hat", "weapon", "banner" or another kind of the catalogue
    QString ref;  // the key of the item in the compiled-in catalogue of its kind
    QString name;
    QString rarity = QStringLiteral("common");
    qint64 sortOrder = 0;
    Json metadata = Json::object();
    std::optional<qint64> priceSparks;

    static RewardItem fromJson(const Json& json);

    // The metadata's non-empty "variant" text.
    std::optional<QString> variant() const;
    bool isWeapon() const { return kind == u"weapon"; }
};

// An item the user owns.
struct RewardGrant {
    QString itemId;
    QString kind;
    QString ref;
    QString name;
    QString rarity = QStringLiteral("common");
    QString source; // what granted it: a rule's trigger, "register", "marble_kingdom", ...
    std::optional<QString> note;
    bool isNew = false;

    static RewardGrant fromJson(const Json& json);

    bool isWeapon() const { return kind == u"weapon"; }
    bool isBanner() const { return kind == u"banner"; }
    // A voucher that lets the user choose a banner.
    bool isBannerVoucher() const { return itemId == u"token:banner_choice"; }
};

// An event that grants an item.
struct RewardRule {
    QString trigger; // also the key of the rule's quest progress
    QString itemId;
    bool enabled = true;
    qint64 sparks = 0; // given with the item

    static RewardRule fromJson(const Json& json);
};

struct QuestProgress {
    qint64 current = 0;
    qint64 target = 0;

    static QuestProgress fromJson(const Json& json);
    // current / target clamped to 0..1; 0 without a target.
    double fraction() const;
};

// One user's rewards state.
struct Rewards {
    QList<RewardItem> items; // the catalogue
    QList<RewardGrant> owned;
    QList<RewardRule> rules;
    std::optional<QString> wornHatId;
    std::optional<QString> wornWeaponId;
    std::optional<QString> wornBannerId;
    qint64 streakDays = 0;
    bool collectionPublic = true;
    qint64 unseenCount = 0;
    bool onboarded = true;
    QMap<QString, QuestProgress> progress; // by quest trigger

    // Lists and progress of the wrong shape read as empty; a wrong type inside an element fails.
    static Rewards fromJson(const Json& json);

    // The new grants, latest first.
    QList<RewardGrant> unseen() const;
    // Each item id with its last owned grant, in first-seen order of the ids.
    QList<QPair<QString, RewardGrant>> ownedByItemId() const;
    // The refs of catalogue hats (weapons) the user owns, in catalogue order.
    QStringList ownedHatRefs() const;
    QStringList ownedWeaponRefs() const;
    std::optional<QString> kingsSwordVariantFromCatalog() const;
    bool inMarbleKingdom() const;

private:
    QStringList ownedRefsOfKind(const QString& kind) const;
};

// Another user's public collection.
struct RewardCollection {
    QList<RewardGrant> owned;
    qint64 total = 0;

    static RewardCollection fromJson(const Json& json);

    QList<RewardGrant> hats() const;
    QList<RewardGrant> weapons() const;
};

} // namespace belmiq
