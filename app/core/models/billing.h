#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace belmiq {

// The billing subscription of a hosted server. Dates keep the zone their text states.
struct SubscriptionInfo {
    QString tier;     // "hosting_" and the size for a hosted server
    QString interval; // "monthly" or "yearly"
    QString status;   // the payment provider's subscription status
    QDateTime currentPeriodEnd;
    std::optional<QDateTime> cancelAt;

    // Throws JsonFormatError also when "current_period_end" is missing or not a date.
    static SubscriptionInfo fromJson(const Json& json);

    bool isPastDue() const { return status == u"past_due"; }
    bool isCanceled() const { return status == u"canceled"; }
    bool isCanceling() const { return cancelAt && !isCanceled(); }
};

// Where to pay: the hosted checkout page.
struct CheckoutResult {
    QString checkoutUrl;

    // Throws JsonFormatError unless "checkout_url" and "session_id" are texts.
    static CheckoutResult fromJson(const Json& json);
};

} // namespace belmiq
