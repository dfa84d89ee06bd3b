/*
 * Keeps an editable copy of the welcome settings: read() fills it from the stored JSON, the other
 * methods look up or edit it, and changes() packs it for sending. Overlays are found by image URL,
 * not by position, and may outlast their image, so changes() filters them on the way out.
 */
#include "features/servers/models/welcome_settings.h"

namespace belmiq {

std::optional<WelcomeOverlay> WelcomeSettings::overlayFor(const QString& url) const {
    for (const auto& [image, overlay] : overlays)
        if (image == url)
            return overlay;
    return std::nullopt;
}

// Replaces the entry in place or appends a new one, so repeated calls for a URL do not pile up
// entries.
void WelcomeSettings::setOverlay(const QString& url, const WelcomeOverlay& overlay) {
    for (auto& entry : overlays)
        if (entry.first == url) {
            entry.second = overlay;
            return;
        }
    overlays.append({url, overlay});
}

void WelcomeSettings::removeImage(int index) {
    // takeAt needs a valid index, so one out of range is ignored. The URL is kept by value because
    // the overlay is looked up by it after the image has gone.
    if (index < 0 || index >= imageUrls.size())
        return;
    const QString url = imageUrls.takeAt(index);
    overlays.removeIf([&url](const QPair<QString, WelcomeOverlay>& entry) { return entry.first == url; });
}

void WelcomeSettings::read(const Json& settings) {
    // Anything but an object leaves all fields untouched. In an object, a missing key yields a
    // null that fails the type test below, so that setting falls back to its default.
    if (!settings.is_object())
        return;
    const Json on = settings.value("welcome_enabled", Json());
    enabled = on.is_boolean() && on.get<bool>();
    const Json channel = settings.value("welcome_channel_id", Json());
    channelId = channel.is_string() ? std::optional(jsonToQString(channel)) : std::nullopt;
    const Json text = settings.value("welcome_message", Json());
    message = text.is_string() ? jsonToQString(text) : WelcomeSettings().message;
    const Json images = settings.value("welcome_image_urls", Json());
    if (images.is_array()) {
        imageUrls.clear();
        // An entry that is not a string keeps its place as its JSON text: the number 5 becomes
        // "5".
        for (const Json& url : images)
            imageUrls << (url.is_string() ? jsonToQString(url) : QString::fromStdString(url.dump()));
    }
    const Json stored = settings.value("welcome_mode", Json());
    mode = stored.is_string() && jsonToQString(stored) == QLatin1String(kNameOnImage)
               ? QString::fromLatin1(kNameOnImage)
               : QStringLiteral("default");
    overlays = WelcomeOverlay::mapFrom(settings.value("welcome_image_overlays", Json()));
}

ServerSettingsChanges WelcomeSettings::changes() const {
    ServerSettingsChanges changes;
    changes.welcomeEnabled = enabled;
    changes.welcomeChannelId = channelId.value_or(QString());
    changes.welcomeMessage = message;
    changes.welcomeImageUrls = imageUrls;
    changes.welcomeMode = mode;
    QList<QPair<QString, WelcomeOverlay>> sent;
    for (const auto& entry : overlays)
        if (imageUrls.contains(entry.first))
            sent.append(entry);
    changes.welcomeImageOverlays = sent;
    return changes;
}

} // namespace belmiq
