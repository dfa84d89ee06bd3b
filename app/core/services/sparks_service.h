#pragma once

#include "core/models/sparks.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace belmiq {

// Sparks of community servers on the core server: packs, checkout into a server's wallet, the
// wallet, supporter levels and their roles, contribution visibility and history. Refusals
// reach the caller as ApiException, transport failures as NetworkException.
class SparksService {
public:
    static QCoro::Task<QList<SparksPack>> packs();
    // The checkout page's address; empty when the answer names none.
    static QCoro::Task<QString> checkout(QString serverId, QString packKey);
    static QCoro::Task<ServerWallet> serverWallet(QString serverId);
    static QCoro::Task<> setLevels(QString serverId, QList<SparksLevelConfig> levels);
    // On the selected community server; every failure is ignored.
    static QCoro::Task<> syncLevelRoles();
    // On the community server at `communityBaseUrl` (the one whose levels changed, whichever is
    // selected now); every failure is ignored.
    static QCoro::Task<> syncLevelRoles(QString communityBaseUrl);
    static QCoro::Task<> setShowMe(QString serverId, bool show);
    static QCoro::Task<QHash<QString, qint64>> memberLevels(QString serverId);
    static QCoro::Task<SparksHistoryPage> serverHistory(QString serverId, std::optional<QString> cursor = std::nullopt);
    static QCoro::Task<SparksHistoryPage> myHistory(std::optional<QString> cursor = std::nullopt);

    static constexpr int kHistoryPageSize = 30;
};

// The user's own Sparks: balance, checkout for oneself, giving to a server.
class SparksPersonal {
public:
    static QCoro::Task<MySparks> me();
    static QCoro::Task<QString> checkoutForMe(QString packKey);
    // `requestId`: a fresh id for each gift, so a repeated request gives once.
    static QCoro::Task<> transfer(QString serverId, qint64 amount, QString requestId);
};

// The translation key of a Sparks refusal; none for other codes and other errors.
std::optional<QString> sparksErrorKey(std::exception_ptr error);

} // namespace belmiq
