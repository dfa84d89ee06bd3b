/*
 * Converts roles and permission overrides to and from JSON, and picks the colour and icon that
 * represent a member with several roles. Both choices run through highestIndex, which differs only
 * in the test a candidate must pass. The chosen colour is still raw text, and roleColorOf turns it
 * into a QColor or rejects it. Whether icons appear at all is a separate question, answered by
 * roleIconsShown.
 */
#include "core/models/role.h"

#include "core/config/app_mode_controller.h"
#include "core/models/record_reading.h"
#include "core/models/server.h"

namespace belmiq {

namespace {

// Gives "nothing set" a single form, so users of hatId and iconUrl need to test only for none.
std::optional<QString> nonEmptyOrNone(const std::optional<QString>& text) {
    return hasText(text) ? text : std::nullopt;
}

// The index of the first entry with the greatest position among those `qualifies` accepts.
template <typename Candidate, typename Qualifies>
qsizetype highestIndex(const QList<Candidate>& candidates, Qualifies qualifies) {
    // -1 means nothing has qualified yet, and it must be tested before `chosen` is used as an
    // index. The strict comparison keeps the earlier entry on a tie: positions 2, 5, 5 choose
    // index 1.
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (qualifies(candidates[i]) && (chosen < 0 || candidates[i].position > candidates[chosen].position))
            chosen = i;
    }
    return chosen;
}

} // namespace

Role Role::fromJson(const Json& json) {
    const JsonReader r(json);
    Role role;
    role.id = r.text("id");
    role.name = r.text("name");
    role.color = r.text("color");
    role.position = r.integer("position");
    role.permissions = r.integer("permissions");
    role.isDefault = r.boolean("is_default");
    role.hatId = nonEmptyOrNone(r.optText("hat_id"));
    role.iconUrl = nonEmptyOrNone(r.optText("icon_url"));
    role.createdAt = r.optText("created_at");
    return role;
}

// An empty hat or icon read by fromJson was turned into none there, so it is not written back as
// "".
Json Role::toJson() const {
    return {
        {"id", id},
        {"name", name},
        {"color", color},
        {"position", position},
        {"permissions", permissions},
        {"is_default", isDefault},
        {"hat_id", nullable(hatId)},
        {"icon_url", nullable(iconUrl)},
        {"created_at", nullable(createdAt)},
    };
}

QString Role::toString() const {
    return QStringLiteral("Role(id: %1, name: %2)").arg(id, name);
}

PermissionOverride PermissionOverride::fromJson(const Json& json) {
    const JsonReader r(json);
    // Filled by position in declaration order; swapping allow and deny would compile and reverse
    // the override's meaning.
    return {r.text("id"),        r.text("channel_id"), r.text("target_type"),
            r.text("target_id"), r.integer("allow"),   r.integer("deny")};
}

Json PermissionOverride::toJson() const {
    return {
        {"id", id},
        {"channel_id", channelId},
        {"target_type", targetType},
        {"target_id", targetId},
        {"allow", allow},
        {"deny", deny},
    };
}

QString PermissionOverride::toString() const {
    return QStringLiteral("PermissionOverride(id: %1, targetType: %2, targetId: %3)")
        .arg(id, targetType, targetId);
}

// The text is tested only for being blank, not for being a valid colour, so an unreadable colour
// on the highest role still wins over a good one below it.
std::optional<QString> highestRoleColorHex(const QList<RoleColorCandidate>& roles) {
    const qsizetype chosen =
        highestIndex(roles, [](const RoleColorCandidate& role) { return !role.color.trimmed().isEmpty(); });
    return chosen < 0 ? std::nullopt : std::optional<QString>(roles[chosen].color);
}

std::optional<RoleIcon> highestRoleIcon(const QList<RoleIconCandidate>& roles) {
    // A role without a usable icon is skipped, so the next highest one with an icon is shown. This
    // test also guarantees that the chosen iconUrl holds a value when it is dereferenced below.
    const qsizetype chosen = highestIndex(roles, [](const RoleIconCandidate& role) {
        return role.iconUrl && !role.iconUrl->trimmed().isEmpty();
    });
    if (chosen < 0)
        return std::nullopt;
    return RoleIcon{roles[chosen].iconUrl->trimmed(), roles[chosen].name};
}

std::optional<RoleIcon> highestRoleIconOfMaps(const Json& roles) {
    if (!roles.is_array() || roles.empty())
        return std::nullopt;
    QList<RoleIconCandidate> candidates;
    for (const Json& element : roles) {
        if (!element.is_object())
            continue;
        const JsonReader r(element);
        // An element without an icon stays in the list and is passed over by highestRoleIcon. A
        // missing position counts as 0, which still beats a negative one.
        candidates.append({r.nonEmptyText("icon_url"), r.nonEmptyText("name").value_or(QString()),
                           r.looseInt("position").value_or(0)});
    }
    return highestRoleIcon(candidates);
}

// Without a server the answer is false, even in self-hosted mode.
bool roleIconsShown(const Server* server) {
    return server && (server->supercharged || AppModeController::isRivovur());
}

// "#3366ff" loses its "#", gains "FF" in front and becomes 0xFF3366FF, an opaque colour. Eight
// digits are used as they are, with the first two as alpha.
std::optional<QColor> roleColorOf(const QString& text) {
    QString hex = text.trimmed();
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    // Only six or eight digits name a colour; "abc" would otherwise be read as a transparent
    // one and hide the name.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    const quint32 value = hex.toUInt(&ok, 16);
    // Fails on letters outside the hex digits, as in "gg0000", which has passed the length test.
    if (!ok)
        return std::nullopt;
    // fromRgba keeps the alpha byte; QColor's constructor from a QRgb would ignore it.
    return QColor::fromRgba(value);
}

} // namespace belmiq
