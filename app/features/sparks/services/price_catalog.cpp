/*
 * Turns the core server's price list into a lookup table and formats its amounts as money text. A
 * load answers from the kept catalogue if there is one, else joins the fetch under way or starts a
 * new one. The fetch clears the in-flight slot itself and keeps only a non-empty result. Both
 * slots are process-wide and unlocked, so loads and resets must stay on one thread.
 */
#include "features/sparks/services/price_catalog.h"

#include "core/api/api_client.h"
#include "core/api/safe_api_call.h"
#include "core/api/shared_result.h"
#include "core/services/core_client.h"

#include <cmath>
#include <memory>
#include <optional>

namespace belmiq {

PriceCatalog PriceCatalog::fromJson(const Json& json) {
    PriceCatalog catalog;
    if (!json.is_object() || !json.contains("prices") || !json["prices"].is_object())
        return catalog;
    // An entry that is not an object or has no amount is left out, and the others still load.
    for (const auto& [key, entry] : json["prices"].items()) {
        if (!entry.is_object())
            continue;
        const JsonReader read(entry);
        const std::optional<qint64> amount = read.optTruncated("amount");
        if (!amount)
            continue;
        // money() compares with lower-case codes, so "EUR" left as sent would miss its branch and
        // print "12.50 EUR" instead of "€12.50".
        const QString currency = read.text("currency", QStringLiteral("usd")).toLower();
        catalog._prices.insert(QString::fromStdString(key), Price{*amount, currency});
    }
    return catalog;
}

const PriceCatalog& PriceCatalog::empty() {
    static const PriceCatalog none;
    return none;
}

QString PriceCatalog::amountOnly(const QString& tier, const QString& interval) const {
    const auto found = _prices.constFind(tier + u'_' + interval);
    if (found == _prices.constEnd() || found->amount == 0)
        return {};
    return money(found->amount, found->currency);
}

QString PriceCatalog::money(qint64 amount, const QString& currency) {
    // 1250 leaves a remainder of 50 and becomes "12.50"; 500 leaves none and stays in whole
    // numbers as "5".
    const QString number =
        amount % 100 == 0 ? QString::number(amount / 100) : QString::number(double(amount) / 100, 'f', 2);
    if (currency == u"usd")
        return u'$' + number;
    if (currency == u"eur")
        return QStringLiteral("€") + number;
    if (currency == u"gbp")
        return QStringLiteral("£") + number;
    if (currency == u"pln")
        return number + QStringLiteral(" zł");
    return number + u' ' + currency.toUpper();
}

namespace {
std::optional<PriceCatalog>& keptCatalog() {
    static std::optional<PriceCatalog> kept;
    return kept;
}
std::shared_ptr<SharedResult<PriceCatalog>>& inFlight() {
    static std::shared_ptr<SharedResult<PriceCatalog>> flight;
    return flight;
}

QCoro::Task<PriceCatalog> fetchCatalog() {
    PriceCatalog fetched = co_await coreOnlyCall<PriceCatalog>(
        PriceCatalog::empty(),
        []() -> QCoro::Task<PriceCatalog> {
            const Json answer = co_await requireCoreApi()->get(QStringLiteral("/billing/prices"));
            co_return PriceCatalog::fromJson(answer);
        },
        QStringLiteral("priceCatalog"));
    // Cleared whatever the outcome, so that after an empty answer the next load starts a new
    // fetch.
    inFlight().reset();
    if (!fetched.isEmpty())
        keptCatalog() = fetched;
    co_return fetched;
}
} // namespace

QCoro::Task<PriceCatalog> PriceCatalogService::load() {
    if (keptCatalog())
        co_return *keptCatalog();
    // A fetch that settled at once (self-hosted mode) has already cleared its marker.
    if (!inFlight() || inFlight()->isDone())
        inFlight() = shareTask(fetchCatalog());
    // The local copy keeps the shared result alive across the wait, because fetchCatalog() empties
    // the slot before its result reaches the waiters.
    const std::shared_ptr<SharedResult<PriceCatalog>> flight = inFlight();
    PriceCatalog catalog = co_await SharedResult<PriceCatalog>::wait(flight);
    co_return catalog;
}

void PriceCatalogService::reset() {
    keptCatalog().reset();
    inFlight().reset();
}

} // namespace belmiq
