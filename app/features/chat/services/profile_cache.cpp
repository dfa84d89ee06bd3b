#include "features/chat/services/profile_cache.h"

#include "core/cache/cache_manager.h"
#include "core/models/channel_profile.h"
#include "core/services/profile_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_tip_text.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace belmiq {

namespace {

bool profileMapIsDeleted(const std::optional<Json>& map) {
    if (!map || !map->is_object())
        return false;
    const auto flag = map->find("_deleted");
    return flag != map->end() && flag->is_boolean() && flag->get<bool>();
}

Json deletedAuthorMap() {
    return Json{{"_deleted", true}};
}

} // namespace

ChatProfiles::ChatProfiles(ProfileService& profiles, QObject* parent) : QObject(parent), _profiles(profiles) {}

std::optional<Json> ChatProfiles::profileJsonForAuthor(const QString& userId) {
    return buildAuthorProfileMap(CacheManager::instance().users.get(userId), overlayForCurrentCommunity(userId));
}

void ChatProfiles::invalidate(const QString& userId) {
    CacheManager::instance().users.remove(userId);
    CacheManager::instance().memberOverlays.remove(communityMemberOverlayKey(userId));
}

QCoro::Task<> ChatProfiles::resolve(QList<ChatMessage> messages) {
    LruCache<QString, User>& users = CacheManager::instance().users;
    QStringList needed = ChatMessage::authorsNeedingProfile(messages, [&](const QString& id) { return users.containsKey(id); });
    for (const ChatMessage& message : std::as_const(messages)) {
        if (!message.content.startsWith(u"[tiphat"))
            continue;
        const std::optional<HatTipMarker> marker = HatTipMarker::parse(message.content);
        if (marker && marker->targetUserId && !marker->targetUserId->isEmpty() && !users.containsKey(*marker->targetUserId) &&
            !needed.contains(*marker->targetUserId))
            needed.append(*marker->targetUserId);
    }
    // An author already waiting for a retry is asked again by that retry, not by every page.
    needed.removeIf([this](const QString& id) { return _misses.contains(id); });
    co_await fetchTogether(std::move(needed));
}

QCoro::Task<> ChatProfiles::refetch(QString userId) {
    if (userId.isEmpty())
        co_return;
    CacheManager::instance().users.remove(userId);
    _profiles.invalidateCache(userId);
    QStringList ids{userId};
    co_await fetchTogether(std::move(ids));
}

QCoro::Task<> ChatProfiles::fetchTogether(QStringList userIds) {
    if (userIds.isEmpty())
        co_return;
    QPointer<ChatProfiles> alive(this);
    ProfileService& service = _profiles;
    std::vector<QCoro::Task<std::optional<User>>> requests;
    requests.reserve(userIds.size());
    for (const QString& id : std::as_const(userIds))
        requests.push_back(service.getProfile(id));
    // Every request is awaited before anything is looked at, even when this goes meanwhile.
    std::vector<std::optional<User>> answers;
    answers.reserve(requests.size());
    for (QCoro::Task<std::optional<User>>& request : requests) {
        std::optional<User> user = co_await std::move(request);
        answers.push_back(std::move(user));
    }
    if (!alive)
        co_return;
    for (qsizetype i = 0; i < userIds.size(); ++i) {
        const QString& id = userIds[i];
        if (const std::optional<User>& user = answers[std::size_t(i)]) {
            CacheManager::instance().users.put(id, *user);
            _misses.remove(id);
            continue;
        }
        Miss& miss = _misses[id];
        const qint64 delay = std::min(kLongestRetryMs, kFirstRetryMs << std::min(miss.attempts, 10));
        ++miss.attempts;
        miss.retryAtMs = Clock::instance().monotonicMs() + delay;
    }
    scheduleRetry();
    emit changed();
}

QCoro::Task<> ChatProfiles::ensureOwnCached(QString userId) {
    if (userId.isEmpty() || _ownAsked || CacheManager::instance().users.get(userId))
        co_return;
    _ownAsked = true;
    QPointer<ChatProfiles> alive(this);
    ProfileService& service = _profiles;
    const std::optional<User> own = co_await service.getMyProfile();
    if (!alive)
        co_return;
    _ownAsked = false;
    if (!own)
        co_return;
    CacheManager::instance().users.put(userId, *own);
    UserAvatar::clearFailedUrl(own->avatarUrl);
    emit ownProfileArrived(userId);
}

void ChatProfiles::scheduleRetry() {
    if (_misses.isEmpty())
        return;
    const qint64 due = std::min_element(_misses.cbegin(), _misses.cend(), [](const Miss& a, const Miss& b) {
                           return a.retryAtMs < b.retryAtMs;
                       })->retryAtMs;
    Clock& clock = Clock::instance();
    if (_retryTimer) {
        if (_retryTimerAtMs <= due)
            return;
        clock.cancel(_retryTimer);
    }
    _retryTimerAtMs = due;
    _retryTimer = clock.singleShot(std::max<qint64>(0, due - clock.monotonicMs()), this, [this] {
        _retryTimer = 0;
        retryDue();
    });
}

void ChatProfiles::retryDue() {
    const qint64 now = Clock::instance().monotonicMs();
    QStringList due;
    for (auto it = _misses.cbegin(); it != _misses.cend(); ++it)
        if (it->retryAtMs <= now) {
            // The service remembers the miss too; this is a deliberate second look.
            _profiles.invalidateCache(it.key());
            due.append(it.key());
        }
    spawn(fetchTogether(std::move(due)), this, QStringLiteral("retry author profiles"));
}

QList<qsizetype> ChatProfiles::patch(QList<ChatMessage>& messages) const {
    LruCache<QString, User>& users = CacheManager::instance().users;
    // One map per author, not one per message.
    QHash<QString, std::optional<Json>> candidates;
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage& message = std::as_const(messages)[i];
        if (message.authorId.isEmpty())
            continue;
        auto candidate = candidates.find(message.authorId);
        if (candidate == candidates.end())
            candidate = candidates.insert(message.authorId, profileJsonForAuthor(message.authorId));
        const bool found = *candidate && users.containsKey(message.authorId);
        // A deleted mark is ours, from a fetch that gave nothing; a profile found since wins.
        const bool replace =
            (found && profileMapIsDeleted(message.profiles)) || shouldReplaceAuthorProfile(message.profiles, *candidate);
        if (replace) {
            messages[i] = message.copyWith({.profiles = *candidate});
            changed.append(i);
        } else if (!found && _misses.contains(message.authorId) &&
                   (!message.profiles || isProvisionalProfileMap(*message.profiles))) {
            messages[i] = message.copyWith({.profiles = deletedAuthorMap()});
            changed.append(i);
        }
    }
    return changed;
}

} // namespace belmiq
