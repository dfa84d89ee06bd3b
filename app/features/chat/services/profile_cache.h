#pragma once

#include "core/models/chat_message.h"
#include "core/utils/json.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class ProfileService;

// The author profiles of one chat view: which profiles its messages, tip targets and reactions
// still lack, fetching them one after the other into the app's profile cache, and the maps the
// messages show (the profile merged with the community's nickname and avatar).
//
// A fetch that gives nothing shows the author as a deleted user, but not for good: a request
// can fail for a moment, so each such author is asked for again after two minutes, then after
// twice as long each time up to half an hour, while the view lives. When the profile arrives,
// the deleted mark gives way to it.
class ChatProfiles : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFirstRetryMs = 120'000;
    static constexpr qint64 kLongestRetryMs = 1'800'000;

    explicit ChatProfiles(ProfileService& profiles, QObject* parent = nullptr);

    // The cached user with the current community's overlay over it; without a cached user a
    // bot map or a provisional map from the overlay; none when nothing is known.
    static std::optional<Json> profileJsonForAuthor(const QString& userId);
    // Removes the user from the profile cache and their overlay of the current community, so
    // the next look fetches fresh data (after the user changed their nickname or avatar).
    static void invalidate(const QString& userId);

    // Fetches the missing profiles of the messages' authors and tip targets; `changed` follows
    // once at the end when any request was answered.
    QCoro::Task<> resolve(QList<ChatMessage> messages);
    // Asks again for a profile that changed (what the member wears); `changed` follows.
    QCoro::Task<> refetch(QString userId);
    // Gives the messages the maps known now: a full profile replaces what a message has, a
    // deleted mark included; an author whose fetch gave nothing is marked deleted. Returns the
    // indices of the messages that changed.
    QList<qsizetype> patch(QList<ChatMessage>& messages) const;
    // Whether the last fetch for the user gave nothing (a retry is planned).
    bool isMissing(const QString& userId) const { return _misses.contains(userId); }
    // Puts the signed-in user's own profile into the profile cache unless it is there or
    // already asked for; `ownProfileArrived` follows when it came.
    QCoro::Task<> ensureOwnCached(QString userId);

signals:
    // Profiles arrived or went missing: the view patches its messages again.
    void changed();
    // The own profile is cached now: the view's own messages without a profile take it.
    void ownProfileArrived(const QString& userId);

private:
    struct Miss {
        int attempts = 0;
        qint64 retryAtMs = 0;
    };

    // Asks for every profile at once and waits for all of them.
    QCoro::Task<> fetchTogether(QStringList userIds);
    void scheduleRetry();
    void retryDue();

    ProfileService& _profiles;
    QHash<QString, Miss> _misses;
    int _retryTimer = 0;
    qint64 _retryTimerAtMs = 0;
    bool _ownAsked = false;
};

} // namespace belmiq
