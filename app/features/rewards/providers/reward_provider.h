#pragma once

#include "core/models/rewards.h"
#include "core/utils/provider.h"
#include "core/utils/stream_subscription.h"

#include <QList>
#include <QObject>
#include <optional>

namespace belmiq {

class WsClient;

// The signed-in user's rewards for every view that shows or changes them: the loaded state
// (none when the load failed or in self-hosted mode), the worn hat derived from it, and the
// changes, each of which reloads the state. Made on first use and never destroyed.
class RewardsState : public QObject {
    Q_OBJECT
public:
    static RewardsState& instance();
    explicit RewardsState(QObject* parent = nullptr);

    Provider<std::optional<Rewards>>& rewards() { return _rewards; }
    // The last loaded state, or nullptr before the first load and after a failed one.
    const Rewards* current() const;
    // The worn catalogue hat; while a reload runs it keeps the previous value.
    std::optional<QString> wornHat() const { return _wornHat; }

    // Reloads the state while it is in use (the last value stays on screen meanwhile), else
    // lets the next read load it.
    void reload();

    // The changes; each reports whether the server answered with a rewards state.
    QCoro::Task<> markSeen();
    // None takes the hat (weapon) off.
    QCoro::Task<bool> wear(std::optional<QString> hatId);
    QCoro::Task<bool> wearWeapon(std::optional<QString> weaponId);
    QCoro::Task<bool> setCollectionPublic(bool isPublic);
    // The state, the own profile and the member records that draw the user's hat reload.
    void refreshHatSurfaces();

    // "reward_granted" and "banners_changed" of the core socket, while `context` lives.
    // Nothing in self-hosted mode.
    static QList<StreamSubscription> listenForRewardEvents(WsClient& core, QObject* context);
    // One core event, as the socket listener applies it.
    void applyEvent(const QString& type, const Json& event);

signals:
    void wornHatChanged();

private:
    void noteLoaded();

    Provider<std::optional<Rewards>> _rewards;
    std::optional<QString> _wornHat;
};

} // namespace belmiq
