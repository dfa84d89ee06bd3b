#pragma once

#include "core/theme/theme_config.h"
#include "core/utils/autosave.h"
#include "features/settings/models/settings_tabs.h"
#include "features/settings/settings_seams.h"
#include "features/settings/widgets/settings_frame_dialog.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

struct DroppedFile;

// What the home shell hands the settings dialog for its lifetime.
struct SettingsScreenArgs {
    std::optional<QString> avatarUrl;
    std::optional<QString> selectedServerId;
    std::optional<SettingsTab> initialTab;
    // After a language was saved: the opener shows its texts in it.
    std::function<void()> onLanguageChanged;
    // After the display name, username or avatar changed: the name (the username when there is
    // no display name) and the avatar, none when removed.
    std::function<void(QString name, std::optional<QString> avatarUrl)> onProfileChanged;
    // The account footer's forgetting of a self-hosted server.
    std::function<void(QString serverId)> onRemoveServer;
    SettingsVoiceCallbacks voice;
};

// The fields every tab reads and writes.
struct SettingsState {
    QString displayName;
    QString bio;
    QString username;
    QString email;
    std::optional<QString> avatarUrl;
    std::optional<QString> userTag;
    std::optional<QString> clanServerId;
    bool clanBannerHidden = false;
    bool loadingProfile = true;
    bool profileBusy = false;
    bool pickingAvatar = false;
    bool sendingResetLink = false;
    bool deletingAccount = false;
    bool changingUsername = false;
    int avatarVersion = 0;

    QString tempLang;
    std::optional<AppThemeConfig> tempTheme;
    QColor customPrimary;
    QColor customSecondary;

    bool autostartEnabled = false;
    bool activityEnabled = true;
    QString joinVisibility = QStringLiteral("friends");

    QHash<QString, bool> pushPrefs;
    double notificationSoundVolume = 0.5;
};

// The settings dialog, in the frame the server settings share. One state object holds the fields
// of every tab; the tab pages follow stateChanged(). Closing it runs a pending profile or theme
// save at once.
class SettingsScreen : public SettingsFrameDialog {
    Q_OBJECT
public:
    SettingsScreen(SettingsScreenArgs args, QWidget* window);
    ~SettingsScreen() override;

    // Shows it over the window of `context`, window-modal; it deletes itself when closed.
    static SettingsScreen* open(QWidget* context, SettingsScreenArgs args);

    const SettingsState& state() const { return _state; }
    // Changes the state and refreshes the pages.
    void update(const std::function<void(SettingsState&)>& change);
    const SettingsScreenArgs& args() const { return _args; }

    SettingsTab selectedTab() const { return _selectedTab; }
    void goToTab(SettingsTab tab);
    QString tabTitle() const override;

    QString versionLabel() const { return _versionLabel; }

    // Account: profile and avatar.
    QCoro::Task<> loadProfile();
    void scheduleProfileSave();
    QCoro::Task<> saveProfile();
    QCoro::Task<> pickAvatar();
    QCoro::Task<> dropAvatar(QList<DroppedFile> files);
    QCoro::Task<> placeAvatar(QByteArray bytes, std::optional<QString> mimeType, QString fileName);
    QCoro::Task<> adjustAvatar();
    QCoro::Task<> removeAvatar();
    QCoro::Task<> generatePixelAvatar();
    QCoro::Task<> uploadAvatar(AvatarEditResult result);
    // Account: username, password, deletion, billing and leaving self-hosted mode.
    QCoro::Task<> showChangeUsernameDialog();
    QCoro::Task<> showChangePasswordDialog();
    QCoro::Task<> sendPasswordResetLink();
    QCoro::Task<> confirmDeleteAccount();
    QCoro::Task<> openBillingPortal();
    QCoro::Task<> backToBelmiq();

    // Appearance and general.
    void applyTheme(const AppThemeConfig& config);
    QCoro::Task<> saveAppearance();
    QCoro::Task<> saveGeneral();
    QCoro::Task<> saveJoinVisibility();
    // Language.
    QCoro::Task<> saveLanguage();
    // Notifications.
    bool pushEnabled(const QString& key) const;
    QCoro::Task<> setPushPref(QString key, bool value);
    void setNotificationSoundVolume(double value);
    void commitNotificationSoundVolume(double value);

signals:
    void stateChanged();

protected:
    void setUpSideBarTitle(QLabel& title, bool narrow) override;
    QList<SettingsRailRow*> buildTabRows() override;
    bool isSelectedRow(const SettingsRailRow& row) const override;
    void addSideBarFooter(QVBoxLayout& column) override;
    QWidget* pageForFrame() override;
    void closeDown() override;

private:
    QWidget* buildPage(SettingsTab tab);
    QWidget* buildLanguagePage();
    void afterAccountGone();
    QCoro::Task<> loadNotificationPrefs();
    QCoro::Task<> loadAutostart();
    void loadVersion();
    QString profileName() const;
    QCoro::Task<> uploadAndStore(AvatarEditResult picture, bool countAnimated);
    QCoro::Task<> storeAvatarUrl(QString url, bool countAnimated);
    void invalidateAvatarCaches();

    SettingsScreenArgs _args;
    SettingsState _state;
    SettingsTab _selectedTab;
    QString _versionLabel;
    // Profile saves and avatar changes under way; the busy flag stays until the last ends.
    int _busyCount = 0;
    Autosave _profileAutosave;
    Autosave _appearanceAutosave;
    // Per push key, the latest change: an older change's failure leaves a newer one alone.
    QHash<QString, int> _pushChangeGeneration;
};

} // namespace belmiq
