/*
 * Fills an emoji picker's state in stages, so that sections needing no server show at once and
 * slower ones follow. Outside direct messages the emoji policy is awaited first, because the locks
 * computed later read it from the state. Personal emojis, the current server's and the server list
 * are then requested together, and other servers are asked one task each. The state is held by
 * QPointer and tested again after the suspensions, since the picker can close during any of them.
 */
#include "features/emojis/services/emoji_picker_loader.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/models/server.h"
#include "core/services/custom_emoji_service.h"
#include "core/services/server_service.h"
#include "core/utils/preferences.h"
#include "core/utils/spawn.h"
#include "features/emojis/models/emoji_picker_state.h"
#include "features/emojis/services/emoji_most_used.h"
#include "features/emojis/services/emoji_picker_live.h"

#include <QRegularExpression>

namespace belmiq {

namespace {

// Makes addresses comparable when they differ only in trailing slashes: "host//" and "host" both
// give "host".
QString pickerUrlWithoutSlashes(QString url) {
    static const QRegularExpression trailing(QStringLiteral("/+$"));
    return url.remove(trailing);
}

// Turns a throwing load into one that yields an empty list, so awaiting several in a row cannot
// stop at the first failure. The task is taken by value and lives in this coroutine's frame until
// it has answered.
template <typename T>
QCoro::Task<QList<T>> emptyListOnFailure(QCoro::Task<QList<T>> task) {
    try {
        QList<T> result = co_await std::move(task);
        co_return result;
    } catch (...) {
        co_return QList<T>();
    }
}

// Gives the direct-message case a task of the same type as the real request.
QCoro::Task<QList<CustomEmoji>> noCustomEmojis() {
    co_return QList<CustomEmoji>();
}

// An unreadable document, or one of the wrong shape, leaves everything allowed.
QCoro::Task<> loadPickerPolicy(QPointer<EmojiPickerState> state) {
    auto asking = ServerService::instance().getServerSettings();
    const std::optional<Json> answer = co_await asking;
    if (!state || !answer || !answer->is_object())
        co_return;
    // Both flags are read before either is stored, so a wrongly typed second one cannot leave half
    // a policy applied.
    bool allowExternal = true;
    bool allowPersonal = true;
    try {
        const JsonReader reader(*answer);
        allowExternal = reader.optBool("allow_external_emojis").value_or(true);
        allowPersonal = reader.optBool("allow_personal_emojis").value_or(true);
    } catch (const JsonFormatError&) {
        co_return;
    }
    CustomEmojiService& emojis = CustomEmojiService::instance();
    emojis.allowExternalEmojis = allowExternal;
    emojis.allowPersonalEmojis = allowPersonal;
    state->setPolicy(allowPersonal, allowExternal);
}

// A server whose emojis cannot be read is left out without a word.
QCoro::Task<> loadOtherServerEmojis(QPointer<EmojiPickerState> state, Server server, bool locked) {
    QList<CustomEmoji> emojis;
    try {
        auto asking = ApiConfig::instance().apiClientFor(server.apiUrl)->get(QStringLiteral("/emojis"));
        const Json answer = co_await asking;
        // One record that cannot be read throws out of the loop and drops the whole server, so no
        // partial list reaches the cache or the picker.
        for (const Json& record : JsonReader(answer).array("emojis"))
            emojis.append(CustomEmoji::fromJson(record).copyWith({.sourceServerId = server.id}));
    } catch (...) {
        co_return;
    }
    if (emojis.isEmpty())
        co_return;
    CustomEmojiService::instance().addToOwned(emojis);
    if (state)
        state->addSections({EmojiPickerState::externalServerSection(server, emojis, locked)});
}

} // namespace

// `state` must be alive at the call, as it is used before the first suspension.
QCoro::Task<> loadEmojiPicker(QPointer<EmojiPickerState> state) {
    const bool isDm = state->isDm();
    state->addSections(QList<EmojiPickerSection>{EmojiPickerState::mostUsedSection({})}
                       + EmojiPickerState::unicodeSections());
    state->replaceSection(EmojiPickerState::mostUsedSection(emoji_most_used::read(Preferences::instance())));

    if (!isDm) {
        co_await loadPickerPolicy(state);
        if (!state)
            co_return;
    }

    CustomEmojiService& service = CustomEmojiService::instance();
    // QCoro tasks start when called, so these three requests run side by side and the awaits below
    // last about as long as the slowest, not the sum.
    auto personalLoad = emptyListOnFailure(service.listPersonal());
    auto serverLoad = isDm ? noCustomEmojis() : emptyListOnFailure(service.listServer());
    auto serversLoad = emptyListOnFailure(ServerService::instance().loadServers());
    const QList<CustomEmoji> personal = co_await std::move(personalLoad);
    const QList<CustomEmoji> current = co_await std::move(serverLoad);
    const QList<Server> servers = co_await std::move(serversLoad);
    if (!state)
        co_return;

    if (!isDm) {
        const QString baseUrl = pickerUrlWithoutSlashes(ApiConfig::instance().currentCommunityBaseUrl());
        for (const Server& server : servers) {
            if (pickerUrlWithoutSlashes(server.apiUrl) == baseUrl) {
                state->setCurrentServer(server.id, server.name);
                break;
            }
        }
    }

    QList<EmojiPickerSection> owned;
    // An empty personal section is left out, unless the policy locks it: then it is shown empty
    // and locked. Nothing is locked in a direct message.
    const bool personalLocked = !isDm && !state->allowPersonal();
    if (!personal.isEmpty() || personalLocked)
        owned.append(EmojiPickerState::personalSection(personal, personalLocked));
    if (!isDm)
        owned.append(EmojiPickerState::currentServerSection(current, state->currentServerName()));
    state->addSections(owned);
    // Following starts once the current server's section is in the state, since events change that
    // section.
    followServerEmojiEvents(state);

    const bool externalLocked = !isDm && !state->allowExternal();
    for (const Server& server : servers) {
        // The current server already has its section; in a direct message no server counts as
        // current, so each one with an address is asked.
        if (server.apiUrl.isEmpty() || (!isDm && server.id == state->currentServerId()))
            continue;
        // Owned by the service, not the picker: the emojis enter the shared cache even after it closed.
        spawn(loadOtherServerEmojis(state, server, externalLocked), &service, QStringLiteral("picker emojis of a server"));
    }
}

} // namespace belmiq
