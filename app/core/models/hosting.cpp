/*
 * Builds the hosting records from JSON objects, with a fresh JsonReader for each. Dates pass
 * through one lenient helper, so a bad date becomes none while a wrongly typed flag or number
 * still fails the whole read. The plan lookup works on the catalogue's list in the order it was
 * received.
 */
#include "core/models/hosting.h"

#include "core/models/record_reading.h"

namespace belmiq {

namespace {

std::optional<QDateTime> localDate(const JsonReader& r, const char* key) {
    const auto text = r.nonEmptyText(key);
    const auto time = text ? parseIsoTime(*text) : std::nullopt;
    // Only the zone changes, not the instant: 12:00Z becomes 14:00 on a machine at UTC+2.
    return time ? std::optional<QDateTime>(time->toLocalTime()) : std::nullopt;
}

} // namespace

HostingPlan HostingPlan::fromJson(const Json& json) {
    const JsonReader r(json);
    // Filled by position, so the order here must match the member order in the struct.
    return {r.text("size"), r.truncated("recommended_members")};
}

HostingCatalog HostingCatalog::fromJson(const Json& json) {
    const JsonReader r(json);
    return {r.boolean("enabled"), r.text("base_domain"), r.list<HostingPlan>("plans", &HostingPlan::fromJson)};
}

// Stops before the last plan, so an empty list, an unknown size and the largest plan all end in
// none. With sizes S, M, L, asking for M gives L and asking for L gives none.
std::optional<HostingPlan> HostingCatalog::largerThan(const QString& size) const {
    for (qsizetype i = 0; i + 1 < plans.size(); ++i) {
        if (plans[i].size == size)
            return plans[i + 1];
    }
    return std::nullopt;
}

HostingStatus HostingStatus::fromJson(const Json& json) {
    const JsonReader r(json);
    HostingStatus status;
    status.serverId = r.text("server_id");
    status.subdomain = r.text("subdomain");
    status.size = r.text("size");
    status.status = r.text("status");
    status.url = r.text("url");
    status.error = r.text("error");
    status.done = r.boolean("done");
    status.resuming = r.boolean("resuming");
    status.deleteAfter = localDate(r, "delete_after");
    status.reservedUntil = localDate(r, "reserved_until");
    status.phase = r.text("phase");
    status.phaseAt = localDate(r, "phase_at");
    status.startedAt = localDate(r, "started_at");
    status.reachable = r.boolean("reachable");
    return status;
}

HostingExport HostingExport::fromJson(const Json& json) {
    const JsonReader r(json);
    return {r.text("download_url"), r.truncated("size_bytes"), r.truncated("expires_in")};
}

} // namespace belmiq
