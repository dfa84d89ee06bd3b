#pragma once

#include "core/api/followed_session.h"
#include "core/models/user.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;
class ApiConfig;
class ThemeNotifier;
class TokenManager;

enum class DeleteAccountResult { deleted, alreadyGone, unauthorized, ownsHostedServer, serverError, unconfirmed, unsupported };

enum class UsernameChangeError { taken, reserved, cooldown, invalid, unsupported, failed };

// What changeUsername throws for a refused or failed change.
class UsernameChangeException : public std::exception {
public:
    explicit UsernameChangeException(UsernameChangeError reason) : reason(reason) {}
    const char* what() const noexcept override { return "username change refused"; }
    UsernameChangeError reason;
};

// The result of wearing or taking off a clan tag: a translation key for a refusal (none for a
// generic failure or for success) and the updated own profile on success.
struct ClanWearOutcome {
    std::optional<QString> errorKey;
    std::optional<User> me;
};

// User profiles: other users' profiles through a short-lived cache (with a batch request for
// many ids at once), and the signed-in user's own profile with its edits. Profiles live on the
// core server; in self-hosted mode the reads and the plain own-profile edit go to the selected
// community server, and the core-only operations answer their fallback at once. Reads never
// throw for API or network failures.
class ProfileService : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 500;
    static constexpr int kFallbackGroup = 8;
    static constexpr qint64 kFoundLifetimeMs = 30'000;
    static constexpr qint64 kMissLifetimeMs = 120'000;
    static constexpr qint64 kBatchPauseMs = 600'000;

    // Over the process's endpoints and the session installed at each use, following the theme's
    // accent choice.
    static ProfileService& instance();
    // Reads the signed-in user from TokenManager::instance().
    explicit ProfileService(ApiConfig& endpoints, QObject* parent = nullptr);
    // Clears what it holds of an account when `session` signs out, or when it follows another
    // session instead.
    void followSession(TokenManager& session);

    QCoro::Task<std::optional<User>> getProfile(QString userId);
    // Only found profiles, keyed by user id.
    QCoro::Task<QHash<QString, User>> getProfiles(QStringList userIds);
    void invalidateCache(const QString& userId) { _profileCache.remove(userId); }
    void invalidateAll() { _profileCache.clear(); }

    // None on any failure, leaving the cached own profile as it was.
    QCoro::Task<std::optional<User>> getMyProfile();
    // Sends exactly the given fields; with none, a PATCH without a body. An answer for the
    // account still signed in is announced by myProfileUpdated.
    QCoro::Task<std::optional<User>> updateMyProfile(std::optional<QString> displayName = std::nullopt,
                                                     std::optional<QString> avatarUrl = std::nullopt,
                                                     std::optional<QString> bio = std::nullopt);
    // Keeps the profile's accent colours in step with the theme; one request per new pair.
    QCoro::Task<> syncAccentColor(QColor primary, QColor secondary);
    // The theme's accent choice (two seconds after the last pick) goes to the profile.
    void followAccentSync(ThemeNotifier& theme);
    // "everyone", "friends" or "nobody"; "friends" when unknown.
    QCoro::Task<QString> joinVisibility();
    QCoro::Task<bool> setJoinVisibility(QString visibility);
    QCoro::Task<QList<User>> searchByUsername(QString username);
    // Throws UsernameChangeException.
    QCoro::Task<User> changeUsername(QString username);
    QCoro::Task<DeleteAccountResult> deleteMyAccount();
    // A server id of none takes the tag off.
    QCoro::Task<ClanWearOutcome> wearClanWithReason(std::optional<QString> serverId,
                                                    std::optional<QString> communityBaseUrl);

    // The own profile while its account is the signed-in one.
    std::optional<User> cachedMe() const;
    // Its display name, else its username; none when both are blank.
    std::optional<QString> cachedMyName() const;

    // GET "/profiles/me" on `api`; none on any failure.
    static QCoro::Task<std::optional<User>> readOwnProfile(std::shared_ptr<ApiClient> api);

signals:
    // The signed-in user's profile as an edit of it left it (a picture given at a guest's start,
    // a name changed in the settings), so what shows it need not read it again.
    void myProfileUpdated(const User& profile);

private:
    struct CacheEntry {
        std::optional<User> profile; // none: a known miss
        qint64 expiresAtMs;
    };
    enum class ClanStep { core, community };

    std::shared_ptr<ApiClient> coreApi() const;
    std::shared_ptr<ApiClient> profileApi() const;
    std::optional<QString> currentUserId() const;
    const CacheEntry* freshEntry(const QString& userId) const;
    void store(const QString& userId, std::optional<User> profile);
    // Every chunk of `ids` through the batch endpoint; false when one failed.
    QCoro::Task<bool> fetchBatches(std::shared_ptr<ApiClient> api, QStringList ids, QHash<QString, User>& result);
    QCoro::Task<> fetchOneByOne(QStringList ids, QHash<QString, User>& result);
    void forgetAccount();
    static std::optional<QString> clanWearErrorKey(std::exception_ptr failure, ClanStep step);

    ApiConfig& _endpoints;
    QHash<QString, CacheEntry> _profileCache;
    std::optional<qint64> _batchPausedUntilMs;
    std::optional<User> _me;
    std::optional<QString> _meOwner;
    std::optional<QString> _accentSyncKey;
    ForgettingSession _session;
};

} // namespace belmiq
