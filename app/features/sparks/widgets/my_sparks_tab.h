#pragma once

#include "core/models/server.h"
#include "core/models/sparks.h"
#include "features/sparks/widgets/sparks_wallet_parts.h"
#include "shared/utils/sparks_levels.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace belmiq {

class SparksHero;

// Opens a checkout page in the browser; only https addresses are opened. True when opened.
QCoro::Task<bool> openSparksCheckout(QWidget* context, QString url);
// A fresh id for one gift; a retry of that gift sends the same id again.
QString newSparksRequestId();
// Asks how many Sparks to give, 1 to `balance`; 0 when cancelled.
QCoro::Task<qint64> showSparksGiveDialog(QWidget* context, QString serverName, qint64 balance);

// The user's own Sparks wallet: the balance, packs for sale, every community the user is in with
// the user's total and level there and a Give action, and the user's Sparks history. It reloads
// whenever the balance changed elsewhere.
class MySparksTab : public QWidget {
    Q_OBJECT
public:
    explicit MySparksTab(std::function<void()> openForge = {}, QWidget* parent = nullptr);

    // Runs a load; completes when it has been applied.
    QCoro::Task<> load();
    QCoro::Task<> buy(QString packKey);
    // `amount` none: asks with the give dialog.
    QCoro::Task<> give(QString serverId, std::optional<qint64> amount = std::nullopt);

    const std::optional<MySparks>& wallet() const { return _wallet; }
    bool loadFailed() const { return _loadFailed; }
    int generation() const { return _generation; }
    std::optional<QString> status() const { return _status; }
    std::optional<QString> buying() const { return _buying; }
    // The community cards in their order, by server id.
    QStringList cardOrder() const;
    // The sum of every contribution, also of servers the user has left.
    qint64 givenTotal() const;

signals:
    void loaded();
    void statusChanged();

private:
    void rebuild();
    QWidget* serverRow(const Server& server, const QString& iconUrl, qint64 total, qint64 balance,
                       const QList<SparksLevel>& ladder);
    void setStatus(std::optional<QString> status);

    std::function<void()> _openForge;
    std::optional<MySparks> _wallet;
    QList<SparksPack> _packs;
    QList<Server> _servers;
    bool _loadFailed = false;
    std::optional<QString> _buying;
    std::optional<QString> _status;
    int _generation = 0;
    SparksGiftSender _gifts;
    QStringList _cardOrder;
    QVBoxLayout* _column = nullptr;
    QWidget* _content = nullptr;
};

} // namespace belmiq
