/*
 * Decides which status, activity and music to show for a person. A recent choice made by the
 * signed-in user comes first; otherwise the reported status counts only while last_seen is fresh.
 * The activity and music functions ask for that status before anything else and show nothing when
 * it is "offline". The own choice lives in one process-wide slot, written by rememberOwnStatus and
 * read through ownOverrideFor.
 */
#include "core/models/user_status.h"

#include "core/models/record_context.h"
#include "core/models/record_reading.h"
#include "core/utils/clock.h"

namespace belmiq {

namespace {

constexpr qint64 presenceFreshSeconds = 120;
constexpr qint64 activityStaleSeconds = 12 * 60 * 60;
constexpr qint64 musicFreshSeconds = 90;

// There is room for one choice, so remembering a new one replaces the last, whichever user it
// belonged to. An unset status means that nothing has been chosen yet.
struct OwnStatus {
    std::optional<QString> userId;
    std::optional<QString> status;
    QDateTime at = QDateTime::fromMSecsSinceEpoch(0);
};

OwnStatus& ownStatus() {
    static OwnStatus memory;
    return memory;
}

const QString offline = QStringLiteral("offline");

// Milliseconds from `then` to now; negative for a time in the future.
qint64 msSince(const QDateTime& then) {
    return then.msecsTo(Clock::instance().now());
}

std::optional<QString> ownOverrideFor(const std::optional<QString>& id) {
    const OwnStatus& own = ownStatus();
    // The id must match both the remembered user and the one signed in now. After a change of
    // account the old choice is therefore ignored, although nothing clears it.
    if (!own.status || !id || *id != own.userId || *id != RecordContext::instance().signedInUserId())
        return std::nullopt;
    // An age of exactly 120,000 ms still counts; one millisecond more does not.
    if (msSince(own.at) > presenceFreshSeconds * 1000)
        return std::nullopt;
    return own.status;
}

QString statusFromPresence(const QString& status, const std::optional<QString>& lastSeen) {
    if (!lastSeen)
        return offline;
    const auto seen = parseIsoTime(*lastSeen);
    // An unreadable time counts as offline. A time slightly ahead of this clock gives a negative
    // age and counts as fresh.
    if (!seen || msSince(*seen) > presenceFreshSeconds * 1000)
        return offline;
    return status;
}

// A JSON string member, or none for anything else.
std::optional<QString> textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return jsonToQString(*it);
}

std::optional<QString> iconOrNone(const std::optional<QString>& icon) {
    return isBlank(icon) ? std::nullopt : icon;
}

std::optional<ActiveItem> activityOf(const std::optional<QString>& name, const std::optional<QString>& icon,
                                     const std::optional<QString>& updatedAt) {
    if (isBlank(name))
        return std::nullopt;
    // A missing, empty or unreadable time keeps the activity visible; only a readable one that is
    // too old hides it. Music is stricter and needs a readable time.
    if (updatedAt && !updatedAt->isEmpty()) {
        const auto updated = parseIsoTime(*updatedAt);
        if (updated && msSince(*updated) > activityStaleSeconds * 1000)
            return std::nullopt;
    }
    return ActiveItem{iconOrNone(icon), *name};
}

} // namespace

QString getActualUserStatus(const User& user) {
    if (const auto own = ownOverrideFor(user.id))
        return *own;
    return statusFromPresence(user.status, user.lastSeen);
}

QString getActualUserStatus(const Json& profile) {
    if (!profile.is_object())
        return offline;
    if (const auto own = ownOverrideFor(textOf(profile, "id")))
        return *own;
    return statusFromPresence(textOf(profile, "status").value_or(offline), textOf(profile, "last_seen"));
}

std::optional<ActiveItem> getActiveActivity(const User& user) {
    if (getActualUserStatus(user) == offline)
        return std::nullopt;
    return activityOf(user.activityName, user.activityIcon, user.activityUpdatedAt);
}

std::optional<ActiveItem> getActiveActivity(const Json& profile) {
    if (getActualUserStatus(profile) == offline)
        return std::nullopt;
    return activityOf(textOf(profile, "activity_name"), textOf(profile, "activity_icon"),
                      textOf(profile, "activity_updated_at"));
}

std::optional<ActiveItem> getActiveMusic(const Json& profile) {
    if (getActualUserStatus(profile) == offline)
        return std::nullopt;
    const auto name = textOf(profile, "music_name");
    const auto updatedAt = textOf(profile, "music_updated_at");
    if (isBlank(name) || !updatedAt)
        return std::nullopt;
    const auto updated = parseIsoTime(*updatedAt);
    // The age is cut to whole seconds before the comparison, so 90,999 ms still shows the music
    // and 91,000 ms hides it.
    if (!updated || msSince(*updated) / 1000 > musicFreshSeconds)
        return std::nullopt;
    return ActiveItem{iconOrNone(textOf(profile, "music_icon")), *name};
}

void rememberOwnStatus(const QString& userId, const QString& status) {
    if (userId.isEmpty())
        return;
    ownStatus() = {userId, status, Clock::instance().now()};
}

QCoro::Task<> updateUserStatus(QString status) {
    // The choice is remembered before the send, so it shows while the request is still running.
    // This line must also come first because the next one moves the string away.
    rememberOwnStatus(RecordContext::instance().signedInUserId(), status);
    co_await RecordContext::instance().sendUserStatus(std::move(status));
}

} // namespace belmiq
