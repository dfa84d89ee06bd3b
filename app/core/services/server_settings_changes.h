#pragma once

#include "core/models/welcome_overlay.h"
#include "core/utils/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

// The settings a community server keeps itself; only the given ones are changed.
struct ServerSettingsChanges {
    std::optional<QString> serverName;
    std::optional<QString> serverIconUrl;
    std::optional<QString> registrationMode;
    std::optional<bool> pushNotificationsEnabled;
    std::optional<bool> pushContentEnabled;
    std::optional<bool> pushSenderNameEnabled;
    std::optional<bool> showVoiceActivity;
    std::optional<bool> allowExternalEmojis;
    std::optional<bool> allowPersonalEmojis;
    std::optional<bool> allowGuestJoin;
    std::optional<qint64> guestAutokickDays;
    std::optional<qint64> spamMaxMessagesPerMinute;
    std::optional<qint64> spamTimeoutSeconds;
    std::optional<bool> welcomeEnabled;
    std::optional<QString> welcomeChannelId; // the empty text clears it
    std::optional<QString> welcomeMessage;
    std::optional<QStringList> welcomeImageUrls;
    std::optional<QString> welcomeMode;
    std::optional<QList<QPair<QString, WelcomeOverlay>>> welcomeImageOverlays; // by image URL

    // One key per given setting, in the order above.
    Json toBody() const;
};

} // namespace belmiq
