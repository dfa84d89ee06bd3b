#include "core/crypto/conversation_key_store.h"

#include "core/api/token_manager.h"
#include "core/config/caps.h"
#include "core/crypto/e2ee_service.h"
#include "core/crypto/e2ee_storage_keys.h"
#include "core/crypto/envelope.h"
#include "core/crypto/identity_pin_store.h"
#include "core/crypto/key_wrap.h"
#include "core/crypto/message_crypto.h"
#include "core/services/keys_api.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"

#include <algorithm>

namespace belmiq {

namespace {

const QString kKeyRowsEntry = QStringLiteral("e2ee_ckeys");

ConvKeyState convKeyCannotTell(bool encrypted, const char* reason) {
    if (encrypted)
        return ConvKeyBlocked{QString::fromLatin1(reason)};
    return ConvKeyNotApplicable{};
}

} // namespace

ConversationKeyStore& ConversationKeyStore::instance() {
    static ConversationKeyStore process({}, KeysApi::instance(), IdentityPinStore::instance(), E2eeService::instance());
    return process;
}

ConversationKeyStore::ConversationKeyStore(E2eeEnvironment environment, KeysApi& keys, IdentityPinStore& pins,
                                           E2eeService& service)
    : _environment(environment), _keys(keys), _pins(pins), _service(service) {
    connect(&service, &E2eeService::locked, this, &ConversationKeyStore::lock);
    connect(&service, &E2eeService::keyAdded, this, &ConversationKeyStore::invalidate);
}

std::optional<QByteArray> ConversationKeyStore::keyFor(const QString& conversationId, qint64 epoch) const {
    const auto keys = _opened.constFind(conversationId);
    if (keys == _opened.cend() || !keys->contains(epoch))
        return std::nullopt;
    return keys->value(epoch);
}

QList<MyConversationKey> ConversationKeyStore::cachedRows(const QString& ownId, const QString& conversationId) const {
    QList<MyConversationKey> rows;
    const std::optional<QString> text = _environment.prefs().getString(e2eeUserItemKey(kKeyRowsEntry, ownId, conversationId));
    if (!text)
        return rows;
    try {
        const Json list = parseJson(text->toUtf8());
        if (list.is_array())
            for (const Json& row : list)
                if (row.is_object())
                    rows.append(MyConversationKey::fromJson(row));
    } catch (const std::exception&) {
    }
    return rows;
}

void ConversationKeyStore::persistRows(const QString& me, const QString& c, const QList<MyConversationKey>& rows) {
    if (rows.isEmpty())
        return;
    Json list = Json::array();
    for (const MyConversationKey& row : rows)
        list.push_back(row.toJson());
    _environment.prefs().setString(e2eeUserItemKey(kKeyRowsEntry, me, c), QString::fromUtf8(serializeJson(list)));
}

void ConversationKeyStore::invalidate(const QString& conversationId) {
    _opened.remove(conversationId);
    _current.remove(conversationId);
    _notReadyUntilMs.remove(conversationId);
}

void ConversationKeyStore::lock() {
    _opened.clear();
    _current.clear();
    _notReadyUntilMs.clear();
}

QMap<qint64, QByteArray> ConversationKeyStore::openRows(const QString& c, const QString& me,
                                                       const std::optional<QString>& p,
                                                       const std::optional<QString>& peerPub,
                                                       const QList<MyConversationKey>& rows) const {
    QMap<qint64, QByteArray> opened;
    const std::optional<Identity>& own = _service.identity();
    if (!own)
        return opened;
    for (const MyConversationKey& row : rows) {
        try {
            if (row.keyEpoch < 0 || row.keyEpoch > 0xFFFFFFFFLL)
                continue;
            std::optional<PeerIdentity> sender;
            if (row.createdBy == me)
                sender = PeerIdentity::of(*own);
            else if (p && row.createdBy == *p && peerPub)
                sender = PeerIdentity::fromBase64(*peerPub);
            if (!sender)
                continue;
            opened.insert(row.keyEpoch, unwrapConversationKey(c, std::uint32_t(row.keyEpoch), *own, me, *sender,
                                                              row.createdBy, row.wrappedKey));
        } catch (const std::exception&) {
            // A row that does not parse or open is skipped.
        }
    }
    return opened;
}

ConvKeyState ConversationKeyStore::adopt(const QString& c, const QMap<qint64, QByteArray>& opened) {
    _opened[c] = opened;
    const qint64 epoch = opened.lastKey();
    _current[c] = epoch;
    return ConvKeyReady{epoch, opened.last()};
}

std::optional<ConvKeyState> ConversationKeyStore::openFromCache(const QString& c, const QString& me,
                                                                const std::optional<QString>& p) {
    const QList<MyConversationKey> rows = cachedRows(me, c);
    if (rows.isEmpty())
        return std::nullopt;
    _pins.load(me);
    const QMap<qint64, QByteArray> opened = openRows(c, me, p, p ? _pins.pinnedKey(*p) : std::nullopt, rows);
    if (opened.isEmpty())
        return std::nullopt;
    return adopt(c, opened);
}

std::optional<ConvKeyState> ConversationKeyStore::heldKey(const QString& c, const QSet<qint64>& needed) const {
    const auto current = _current.constFind(c);
    if (current == _current.cend())
        return std::nullopt;
    const std::optional<QByteArray> key = keyFor(c, *current);
    if (!key)
        return std::nullopt;
    for (qint64 epoch : needed)
        if (!keyFor(c, epoch))
            return std::nullopt;
    return ConvKeyReady{*current, *key};
}

QCoro::Task<ConvKeyState> ConversationKeyStore::prepare(QString c, bool e, bool isGroup, std::optional<QString> peerId,
                                                        ConvKeyOptions options) {
    if (isGroup || !Caps::e2ee())
        co_return ConvKeyNotApplicable{};
    if (!e && _service.status() == E2eeStatus::optedOut)
        co_return ConvKeyNotApplicable{};
    const std::optional<QString> me = _environment.session().currentUserId();
    if (!_service.identity() || !_service.keyId() || !me)
        co_return convKeyCannotTell(e, "identity locked");
    if (options.isSelf) {
        QCoro::Task<ConvKeyState> self = resolveSelf(c, e, *me);
        co_return co_await std::move(self);
    }
    if (!peerId || peerId->isEmpty() || *peerId == *me) {
        if (!e)
            co_return ConvKeyNotApplicable{};
        if (options.peerLeft)
            co_return ConvKeyNoPeer{};
        co_return ConvKeyBlocked{QStringLiteral("no peer id supplied for an encrypted conversation")};
    }
    const QString p = *peerId;
    _pins.load(*me);
    // Cached key rows or a pinned peer mean this conversation was encrypted before: a later
    // "missing" or "opted out" from the directory must not turn it into plain text.
    const bool known = e || !cachedRows(*me, c).isEmpty() || _pins.pinnedKey(p).has_value();
    if (_pins.hasUnacknowledgedChange(p)) {
        openFromCache(c, *me, p);
        _current.remove(c);
        co_return ConvKeyPeerChanged{p};
    }
    if (std::optional<ConvKeyState> held = heldKey(c, options.neededEpochs))
        co_return *held;
    const auto notReady = _notReadyUntilMs.constFind(c);
    if (notReady != _notReadyUntilMs.cend() && *notReady > Clock::instance().monotonicMs()) {
        if (!known)
            co_return ConvKeyPeerNotReady{};
        _notReadyUntilMs.remove(c);
    }
    QCoro::Task<ConvKeyState> resolving = resolve(c, known, options.mayMint, *me, p);
    co_return co_await std::move(resolving);
}

QCoro::Task<ConvKeyState> ConversationKeyStore::resolve(QString c, bool e, bool mayMint, QString me, QString p) {
    QStringList ids;
    ids << me << p;
    const KeysResult<UserKeysLookup> lookup = co_await _keys.getUserKeys(ids);
    if (!lookup.isOk()) {
        if (std::optional<ConvKeyState> cached = openFromCache(c, me, p))
            co_return *cached;
        co_return convKeyCannotTell(e, "identity lookup failed");
    }
    const std::optional<IdentityKeyRecord> peer =
        lookup.value->keys.contains(p) ? std::optional(lookup.value->keys.value(p)) : std::nullopt;
    const std::optional<IdentityKeyRecord> own =
        lookup.value->keys.contains(me) ? std::optional(lookup.value->keys.value(me)) : std::nullopt;
    if (!e && ((peer && peer->optedOut) || (own && own->optedOut)))
        co_return ConvKeyPeerNotReady{};
    if (!peer) {
        if (!lookup.value->missing.contains(p))
            co_return convKeyCannotTell(e, "peer key absent without being missing");
        _notReadyUntilMs[c] = Clock::instance().monotonicMs() + kPeerNotReadyMs;
        if (e)
            co_return ConvKeyBlocked{QStringLiteral("peer key withdrawn")};
        co_return ConvKeyPeerNotReady{};
    }
    if (!own)
        co_return convKeyCannotTell(e, "own key not published");
    const PinVerdict verdict = _pins.observe(peer->identityPub, me, p);
    const KeysResult<ConversationKeys> rows = co_await _keys.getConversationKeys(c);
    if (!rows.isOk())
        co_return convKeyCannotTell(e, "conversation key lookup failed");
    if (verdict == PinVerdict::changed) {
        const QMap<qint64, QByteArray> opened = openRows(c, me, p, _pins.pinnedKey(p), rows.value->mine);
        persistRows(me, c, rows.value->mine);
        for (auto it = opened.cbegin(); it != opened.cend(); ++it)
            _opened[c].insert(it.key(), it.value());
        co_return ConvKeyPeerChanged{p};
    }
    const QMap<qint64, QByteArray> opened = openRows(c, me, p, peer->identityPub, rows.value->mine);
    persistRows(me, c, rows.value->mine);
    if (!opened.isEmpty())
        co_return adopt(c, opened);
    qint64 highest = 0;
    for (const MyConversationKey& row : rows.value->mine)
        highest = std::max(highest, row.keyEpoch);
    for (const PeerConversationKey& row : rows.value->peers)
        highest = std::max(highest, row.keyEpoch);
    if (!mayMint)
        co_return ConvKeyBlocked{QStringLiteral("read only: nothing openable")};
    QCoro::Task<ConvKeyState> minting = mint(c, highest + 1, e, me, own->keyId, p, peer->keyId, peer->identityPub);
    co_return co_await std::move(minting);
}

QCoro::Task<ConvKeyState> ConversationKeyStore::resolveSelf(QString c, bool e, QString me) {
    const QSet<qint64> noEpochs;
    if (std::optional<ConvKeyState> held = heldKey(c, noEpochs))
        co_return *held;
    QStringList ids;
    ids << me;
    const KeysResult<UserKeysLookup> lookup = co_await _keys.getUserKeys(ids);
    if (!lookup.isOk()) {
        if (std::optional<ConvKeyState> cached = openFromCache(c, me, me))
            co_return *cached;
        co_return convKeyCannotTell(e, "identity lookup failed");
    }
    if (!lookup.value->keys.contains(me))
        co_return convKeyCannotTell(e, "own key not published");
    const IdentityKeyRecord own = lookup.value->keys.value(me);
    if (!e && own.optedOut)
        co_return ConvKeyNotApplicable{};
    const KeysResult<ConversationKeys> rows = co_await _keys.getConversationKeys(c);
    if (!rows.isOk())
        co_return convKeyCannotTell(e, "conversation key lookup failed");
    const QMap<qint64, QByteArray> opened = openRows(c, me, std::nullopt, std::nullopt, rows.value->mine);
    persistRows(me, c, rows.value->mine);
    if (!opened.isEmpty())
        co_return adopt(c, opened);
    qint64 highest = 0;
    for (const MyConversationKey& row : rows.value->mine)
        highest = std::max(highest, row.keyEpoch);
    for (const PeerConversationKey& row : rows.value->peers)
        highest = std::max(highest, row.keyEpoch);
    QCoro::Task<ConvKeyState> minting = mint(c, highest + 1, e, me, own.keyId, std::nullopt, std::nullopt, std::nullopt);
    co_return co_await std::move(minting);
}

QCoro::Task<ConvKeyState> ConversationKeyStore::mint(QString c, qint64 epoch, bool e, QString me, QString ownKeyId,
                                                     std::optional<QString> peerId, std::optional<QString> peerKeyId,
                                                     std::optional<QString> peerPub) {
    const std::optional<Identity>& own = _service.identity();
    if (!own)
        co_return convKeyCannotTell(e, "identity locked");
    QByteArray key = generateFileKey();
    QList<ConversationKeyEntry> entries;
    ConversationKeyEntry ownRow;
    ownRow.userId = me;
    ownRow.recipientKeyId = ownKeyId;
    ownRow.wrappedKey = wrapConversationKey(c, key, std::uint32_t(epoch), PeerIdentity::of(*own), me, *own, me);
    entries.append(ownRow);
    if (peerId) {
        ConversationKeyEntry peerRow;
        peerRow.userId = *peerId;
        peerRow.recipientKeyId = *peerKeyId;
        peerRow.wrappedKey = wrapConversationKey(c, key, std::uint32_t(epoch), PeerIdentity::fromBase64(*peerPub),
                                                 *peerId, *own, me);
        entries.append(peerRow);
    }
    wipe(key);
    const KeysResult<PutConversationKeysResult> put = co_await _keys.putConversationKeys(c, entries, epoch);
    if (!put.isOk())
        co_return convKeyCannotTell(e, "could not publish conversation key");
    // Another device may have won this epoch: the server's rows decide which key is used.
    const QMap<qint64, QByteArray> opened = openRows(c, me, peerId, peerPub, put.value->keys.mine);
    persistRows(me, c, put.value->keys.mine);
    if (opened.isEmpty())
        co_return ConvKeyBlocked{QStringLiteral("stored conversation key could not be opened")};
    for (auto it = opened.cbegin(); it != opened.cend(); ++it)
        _opened[c].insert(it.key(), it.value());
    _current[c] = opened.lastKey();
    co_return ConvKeyReady{opened.lastKey(), opened.last()};
}

} // namespace belmiq
