#pragma once

#include <QHash>
#include <QString>

namespace belmiq {

// One request id per purchase. A purchase whose outcome stayed unknown (the answer was lost, the
// server failed) is retried with the id it was first sent with, so the server tells the repeat
// from a new purchase and charges once; a known outcome ends the purchase, and the next one of
// the same item gets a new id.
class PurchaseRequestIds {
public:
    QString idFor(const QString& itemId);
    void settle(const QString& itemId) { _pending.remove(itemId); }

private:
    QHash<QString, QString> _pending;
};

} // namespace belmiq
