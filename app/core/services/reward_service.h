#pragma once

#include "core/models/rewards.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace belmiq {

// The signed-in user's rewards on the core server, another user's collection, and two reports
// that grant rewards once per run. In self-hosted mode every call gives its fallback at once.
class RewardService : public QObject {
    Q_OBJECT
public:
    static RewardService& instance();

    static QCoro::Task<std::optional<Rewards>> loadMine();
    // True the first time, false after; none when the call failed.
    static QCoro::Task<std::optional<bool>> markOnboarded();
    static QCoro::Task<> markSeen();
    // None takes the hat (or weapon) off.
    static QCoro::Task<std::optional<Rewards>> wearHat(std::optional<QString> hatId);
    static QCoro::Task<std::optional<Rewards>> wearWeapon(std::optional<QString> weaponId);
    static QCoro::Task<std::optional<Rewards>> setCollectionPublic(bool isPublic);
    static QCoro::Task<std::optional<RewardCollection>> loadUserCollection(QString userId);
    static QCoro::Task<std::optional<Rewards>> reportMarbleKingdom();
    static QCoro::Task<> reportDnd();
    static void notifyChanged(bool celebrate);
    // Forgets the once-per-run reports (tests).
    static void resetReports();

signals:
    void changed();
    void celebrate();
};

// The forge's items in Sparks.
struct ShopState {
    QList<RewardItem> items;
    QSet<QString> owned;
    qint64 balance = 0;
    bool blocked = false;
    std::optional<QDateTime> avatarAnimatedUntil;

    static ShopState fromJson(const Json& json);
    std::optional<RewardItem> animatePerk() const;
    QList<RewardItem> ofKind(const QString& kind) const;
};

enum class BuyError { notEnoughSparks, alreadyOwned, notForSale, blocked, failed };
using BuyResult = std::variant<BuyError, ShopState>;

class ShopService {
public:
    static QCoro::Task<std::optional<ShopState>> load();
    static QCoro::Task<BuyResult> buy(QString itemId, QString requestId);
};

// A fresh purchase request id: 16 secure random bytes as 32 lower-case hexadecimal digits.
QString newRequestId();

} // namespace belmiq
