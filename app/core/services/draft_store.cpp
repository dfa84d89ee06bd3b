/*
 * Keeps unsent texts in two places behind one kind of key: a persistent key goes to the
 * preferences, any other to the _memory hash. Both places use the same store key, which carries
 * the current account id, so one account does not load another's drafts. The followed session
 * drives the clean-up: its status callback empties both places on a sign-out, while a change to
 * another session empties only the memory.
 */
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
    static DraftStore process;
    // Followed again on each call, since the installed TokenManager may have been replaced after
    // the last one.
    process.followSession(TokenManager::instance());
    return process;
}

DraftStore::DraftStore(Preferences& preferences, QObject* parent) : DraftStore(parent) {
    _preferences = &preferences;
}

DraftStore::DraftStore(QObject* parent)
    : QObject(parent), _preferences(nullptr),
      _accountId([] { return TokenManager::instance().currentUserId().value_or(QString()); }),
      _session(this, [this](TokenManager& session, AuthStatus status) {
          // A session the server ended keeps what its account wrote, for when it signs in again.
          if (status != AuthStatus::authenticated && !session.sessionExpired())
              clearAll();
      }) {}

void DraftStore::followSession(TokenManager& session) {
    if (_session.use(session))
        _memory.clear();
    _session.listen();
}

Preferences& DraftStore::preferences() const {
    return _preferences ? *_preferences : Preferences::instance();
}

QString DraftStore::keyFor(const DraftKey& key) const {
    // Account "7" with conversation "42" gives "draft@7:dm:42"; with no current user the account
    // part is empty and the key is "draft@:dm:42".
    return kDraftPrefix + _accountId() + QLatin1Char(':') + key.id;
}

std::optional<QString> DraftStore::load(const DraftKey& key) const {
    const QString storeKey = keyFor(key);
    if (key.persistent)
        return preferences().getString(storeKey);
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
        PrefsPut::putString(preferences(), storeKey, std::nullopt);
        return;
    }
    // An unchanged text is not written again, so repeated saves of it cost only a read.
    if (preferences().getString(storeKey) != text)
        PrefsPut::putString(preferences(), storeKey, text);
}

void DraftStore::clearAll() {
    _memory.clear();
    for (const QString& key : preferences().keys())
        if (key.startsWith(kDraftPrefix))
            preferences().remove(key);
}

} // namespace belmiq
