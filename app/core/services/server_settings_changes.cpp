/*
 * Builds the JSON body for a partial change of server settings. toBody walks the optional fields
 * and writes a key where a value is present, so an absent key stands for a setting left alone.
 * With serverName "A" and allowGuestJoin false, the body holds just server_name and
 * allow_guest_join.
 */
#include "core/services/server_settings_changes.h"

namespace belmiq {

namespace {

// Tests presence, not the value: a given false, 0 or empty text is still written, which is how a
// setting is switched off or cleared.
template <typename T>
void putSetting(Json& body, const char* key, const std::optional<T>& value) {
    if (value)
        body[key] = *value;
}

Json textListJson(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text);
    return list;
}

} // namespace

Json ServerSettingsChanges::toBody() const {
    Json body = Json::object();
    putSetting(body, "server_name", serverName);
    putSetting(body, "server_icon_url", serverIconUrl);
    putSetting(body, "registration_mode", registrationMode);
    putSetting(body, "push_notifications_enabled", pushNotificationsEnabled);
    putSetting(body, "push_content_enabled", pushContentEnabled);
    putSetting(body, "push_sender_name_enabled", pushSenderNameEnabled);
    putSetting(body, "show_voice_activity", showVoiceActivity);
    putSetting(body, "allow_external_emojis", allowExternalEmojis);
    putSetting(body, "allow_personal_emojis", allowPersonalEmojis);
    putSetting(body, "allow_guest_join", allowGuestJoin);
    putSetting(body, "guest_autokick_days", guestAutokickDays);
    putSetting(body, "spam_max_messages_per_minute", spamMaxMessagesPerMinute);
    putSetting(body, "spam_timeout_seconds", spamTimeoutSeconds);
    putSetting(body, "welcome_enabled", welcomeEnabled);
    putSetting(body, "welcome_channel_id", welcomeChannelId);
    putSetting(body, "welcome_message", welcomeMessage);
    if (welcomeImageUrls)
        body["welcome_image_urls"] = textListJson(*welcomeImageUrls);
    putSetting(body, "welcome_mode", welcomeMode);
    // A given but empty list still writes an empty object. If a URL occurs twice, the later
    // overlay replaces the earlier one.
    if (welcomeImageOverlays) {
        Json overlays = Json::object();
        for (const auto& [url, overlay] : *welcomeImageOverlays)
            overlays[url.toStdString()] = overlay.toJson();
        body["welcome_image_overlays"] = std::move(overlays);
    }
    return body;
}

} // namespace belmiq
