/*
 * Turns the community's welcome settings into a system message for a new member, stores it and
 * pushes it to the channel's viewers. Settings that are off or name no usable text channel end the
 * work before a sequence number is taken. Text, image and name placement are then filled in from
 * the settings.
 */
#include "tools/devserver/welcome_message.h"

#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {

// Prefers the display name, then the username, then the id. A name of only spaces counts as
// missing.
QString memberName(const DemoState& demo, const QString& userId) {
    const Json profile = demo.profiles.value(userId.toStdString(), Json::object());
    for (const char* key : {"display_name", "username"})
        if (const QString name = textMember(profile, key).trimmed(); !name.isEmpty())
            return name;
    return userId;
}

} // namespace

void postWelcomeMessage(const RouteContext& c, const QString& userId) {
    const Json& settings = c.community.membership.settings;
    // Only a JSON boolean true passes; a missing setting or the string "true" means off.
    if (settings.value("welcome_enabled", Json()) != true)
        return;
    const QString channelId = textMember(settings, "welcome_channel_id");
    const Json* channel = channelId.isEmpty() ? nullptr : c.community.channels.find(channelId);
    if (!channel || textMember(*channel, "type") != QLatin1String("text"))
        return;
    const QString name = memberName(c.demo, userId);
    // A setting that is missing or not a string falls back to the default text.
    const QString text = settings.value("welcome_message", Json()).is_string()
                             ? textMember(settings, "welcome_message")
                             : QStringLiteral("Welcome to the server, {username}!");

    MessageState& messages = c.community.messages;
    const qint64 seq = messages.nextSeq++;
    Json message = {{"id", QStringLiteral("m-%1").arg(seq)},
                    {"channel_id", channelId},
                    {"author_id", userId},
                    {"content", QString(text).replace(QStringLiteral("{username}"), name)},
                    {"created_at", nextTimestamp()},
                    {"is_system", true},
                    {"is_pinned", false},
                    {"welcome_user_id", userId}};
    const Json images = settings.value("welcome_image_urls", Json::array());
    if (images.is_array() && !images.empty()) {
        // The images take turns, one per welcome.
        const Json& image = images[size_t(seq) % images.size()];
        // The sequence number modulo the image count picks the image: with 3 images, number 7
        // takes index 1 and number 8 index 2.
        message["attachment_url"] = image;
        const Json overlays = settings.value("welcome_image_overlays", Json::object());
        if (settings.value("welcome_mode", Json()) == "name_on_image" && overlays.is_object() &&
            image.is_string() && overlays.contains(image.get<std::string>())) {
            // A copy, so the settings keep their "{username}" placeholder for the next member.
            Json overlay = overlays[image.get<std::string>()];
            overlay["name"] = name;
            // Blank overlay text stays as it is, while "name" is set regardless.
            if (const QString placed = textMember(overlay, "text"); !placed.trimmed().isEmpty())
                overlay["text"] = QString(placed).replace(QStringLiteral("{username}"), name);
            message["welcome_overlay"] = overlay;
        }
    }
    // Stored before the push, so the message is already in the community's list when viewers hear
    // of it.
    messages.messages.push_back(MessageState::Stored{seq, message});
    pushToChannelViewers(c, channelId, {{"type", "new_message"}, {"message", message}});
}

} // namespace belmiq::devserver
