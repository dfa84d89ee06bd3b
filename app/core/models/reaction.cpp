/*
 * Reads reactions and tippers from JSON; reactions can also be written back under the same keys.
 */
#include "core/models/reaction.h"

#include "core/models/record_reading.h"

namespace belmiq {

Reaction Reaction::fromJson(const Json& json) {
    const JsonReader r(json);
    return {r.text("emoji"), r.integer("count"), textFormList(r, "user_ids")};
}

Json Reaction::toJson() const {
    return {{"emoji", emoji}, {"count", count}, {"user_ids", userIds}};
}

QString Reaction::toString() const {
    // Both values go into one arg call, so a marker inside the emoji text is not replaced.
    return QStringLiteral("Reaction(emoji: %1, count: %2)").arg(emoji, QString::number(count));
}

Tipper Tipper::fromJson(const Json& json) {
    const JsonReader r(json);
    return {r.tolerantText("user_id"), r.optTolerantText("hat_id")};
}

} // namespace belmiq
