/*
 * Keeps an open picker in step with emojis added to or removed from the current server.
 * followServerEmojiEvents() connects the socket's two events to the state; each handler reads what
 * it needs from the JSON, ignores the event if that fails, and edits the current server's section
 * through changeCurrentSection().
 */
#include "features/emojis/services/emoji_picker_live.h"

#include "core/api/api_config.h"
#include "core/api/ws_client.h"
#include "core/services/custom_emoji_service.h"
#include "features/emojis/models/emoji_picker_state.h"

#include <QPointer>

namespace belmiq {

namespace {

// The current server's section after `change`; nothing when the picker has none.
template <typename Change> void changeCurrentSection(EmojiPickerState& state, Change change) {
    for (const EmojiPickerSection& section : state.sections()) {
        if (section.kind != EmojiSectionKind::currentServer)
            continue;
        // `change` works on a copy, and replaceSection() then puts it into the state.
        EmojiPickerSection changed = section;
        change(changed.customEmojis);
        state.replaceSection(changed);
        // The loop must end here: replaceSection() changes the list being walked.
        return;
    }
}

} // namespace

std::optional<CustomEmoji> addedEmojiOf(const Json& event) {
    const auto record = event.find("emoji");
    if (record == event.end() || !record->is_object())
        return std::nullopt;
    // fromJson() may throw on a malformed record; the event is then dropped and the exception does
    // not reach the signal's emitter.
    try {
        return CustomEmoji::fromJson(*record);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> removedEmojiIdOf(const Json& event) {
    const auto record = event.find("emoji");
    if (record == event.end() || !record->is_object())
        return std::nullopt;
    const auto id = record->find("id");
    if (id == record->end() || id->is_null())
        return std::nullopt;
    // An id may come as a number: 42 is dumped as "42". Strings are taken directly, since dump()
    // would put quotes around them.
    return id->is_string() ? QString::fromStdString(id->get<std::string>())
                           : QString::fromStdString(id->dump());
}

void followServerEmojiEvents(EmojiPickerState* state, WsClient* socket) {
    if (!socket)
        socket = ApiConfig::instance().communityWs();
    // A direct message picker has no current server to follow.
    if (!state || state->isDm() || !socket)
        return;
    // With `state` as the context object, Qt drops the connection when it is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(socket->on(QStringLiteral("emoji_added")), &WsEventChannel::event, state,
                     [state](const Json& event) {
                         std::optional<CustomEmoji> added = addedEmojiOf(event);
                         if (!added)
                             return;
                         CustomEmoji emoji = *added;
                         if (state->currentServerId())
                             emoji = emoji.copyWith({.sourceServerId = *state->currentServerId()});
                         // Done whether or not the picker has a section for the current server.
                         CustomEmojiService::instance().addToOwned({emoji});
                         changeCurrentSection(*state, [&](QList<CustomEmoji>& emojis) {
                             // An emoji already listed is taken out first, so a repeated event
                             // leaves one entry, at the front.
                             emojis.removeIf([&](const CustomEmoji& e) { return e.id == emoji.id; });
                             emojis.prepend(emoji);
                         });
                     });
    QObject::connect(socket->on(QStringLiteral("emoji_removed")), &WsEventChannel::event, state,
                     [state](const Json& event) {
                         const std::optional<QString> id = removedEmojiIdOf(event);
                         if (!id)
                             return;
                         changeCurrentSection(*state, [&](QList<CustomEmoji>& emojis) {
                             emojis.removeIf([&](const CustomEmoji& e) { return e.id == *id; });
                         });
                     });
}

} // namespace belmiq
