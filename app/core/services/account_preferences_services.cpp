/*
 * Backs the notification switches, feedback, staff actions and per-user voice volumes, mostly by
 * calls to the core server. When isRivovur holds, notification and feedback calls stop before the
 * server, and voice volumes are kept in the device settings store instead. Request failures come
 * back as defaults, false, none or a result key rather than as exceptions. The notification
 * switches share one process-wide cache, which load replaces, isEnabled reads and setEnabled
 * changes before the server has answered.
 */
#include "core/services/account_preferences_services.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/services/core_client.h"
#include "core/services/device_settings_store.h"
#include "core/services/reward_events.h"
#include "core/utils/debug_print.h"
#include "core/utils/failure_text.h"
#include "core/utils/number_text.h"
#include "core/utils/platform_name.h"

#include <QCoreApplication>
#include <cmath>

namespace belmiq {

namespace {

QHash<QString, bool>& pushPrefsCache() {
    static QHash<QString, bool> cache;
    return cache;
}

// Takes its arguments by value because the callers return the task without awaiting it: references
// to their locals would dangle once the request suspends. Any method other than PATCH is sent as a
// POST.
QCoro::Task<StaffResult> staffAction(QByteArray method, QString path, Json body, QString successKey) {
    try {
        std::shared_ptr<ApiClient> core = requireCoreApi();
        if (method == "PATCH")
            co_await core->patch(path, body);
        else
            co_await core->post(path, body);
        co_return StaffResult{true, successKey};
    } catch (...) {
        co_return StaffResult{false, staffResultFromError(std::current_exception())};
    }
}

QString adminPath(const char* kind, const QString& id, const char* action) {
    // The three parts are filled in by one arg call, so a "%2" or "%3" inside the id isn't
    // mistaken for a placeholder. Kind "users" and action "ban" give "/admin/users/", the id, then
    // "/ban".
    return QStringLiteral("/admin/%1/%2/%3").arg(QLatin1String(kind), pathSegment(id), QLatin1String(action));
}

const QString kVoiceVolumePrefix = QStringLiteral("voice_volume.");

} // namespace

const QStringList NotificationPrefsService::kKeys{QStringLiteral("push_all"), QStringLiteral("push_direct_messages"),
                                                  QStringLiteral("push_channel_messages"),
                                                  QStringLiteral("push_friend_requests"),
                                                  QStringLiteral("push_voice_waiting")};

void NotificationPrefsService::resetCache() {
    // Until the next load or change, every key then reads as enabled.
    pushPrefsCache().clear();
}

QCoro::Task<> NotificationPrefsService::load() {
    if (AppModeController::isRivovur())
        co_return;
    try {
        const Json answer = co_await requireCoreApi()->get(QStringLiteral("/settings"));
        const Json rows = answer.value("data", Json::array());
        QHash<QString, bool> loaded;
        for (const Json& row : rows) {
            const JsonReader reader(row);
            const QString key = reader.tolerantText("key");
            // Unknown keys are ignored, and any value other than "false" counts as on.
            if (kKeys.contains(key))
                loaded.insert(key, reader.tolerantText("value") != u"false");
        }
        // Replaced only once all rows are read, so a failure leaves the old cache whole. A key
        // missing from the answer goes back to its default, on.
        pushPrefsCache() = loaded;
    } catch (...) {
        debugPrint(QStringLiteral("Notification preferences unavailable, using defaults: ") +
                   failureText(std::current_exception()));
    }
}

bool NotificationPrefsService::isEnabled(const QString& key) {
    return pushPrefsCache().value(key, true);
}

// The cache changes first, so isEnabled shows the new state while the request runs; a failure puts
// the old state back.
QCoro::Task<bool> NotificationPrefsService::setEnabled(QString key, bool enabled) {
    if (AppModeController::isRivovur())
        co_return false;
    const bool previous = isEnabled(key);
    pushPrefsCache().insert(key, enabled);
    try {
        std::shared_ptr<ApiClient> core = requireCoreApi();
        // On is the default, so enabling deletes the stored setting and only "false" is ever
        // written.
        if (enabled)
            co_await core->remove(QStringLiteral("/settings/") + pathSegment(key));
        else {
            const Json body{{"key", key.toStdString()}, {"value", "false"}};
            co_await core->put(QStringLiteral("/settings"), body);
        }
        co_return true;
    } catch (...) {
        debugPrint(QStringLiteral("Failed to save notification preference ") + key + QStringLiteral(": ") +
                   failureText(std::current_exception()));
    }
    // A key that wasn't cached before now holds true, which reads the same as being absent.
    pushPrefsCache().insert(key, previous);
    co_return false;
}

QCoro::Task<FeedbackResult> FeedbackService::send(QString category, QString message, std::optional<int> rating,
                                                  Json metrics) {
    if (AppModeController::isRivovur())
        co_return FeedbackResult::failed;
    const QString trimmed = message.trimmed();
    // Unrated feedback needs 40 characters after trimming: 39 are refused without a request. With
    // a rating even an empty message goes through.
    if (!rating && trimmed.size() < 40)
        co_return FeedbackResult::tooShort;
    Json body{{"message", trimmed.toStdString()}, {"category", category.toStdString()}};
    if (rating)
        body["rating"] = *rating;
    if (metrics.is_object() && !metrics.empty())
        body["metrics"] = metrics;
    body["app_version"] = QCoreApplication::applicationVersion().toStdString();
    body["platform"] = platformName().toStdString();
    try {
        const Json answer = co_await requireCoreApi()->post(QStringLiteral("/feedback"), body);
        // Only unrated feedback reports to the reward listeners, passing on whether the server
        // granted something.
        if (!rating)
            RewardEvents::notifyChanged(JsonReader(answer).boolean("granted"));
        co_return FeedbackResult::sent;
    } catch (const ApiException& refusal) {
        // The server's own length refusal gives the same result as the local check; other refusals
        // fall through to failed.
        if (refusal.error.contains(u"too_short"))
            co_return FeedbackResult::tooShort;
    } catch (...) {
    }
    co_return FeedbackResult::failed;
}

// Rethrows the error to sort it by type, so it must not be null. A 409 counts only together with
// one of the two known codes; any other 409, status or exception type ends as "action_failed".
QString staffResultFromError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        if (refusal.status == 403)
            return QStringLiteral("staff_not_allowed");
        if (refusal.status == 404)
            return QStringLiteral("staff_target_gone");
        if (refusal.status == 409 && refusal.code == QStringLiteral("CANNOT_BAN_SELF"))
            return QStringLiteral("staff_cannot_ban_self");
        if (refusal.status == 409 && refusal.code == QStringLiteral("CANNOT_BAN_STAFF"))
            return QStringLiteral("staff_cannot_ban_staff");
    } catch (...) {
    }
    return QStringLiteral("action_failed");
}

// Has three outcomes: true when the request succeeds, whatever its body says, false for a guest or
// a 403, and none when the question couldn't be settled, such as on a network failure.
QCoro::Task<std::optional<bool>> StaffService::amIStaff() {
    if (TokenManager::instance().isGuest())
        co_return false;
    try {
        co_await requireCoreApi()->get(QStringLiteral("/admin/me"));
        co_return true;
    } catch (const ApiException& refusal) {
        if (refusal.status == 403)
            co_return false;
    } catch (...) {
    }
    co_return std::nullopt;
}

// None covers a failed request and an answer that fails to parse alike, so callers can't tell an
// unknown user from a lost connection.
QCoro::Task<std::optional<StaffUser>> StaffService::loadUser(QString userId) {
    try {
        const Json answer = co_await requireCoreApi()->get(QStringLiteral("/admin/users/") + pathSegment(userId));
        co_return StaffUser::fromJson(answer);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<StaffResult> StaffService::resetDisplayName(QString userId) {
    return staffAction("POST", adminPath("users", userId, "reset-display-name"), nullptr,
                       QStringLiteral("display_name_reset"));
}

QCoro::Task<StaffResult> StaffService::resetAvatar(QString userId) {
    return staffAction("POST", adminPath("users", userId, "reset-avatar"), nullptr, QStringLiteral("avatar_reset"));
}

// One request both bans and lifts the ban; the flag goes into the body and also picks the success
// key.
QCoro::Task<StaffResult> StaffService::setUserBan(QString userId, bool banned, QString reason) {
    return staffAction("PATCH", adminPath("users", userId, "ban"), {{"banned", banned}, {"reason", reason.toStdString()}},
                       banned ? QStringLiteral("account_banned") : QStringLiteral("account_unbanned"));
}

QCoro::Task<StaffResult> StaffService::setBotListingBan(QString botId, bool banned, QString reason) {
    return staffAction("PATCH", adminPath("bots", botId, "public-listing-ban"),
                       {{"banned", banned}, {"reason", reason.toStdString()}},
                       banned ? QStringLiteral("listing_banned") : QStringLiteral("listing_ban_lifted"));
}

QCoro::Task<StaffResult> StaffService::setServerListingBan(QString serverId, bool banned, QString reason) {
    return staffAction("PATCH", adminPath("servers", serverId, "public-listing-ban"),
                       {{"banned", banned}, {"reason", reason.toStdString()}},
                       banned ? QStringLiteral("listing_banned") : QStringLiteral("listing_ban_lifted"));
}

QCoro::Task<QHash<QString, double>> VoiceVolumeService::loadPreferences() {
    QHash<QString, double> volumes;
    if (AppModeController::isRivovur()) {
        const QHash<QString, QString> settings = DeviceSettingsStore::instance().all();
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            bool ok = false;
            const double volume = it.value().trimmed().toDouble(&ok);
            // "voice_volume.42" with the text " 2.5 " becomes 42 with volume 2.0. NaN needs its
            // own test because it compares false with both bounds, so clamping wouldn't keep it
            // out.
            if (it.key().startsWith(kVoiceVolumePrefix) && ok && !std::isnan(volume))
                volumes.insert(it.key().mid(kVoiceVolumePrefix.size()), std::clamp(volume, 0.0, 2.0));
        }
        co_return volumes;
    }
    try {
        const Json answer = co_await requireCoreApi()->get(QStringLiteral("/settings/voice/volumes"));
        for (const Json& row : JsonReader(answer).array("data")) {
            const JsonReader reader(row); // a row that is not an object fails the whole load
            const auto target = reader.optText("target_user_id");
            const auto volume = reader.optReal("volume");
            // A row without a target or volume is skipped and the others still load.
            if (target && volume && !std::isnan(*volume))
                volumes.insert(*target, std::clamp(*volume, 0.0, 2.0));
        }
    } catch (...) {
        // Drops the rows read before the failure, so the caller gets the full list or an empty
        // one.
        volumes.clear();
    }
    co_return volumes;
}

QCoro::Task<bool> VoiceVolumeService::setPreference(QString userId, double volume) {
    if (std::isnan(volume))
        co_return false;
    // The same 0 to 2 range as on loading: 3.5 is saved as 2.0.
    const double clamped = std::clamp(volume, 0.0, 2.0);
    if (AppModeController::isRivovur())
        co_return DeviceSettingsStore::instance().set(kVoiceVolumePrefix + userId, doubleToText(clamped));
    try {
        const Json body{{"target_user_id", userId.toStdString()}, {"volume", clamped}};
        co_await requireCoreApi()->put(QStringLiteral("/settings/voice/volumes"), body);
        co_return true;
    } catch (...) {
        debugPrint(QStringLiteral("Failed to save the voice volume of ") + userId + QStringLiteral(": ") +
                   failureText(std::current_exception()));
    }
    co_return false;
}

} // namespace belmiq
