/*
 * Keeps the user's own name, pictures and status in the home state, fed by the profile service and
 * the saved preferences. Profiles arrive either through the service's update signal or through
 * loadUsername, and both end in showProfile. A load that brings no profile schedules another with
 * a delay taken from the attempt count, and at most one such retry is pending. The end of guest
 * status triggers a fresh load and a signal to dismiss the upgrade banner.
 */
#include "features/home/runtime/own_identity.h"

#include "core/analytics/analytics.h"
#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/models/channel_profile.h"
#include "core/models/rivovur_bookmark.h"
#include "core/models/user.h"
#include "core/services/profile_service.h"
#include "core/services/rivovur_server_store.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/preferences.h"
#include "core/utils/retry_delay.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/event_fields.h"
#include "features/home/runtime/runtime_services.h"
#include "features/home/services/home_services.h"

namespace belmiq {

OwnIdentity::OwnIdentity(HomeState& state, HomeServices& services, RuntimeServices& runtime, QObject* parent)
    : QObject(parent), _state(state), _services(services), _runtime(runtime) {}

void OwnIdentity::start() {
    // Unique connections make a repeated start harmless: each signal still reaches its slot once.
    connect(&_services.tokens, &TokenManager::guestFlagChanged, this, &OwnIdentity::onGuestStatusChanged,
            Qt::UniqueConnection);
    // A guest's picture is given after the home has read the profile.
    connect(&_runtime.profiles, &ProfileService::myProfileUpdated, this, &OwnIdentity::showProfile,
            Qt::UniqueConnection);
}

void OwnIdentity::showProfile(const User& profile) {
    const QString communityAvatar = communityAvatarOf(profile);
    _state.update([&](HomeStateData& data) {
        // An empty display name is treated like a missing one and gives way to the user name.
        data.username =
            profile.displayName && !profile.displayName->isEmpty() ? *profile.displayName : profile.username;
        data.avatarUrl = profile.avatarUrl;
        data.voiceAvatarUrl = communityAvatar.isEmpty() ? std::nullopt : std::optional(communityAvatar);
    });
}

QCoro::Task<> OwnIdentity::ensureProfile() {
    if (!_services.tokens.currentUserId())
        co_return;
    try {
        // The returned profile is dropped, and a failure is only logged, so callers need not
        // handle one.
        co_await _runtime.profiles.getMyProfile();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error ensuring profile: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> OwnIdentity::loadCurrentStatus() {
    StillShown shown(this);
    try {
        const QString saved = _services.preferences.getString(QString::fromLatin1(kManualStatusKey))
                                  .value_or(QStringLiteral("online"));
        const std::optional<User> profile = co_await _runtime.profiles.getMyProfile();
        // Without a profile the status in the state stays untouched and nothing is sent.
        if (!profile || !shown)
            co_return;
        // The shown and the chosen status start out equal. The signal follows the update, so its
        // listeners read the new values.
        _state.update([&](HomeStateData& data) {
            data.currentStatus = saved;
            data.chosenStatus = saved;
        });
        emit currentStatusChanged();
        // "offline" shows the user as offline to others without telling the server.
        if (saved != u"offline")
            spawn(_runtime.sendOwnStatus(saved), this, QStringLiteral("sending the status"));
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error loading current status: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> OwnIdentity::loadUsername(bool reset) {
    StillShown shown(this);
    // Any load replaces a waiting retry, so a direct call and the timer do not both go on to load.
    cancelRetry();
    // A reset removes the old name and pictures before the wait; without it they stay visible
    // until the new profile arrives.
    if (reset)
        _state.update([](HomeStateData& data) {
            data.username.reset();
            data.avatarUrl.reset();
            data.voiceAvatarUrl.reset();
        });
    const std::optional<QString> userId = _services.tokens.currentUserId();
    if (!userId)
        co_return;
    if (AppModeController::isRivovur()) {
        const std::optional<RivovurBookmark> bookmark =
            _services.rivovurServers.byUrl(_services.endpoints.currentCommunityBaseUrl());
        // The bookmark's name fills the gap while the profile loads, and only if no name is shown
        // yet. showProfile overwrites it later.
        if (bookmark && bookmark->username && !bookmark->username->isEmpty() && !_state.data().username) {
            const QString name = *bookmark->username;
            _state.update([&](HomeStateData& data) { data.username = name; });
        }
    }
    const std::optional<User> profile = co_await _runtime.profiles.getMyProfile();
    if (!shown)
        co_return;
    if (profile) {
        _retryAttempt = 0;
        showProfile(*profile);
        co_return;
    }
    // The counter is passed on before it rises: the first failure waits retryDelay(0), the second
    // retryDelay(1), and a success starts again at 0.
    const qint64 waitMs = retryDelay(_retryAttempt++).count();
    _retryTimer = _runtime.clock.singleShot(waitMs, this, [this, userId] {
        // The timer has fired, so its id is cleared before the next load calls cancelRetry.
        _retryTimer = 0;
        // If the user has signed out or changed meanwhile, the retry ends here instead of loading
        // for someone else.
        if (_services.tokens.currentUserId() == userId)
            spawn(loadUsername(), this, QStringLiteral("loading the user name"));
    });
}

QCoro::Task<> OwnIdentity::refreshVoiceSidebarAvatar() {
    StillShown shown(this);
    if (!_services.tokens.currentUserId())
        co_return;
    const std::optional<User> profile = co_await _runtime.profiles.getMyProfile();
    if (!shown || !profile)
        co_return;
    const QString communityAvatar = communityAvatarOf(*profile);
    _state.update([&](HomeStateData& data) {
        // Only the community picture is renewed; the name and the account picture stay as they
        // are.
        data.voiceAvatarUrl = communityAvatar.isEmpty() ? std::nullopt : std::optional(communityAvatar);
    });
}

void OwnIdentity::onGuestStatusChanged() {
    // The signal can also mean that the user became a guest, which needs nothing here.
    if (_services.tokens.isGuest())
        return;
    emit guestUpgradeBannerDismissDue();
    spawn(loadUsername(), this, QStringLiteral("loading the user name"));
    _state.update([](HomeStateData& data) { ++data.membersRefreshSerial; });
}

QCoro::Task<> OwnIdentity::maybeShowGuestUpgradeBanner() {
    // A guest without servers leaves before the flag is touched, so the one showing is still
    // available after the first join.
    if (!_services.tokens.isGuest() || _state.data().servers.isEmpty())
        co_return;
    const QString key = QString::fromLatin1(kGuestPromptedKey);
    if (_services.preferences.getBool(key).value_or(false))
        co_return;
    // Set before the banner shows, so a banner that fails to show does not come back.
    _services.preferences.setBool(key, true);
    spawn(Analytics::capture(QStringLiteral("upgrade_prompt_shown"), {{"trigger", "post_join"}}), this,
          QStringLiteral("capturing the upgrade prompt"));
    emit guestUpgradeBannerDue();
}

QString OwnIdentity::communityAvatarOf(const User& profile) const {
    // The community's overlay is laid over the profile, so the result belongs to the current
    // community and must be worked out again after a switch. A missing or null picture gives the
    // empty text, which callers store as none.
    return eventText(buildChannelProfileMap(profile, overlayForCurrentCommunity(profile.id)), "avatar_url");
}

void OwnIdentity::cancelRetry() {
    // The id is zeroed along with the cancel, so a later call cannot cancel the same timer twice.
    _runtime.clock.cancel(std::exchange(_retryTimer, 0));
}

} // namespace belmiq
