#pragma once

#include "core/models/bot_command.h"
#include "core/models/rewards.h"
#include "core/utils/json.h"
#include "features/profile/bot_card.h"
#include "features/profile/moderation_visibility.h"
#include "shared/widgets/confirm_dialog.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

class FriendStore;
struct User;

// What opening a profile takes: the profile map the caller holds (shown at once, may be empty),
// the user's id, the bot card for a bot, a hat the caller already resolved, and whether fetched
// profiles take the current community's nickname and avatar.
struct UserProfileRequest {
    Json initialProfile = Json::object();
    QString userId;
    std::optional<BotCardInfo> bot;
    std::optional<QString> hatId;
    bool inCommunity = false;
    // The selected server, the viewer's bits there and its member ids, read at every redraw
    // (none: no kick or ban).
    std::function<ProfileModeration()> moderation;
};

// The one place a person or a bot is shown in full: banner, avatar with hat, name, "@" line and
// presence, bio, what they do now and wear, for bots their commands and rights here, and the
// actions that apply to the viewer. A dialog on wide windows, a bottom sheet on narrow ones;
// a person's profile is fetched again every 5 seconds while it is open.
class UserProfileDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshMs = 5000;

    // `store` none: the app's friend store.
    UserProfileDialog(UserProfileRequest request, bool asSheet, FriendStore* store = nullptr,
                      QWidget* parent = nullptr);
    ~UserProfileDialog() override;

    bool asSheet() const { return _asSheet; }
    bool isLoading() const { return _loading; }
    const Json& profile() const { return _profile; }
    // The action bar's buttons by id ("friend", "block", ..., "bot_permissions", "bot_remove").
    QStringList actionIds() const { return _actionIds; }
    // The info card's rows by key ("status_message", "activity", "music", "member_since", ...).
    QStringList infoRowKeys() const { return _infoRows; }
    bool hasJoinButton() const;
    // Loads of the profile that have ended, a bot's row for a bot.
    int loadsCompleted() const { return _loadsCompleted; }

    // The profile map shown for a fetched user.
    static Json profileForDisplay(const User& user, bool inCommunity, const QString& userId);

signals:
    // Bumped after each rebuild, for tests.
    void rebuilt();

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildIdentity();
    QWidget* buildInfoCard();
    QWidget* buildBotDocs();
    QWidget* buildActionBar();
    QStringList actionsToShow() const;
    QString displayName(const QString& fallback) const;
    QString friendStateKey() const;
    bool isSelf() const;
    std::optional<QString> hatOnDisplay() const;
    std::optional<QString> wornWeapon() const;
    // How the worn hat and weapon were earned, worded for the owner or for others.
    QString wornHatReason() const;
    QString wornWeaponReason() const;
    std::optional<QString> joinId() const;
    void runAction(const QString& id);
    void notice(const QString& key);

    QCoro::Task<> loadProfile();
    QCoro::Task<> loadCollection();
    QCoro::Task<> loadStaff();
    QCoro::Task<> loadBotRow();
    QCoro::Task<> loadBotOwnerName(QString ownerId);
    QCoro::Task<> loadBotCommands();
    QCoro::Task<> addFriend();
    QCoro::Task<> handleBlockedByYou(QString username);
    QCoro::Task<> sendRequestAndClose(QString username, bool offerUnblock);
    QCoro::Task<> cancelOutgoing();
    QCoro::Task<> acceptIncoming();
    QCoro::Task<> confirmRemoveFriend();
    QCoro::Task<> unblockOnly();
    QCoro::Task<> confirmBlock();
    QCoro::Task<> kickFromServer();
    QCoro::Task<> banFromServer();
    QCoro::Task<> editBotPermissions();
    QCoro::Task<> removeBotFromServer();
    QCoro::Task<std::optional<bool>> askThenRun(ConfirmQuestion question,
                                                std::function<QCoro::Task<bool>()> run);

    UserProfileRequest _request;
    bool _asSheet;
    FriendStore& _store;
    Json _profile;
    bool _loading;
    bool _staff = false;
    int _loadsCompleted = 0;
    int _refreshTimer = 0;
    quint64 _profileGeneration = 0; // only the newest fetch sets the profile
    std::optional<RewardCollection> _collection;
    QString _botDescription;
    QString _botUsage;
    qint64 _botRequestedPermissions = 0;
    qint64 _botPermissions = 0;
    QString _botInstalledAt;
    QString _botInstalledBy;
    QString _botOwnerName;
    QList<BotCommand> _botCommands;
    QString _shownSignature;
    QStringList _actionIds;
    QStringList _infoRows;
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
};

// Opens the profile: a bottom sheet when the window is narrower than 992 pixels, else a dialog;
// returns at once.
UserProfileDialog* showUserProfile(QWidget* context, UserProfileRequest request);

} // namespace belmiq
