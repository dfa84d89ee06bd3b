#include "core/models/billing.h"

#include "core/models/record_reading.h"

namespace belmiq {

namespace {

std::optional<QDateTime> zonedDate(const JsonReader& r, const char* key) {
    const auto text = r.optText(key);
    if (!text)
        return std::nullopt;
    const auto time = parseIsoTime(*text);
    if (!time)
        throw JsonFormatError(std::string("\"") + key + "\": expected an ISO 8601 date");
    return time;
}

QString requiredText(const JsonReader& r, const char* key) {
    const auto text = r.optText(key);
    if (!text)
        throw JsonFormatError(std::string("\"") + key + "\": expected a string");
    return *text;
}

} // namespace

SubscriptionInfo SubscriptionInfo::fromJson(const Json& json) {
    const JsonReader r(json);
    SubscriptionInfo info;
    info.tier = r.text("tier");
    info.interval = r.text("interval");
    info.status = r.text("status");
    const auto end = zonedDate(r, "current_period_end");
    if (!end)
        throw JsonFormatError("\"current_period_end\": missing");
    info.currentPeriodEnd = *end;
    info.cancelAt = zonedDate(r, "cancel_at");
    return info;
}

CheckoutResult CheckoutResult::fromJson(const Json& json) {
    const JsonReader r(json);
    requiredText(r, "session_id");
    return {requiredText(r, "checkout_url")};
}

} // namespace belmiq
