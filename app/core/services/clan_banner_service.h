#pragma once

#include "core/models/rewards.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace belmiq {

// The banners a server's clan can fly, bought from the server's Sparks wallet.
struct ServerBannerState {
    QList<RewardItem> items;
    QSet<QString> owned;
    std::optional<QString> active; // a catalogue banner only
    qint64 balance = 0;
    std::optional<QString> clanTag;
    bool freeAvailable = false;
    bool isOwner = false;

    static ServerBannerState fromJson(const Json& json);
};

enum class ClanBannerError { notEnoughSparks, alreadyOwned, notForSale, notOwner, failed };
using ClanBannerResult = std::variant<ClanBannerError, ServerBannerState>;

class ClanBannerService {
public:
    static QCoro::Task<std::optional<ServerBannerState>> load(QString serverId);
    static QCoro::Task<ClanBannerResult> buy(QString serverId, QString bannerId, QString requestId);
    // None flies no banner.
    static QCoro::Task<ClanBannerResult> setActive(QString serverId, std::optional<QString> bannerId);
    static QCoro::Task<ClanBannerResult> claimFree(QString serverId, QString bannerId);
    // Whether the user shows the clan banner; false without an answer.
    static QCoro::Task<bool> setShown(bool shown);

    // Run after every successful banner change; by default RewardService::loadMine.
    static void setRefreshMyBanner(std::function<QCoro::Task<>()> refresh);
};

} // namespace belmiq
