#include "core/services/draft_store.h"

#include "core/api/token_manager.h"
#include "core/utils/preferences.h"
#include "core/utils/prefs_put.h"

namespace belmiq {

namespace {

const QString kDraftPrefix = QStringLiteral("draft@");

} // namespace

DraftKey DraftKey::channel(const QString& serverId, const QString& channelId) {
    return {QStringLiteral("ch:") + serverId + QLatin1Char(':') + channelId, true};
}

DraftKey DraftKey::conversation(const QString& conversationId) {
    return {QStringLiteral("dm:") + conversationId, false};
}

DraftStore& DraftStore::instance() {
    static DraftStore& process = []() -> DraftStore& {
        static DraftStore made(Preferences::instance());
        made.followSession(TokenManager::instance());
        return made;
    }();
    return process;
}

DraftStore::DraftStore(Preferences& preferences, QObject* parent)
    : QObject(parent), _preferences(preferences),
      _accountId([] { return TokenManager::instance().currentUserId().value_or(QString()); }) {}

void DraftStore::followSession(TokenManager& session) {
    // A session the server ended keeps what its account wrote, for when it signs in again.
    connect(&session, &TokenManager::authStateChanged, this, [this, &session](AuthStatus status) {
        if (status != AuthStatus::authenticated && !session.sessionExpired())
            clearAll();
    });
}

QString DraftStore::keyFor(const DraftKey& key) const {
    return kDraftPrefix + _accountId() + QLatin1Char(':') + key.id;
}

std::optional<QString> DraftStore::load(const DraftKey& key) const {
    const QString storeKey = keyFor(key);
    if (key.persistent)
        return _preferences.getString(storeKey);
    const auto held = _memory.constFind(storeKey);
    return held == _memory.cend() ? std::nullopt : std::optional<QString>(*held);
}

void DraftStore::save(const DraftKey& key, const QString& text) {
    const QString storeKey = keyFor(key);
    const bool blank = text.trimmed().isEmpty();
    if (!key.persistent) {
        if (blank)
            _memory.remove(storeKey);
        else
            _memory.insert(storeKey, text);
        return;
    }
    if (blank) {
        PrefsPut::putString(_preferences, storeKey, std::nullopt);
        return;
    }
    if (_preferences.getString(storeKey) != text)
        PrefsPut::putString(_preferences, storeKey, text);
}

void DraftStore::clearAll() {
    _memory.clear();
    for (const QString& key : _preferences.keys())
        if (key.startsWith(kDraftPrefix))
            _preferences.remove(key);
}

} // namespace belmiq
