#pragma once

#include "core/models/role.h"
#include "core/utils/json.h"

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

// The two colours another person's hat is painted in.
struct HatTint {
    QColor accent;
    QColor second;

    bool operator==(const HatTint& other) const { return accent == other.accent && second == other.second; }
    // "HatTint(#rrggbb, #rrggbb)".
    QString toString() const;
};

size_t qHash(const HatTint& tint, size_t seed = 0);

// The tint of a person who has none remembered.
HatTint defaultHatTint();

// Resolvers. The global ones let through only catalogue ids; the per-community ones pass role
// hat ids on as the roles carry them.
std::optional<QString> resolveGlobalHat(const Json& value);
// The global hat of a profile object's "worn_hat_id"; none for anything but an object.
std::optional<QString> resolveHatFromProfile(const Json& profile);
// A text worn id is the member's choice ("" = no hat); anything else counts as no choice.
std::optional<QString> legacyResolveWornHat(const QList<Role>& roles, const Json& wornHatId);
// A member object as the community API sends it: the profile's global hat first, else the hat
// its roles grant.
std::optional<QString> resolveWornHatFromMember(const Json& member);

// An opaque colour of a "#rrggbb" text; none for anything else.
std::optional<QColor> parseAccentColor(const Json& value);
std::optional<QColor> parseAccentColor(const std::optional<QString>& text);

// Remembers (or, when the accent does not parse, forgets) a person's hat colours.
void rememberHatTint(const QString& userId, const std::optional<QString>& accent,
                     const std::optional<QString>& second);
// None for no id, an empty id or the signed-in user (whose hats follow the theme); otherwise
// the remembered tint or the default one.
std::optional<HatTint> hatTintOf(const std::optional<QString>& userId);
// Forgets every remembered tint (sign-out).
void clearHatTints();

} // namespace belmiq
