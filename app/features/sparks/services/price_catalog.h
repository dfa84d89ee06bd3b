#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

namespace belmiq {

// The core server's price list: price key (tier, "_", interval) to an amount in minor units
// and a lower-case currency code.
class PriceCatalog {
public:
    struct Price {
        qint64 amount = 0;
        QString currency;
    };

    // Reads "prices"; not an object gives the empty catalogue. A wrong type inside throws
    // JsonFormatError.
    static PriceCatalog fromJson(const Json& json);
    static const PriceCatalog& empty();

    bool isEmpty() const { return _prices.isEmpty(); }
    // The money text of tier + "_" + interval; "" for no such price or a price of 0.
    QString amountOnly(const QString& tier, const QString& interval) const;
    // "$5", "$4.99", "€12.50", "29.99 zł", "10 CHF": the amount over 100, whole without
    // decimals, else with two.
    static QString money(qint64 amount, const QString& currency);

private:
    QHash<QString, Price> _prices;
};

// The catalogue fetched once for the process; callers during a fetch share it. An empty
// answer (also every failure) is not kept, so the next load asks again.
class PriceCatalogService {
public:
    static QCoro::Task<PriceCatalog> load();
    // Forgets the kept catalogue, for tests.
    static void reset();
};

} // namespace belmiq
