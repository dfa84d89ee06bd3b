#pragma once

#include "core/models/user.h"
#include "core/utils/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

// The user's push-notification switches, kept as account settings on the core server: a
// switch is on unless the server holds "false" for it.
class NotificationPrefsService {
public:
    static const QStringList kKeys;

    static QCoro::Task<> load();
    static bool isEnabled(const QString& key);
    // Applied at once; a failed save puts the earlier value back and answers false.
    static QCoro::Task<bool> setEnabled(QString key, bool enabled);
    static void resetCache();
};

enum class FeedbackResult { sent, tooShort, failed };

class FeedbackService {
public:
    // Without a rating (the feedback dialog) the message needs 40 characters after trimming.
    static QCoro::Task<FeedbackResult> send(QString category, QString message, std::optional<int> rating = std::nullopt,
                                            Json metrics = nullptr);
};

struct StaffResult {
    bool success = false;
    QString messageKey;
};

class StaffService {
public:
    // None when the answer says neither.
    static QCoro::Task<std::optional<bool>> amIStaff();
    static QCoro::Task<std::optional<StaffUser>> loadUser(QString userId);
    static QCoro::Task<StaffResult> resetDisplayName(QString userId);
    static QCoro::Task<StaffResult> resetAvatar(QString userId);
    static QCoro::Task<StaffResult> setUserBan(QString userId, bool banned, QString reason);
    static QCoro::Task<StaffResult> setBotListingBan(QString botId, bool banned, QString reason);
    static QCoro::Task<StaffResult> setServerListingBan(QString serverId, bool banned, QString reason);
};

// The translation key of a failed staff action.
QString staffResultFromError(std::exception_ptr error);

// How loud each other participant plays (0..2): on the core server, or on the device in
// self-hosted mode.
class VoiceVolumeService {
public:
    static QCoro::Task<QHash<QString, double>> loadPreferences();
    // False when the volume is not a number or the save failed.
    static QCoro::Task<bool> setPreference(QString userId, double volume);
};

} // namespace belmiq
