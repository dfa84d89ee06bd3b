#pragma once

#include "core/models/role.h"
#include "core/models/server.h"
#include "core/models/sparks.h"
#include "core/models/user.h"
#include "core/services/role_service.h"
#include "features/sparks/widgets/sparks_supporters.h"
#include "features/sparks/widgets/sparks_wallet_parts.h"

#include <QHash>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

// One community's Sparks wallet: its balance, packs bought for it, a gift from the user's own
// wallet, the user's level there and whether the user shows on the supporters list, the top
// supporters, the supporter levels (which the owner edits) and the community's history. It
// reloads whenever the balance changed elsewhere.
class ServerWalletTab : public QWidget {
    Q_OBJECT
public:
    ServerWalletTab(Server server, QList<SparksPack> packs, bool owner, QWidget* parent = nullptr);

    // Each completes when its outcome is on screen.
    QCoro::Task<> load();
    QCoro::Task<> buy(QString packKey);
    // `amount` none: asks with the give dialog.
    QCoro::Task<> giveFromMine(std::optional<qint64> amount = std::nullopt);
    QCoro::Task<> setShowMe(bool show);
    QCoro::Task<> editLevels();

    const std::optional<ServerWallet>& wallet() const { return _wallet; }
    bool loadFailed() const { return _loadFailed; }
    std::optional<QString> notice() const { return _notice; }
    int historyGeneration() const { return _historyGeneration; }
    // The board's people in the wallet's order, named as the profiles name them.
    QList<SparksSupporter> supporters() const;
    // The user's total here: the wallet's own figure, else the sum of the user's rows.
    qint64 myTotal() const;

signals:
    void loaded();

private:
    void rebuild();
    void setNotice(std::optional<QString> notice);
    qint64 myBalance() const { return _mine ? _mine->balance : 0; }
    QList<SparksLevel> ladder() const;
    void addBuySection();
    void addLevelCard();
    void addSupporters();

    Server _server;
    QList<SparksPack> _packs;
    bool _owner;
    RoleService _communityRoles;
    std::optional<ServerWallet> _wallet;
    QHash<QString, User> _profiles;
    std::optional<MySparks> _mine;
    QList<Role> _roles;
    bool _loadFailed = false;
    std::optional<QString> _buying;
    std::optional<QString> _notice;
    int _historyGeneration = 0;
    std::optional<bool> _showMeOverride;
    bool _showMeBusy = false;
    SparksGiftSender _gifts;
    QVBoxLayout* _column = nullptr;
    QWidget* _content = nullptr;
};

// The community's wallet in a dialog: a spinner while the packs load, then the wallet (without
// the buy section when they could not be read).
QWidget* showServerSparksDialog(QWidget* parent, const Server& server);

} // namespace belmiq
