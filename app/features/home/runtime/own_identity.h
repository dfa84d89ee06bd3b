#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class HomeState;
struct HomeServices;
struct RuntimeServices;
struct User;

// The signed-in user as the shell shows them: name, avatar, the community's avatar for voice
// rows and the status they last chose, restored at start. A profile that does not load is
// asked for again, each time later (5 s up to 60 s), until it comes or the user changes.
// Offers a guest who just joined a server to create an account, once per install.
class OwnIdentity : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kManualStatusKey = "manual_status";
    static constexpr const char* kGuestPromptedKey = "guest_upgrade_prompted_post_join";

    OwnIdentity(HomeState& state, HomeServices& services, RuntimeServices& runtime, QObject* parent = nullptr);

    // Follows the guest flag of the session.
    void start();
    QCoro::Task<> ensureProfile();
    QCoro::Task<> loadCurrentStatus();
    QCoro::Task<> loadUsername(bool reset = false);
    QCoro::Task<> refreshVoiceSidebarAvatar();
    void onGuestStatusChanged();
    QCoro::Task<> maybeShowGuestUpgradeBanner();

signals:
    // The chosen status was restored; the sound mute follows it.
    void currentStatusChanged();
    // Show the post-join banner: "guest_post_join_prompt" with "upgrade_account_cta" and "cancel".
    void guestUpgradeBannerDue();
    // The guest became a full account: the banner goes if it shows.
    void guestUpgradeBannerDismissDue();

private:
    // The name and pictures of the user's own profile in the corner and the voice side bar.
    void showProfile(const User& profile);
    QString communityAvatarOf(const User& profile) const;
    void cancelRetry();

    HomeState& _state;
    HomeServices& _services;
    RuntimeServices& _runtime;
    int _retryTimer = 0;
    int _retryAttempt = 0;
};

} // namespace belmiq
