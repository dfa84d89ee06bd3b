#pragma once

#include "core/services/clan_banner_service.h"

#include <QFrame>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

// Where a community's owner picks the banner its clan flies: the server wallet's balance, the
// banner flying now, the plain colour a clan tag brings for free, the banners the server owns
// and the ones on sale for its Sparks. Members see the banner and the owned ones only.
class ClanBannerPanel : public QFrame {
    Q_OBJECT
public:
    // `fund`: opens the place where the wallet is topped up; none hides the button.
    ClanBannerPanel(QString serverId, std::function<void()> fund = {}, QWidget* parent = nullptr);

    void setFund(std::function<void()> fund);
    const std::optional<ServerBannerState>& state() const { return _state; }
    bool loadFailed() const { return _loadFailed; }
    bool isBusy() const { return _busy; }
    std::optional<QString> pickedFree() const { return _pickedFree; }
    // The last notice raised, also where the screen had no place to show it.
    QString lastNotice() const { return _lastNotice; }
    // The shop's banners in the server's order: catalogue banners the server lacks, without the
    // plain ones while a free colour is on offer.
    QList<RewardItem> shopList() const;

    // Each completes when its outcome is on screen.
    QCoro::Task<> load();
    QCoro::Task<> buy(RewardItem item);
    QCoro::Task<bool> setActive(std::optional<QString> bannerId);
    QCoro::Task<bool> claimPicked();

signals:
    void changed();

private:
    QCoro::Task<> runClaim();
    QCoro::Task<> runSetActive(std::optional<QString> bannerId);
    QCoro::Task<bool> apply(std::function<QCoro::Task<ClanBannerResult>()> action);
    void rebuild();
    void fillBody();
    void addHeader(QVBoxLayout& column);
    void addFreeChoices(QVBoxLayout& column);
    void addOwned(QVBoxLayout& column);
    void addShop(QVBoxLayout& column);
    void notice(const QString& text);
    QString walletShort(qint64 balance) const;

    QString _serverId;
    std::function<void()> _fund;
    std::optional<ServerBannerState> _state;
    bool _loadFailed = false;
    bool _busy = false;
    std::optional<QString> _pickedFree;
    QString _lastNotice;
    QWidget* _body = nullptr;
};

} // namespace belmiq
