#pragma once

#include "core/models/rewards.h"
#include "features/rewards/widgets/quest_list.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QScrollArea;

namespace belmiq {

// Where the user sees and manages their cosmetics: what they wear and why, the hats and weapons
// they own, the open quests, the hats still locked, the forge door and the collection's
// visibility. A tab of the settings dialog; `openForge` (may be empty) switches to the forge.
class RewardsScreen : public QWidget {
    Q_OBJECT
public:
    explicit RewardsScreen(std::function<void()> openForge = {}, QWidget* parent = nullptr);

    // The actions of the screen's controls. One change runs at a time: a call while one runs
    // is dropped.
    QCoro::Task<> selectHat(std::optional<QString> hatRef);
    QCoro::Task<> selectWeapon(std::optional<QString> weaponRef);
    QCoro::Task<> setCollectionPublic(bool isPublic);
    QCoro::Task<> openFeedback();
    QCoro::Task<> copyInviteLink();
    QuestAction actionFor(const QString& trigger);
    bool isBusy() const { return _busy; }

    // Why each owned hat (or weapon) was earned, with its note on a second line.
    static QHash<QString, QString> ownedReasons(const Rewards& rewards, bool weapons = false);
    // The weapons the items grid shows: owned catalogue weapons, only the four everyday ones
    // for someone who does not play the marble game.
    static QStringList shownWeapons(const Rewards& rewards);
    // The catalogue hats that are neither owned, nor granted by an enabled rule, nor sold.
    static QList<RewardItem> lockedHats(const Rewards& rewards);
    // The invite link that carries `username`.
    static QString inviteLink(const QString& username);

private:
    QCoro::Task<> loadProfile();
    void rebuild();
    QWidget* buildContent(const Rewards& rewards);
    QWidget* buildWornCard(const Rewards& rewards);
    QWidget* buildForgeDoor();
    QCoro::Task<> runChange(std::function<QCoro::Task<bool>()> change);
    void setBusy(bool busy);

    std::function<void()> _openForge;
    std::optional<QString> _displayName;
    std::optional<QString> _avatarUrl;
    std::optional<QString> _username;
    bool _busy = false;
    QScrollArea* _scroll;
    QList<QPointer<QWidget>> _busyControls;
};

} // namespace belmiq
