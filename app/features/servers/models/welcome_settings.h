#pragma once

#include "core/models/welcome_overlay.h"
#include "core/services/server_settings_changes.h"
#include "core/utils/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace belmiq {

// The community's welcome message as its settings document keeps it: whether it is posted,
// where, its text, its pictures and how the new member's name is shown on them.
struct WelcomeSettings {
    static constexpr auto kNameOnImage = "name_on_image";

    bool enabled = false;
    std::optional<QString> channelId;
    QString message = QStringLiteral("Welcome to the server, {username}!");
    QStringList imageUrls;
    QString mode = QStringLiteral("default");       // "default" or "name_on_image"
    QList<QPair<QString, WelcomeOverlay>> overlays; // by image URL; may name images no longer listed

    bool namesOnImage() const { return mode == QLatin1String(kNameOnImage); }
    std::optional<WelcomeOverlay> overlayFor(const QString& url) const;
    void setOverlay(const QString& url, const WelcomeOverlay& overlay);
    // Drops the image at `index` and its overlay.
    void removeImage(int index);

    // The stored document read over these values; an image list of another type keeps the
    // current one.
    void read(const Json& settings);
    // All six settings; only the overlays of listed images, no channel as the empty text.
    ServerSettingsChanges changes() const;
};

} // namespace belmiq
