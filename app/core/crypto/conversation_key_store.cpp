/*
 * Finds or creates the key a direct conversation encrypts with and reports the outcome as a
 * ConvKeyState. prepare rules out conversations that need no key, answers from memory where it
 * can, and otherwise goes to resolve, or resolveSelf for a conversation with oneself; those ask
 * the key directory, unwrap the returned rows and may call mint when none opens. Unwrapped keys
 * live in _opened by conversation and epoch, while _current names the epoch to encrypt with. The
 * stored rows stay wrapped, so they survive a lock that wipes the memory.
 */
#include "core/crypto/conversation_key_store.h"

#include "core/api/token_manager.h"
#include "core/config/caps.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/e2ee_service.h"
#include "core/crypto/e2ee_storage_keys.h"
#include "core/crypto/envelope.h"
#include "core/crypto/identity_pin_store.h"
#include "core/crypto/key_wrap.h"
#include "core/crypto/message_crypto.h"
#include "core/services/keys_api.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/preferences.h"

#include <algorithm>

namespace belmiq {

namespace {

const QString kKeyRowsEntry = QStringLiteral("e2ee_ckeys");

// The directory's answer is not trusted for size: only rows this device could open (its own
// or the peer's, with a wrap of the right form) and only the newest epochs of those are
// unwrapped and kept.
constexpr qsizetype kMaxKeyRows = 64;
constexpr qsizetype kMaxIdLength = 128;
// However many conversations a server lists, the cached rows of the most recently read ones
// only, so that their file stays far below what a preferences file may hold to be read back.
constexpr qsizetype kMaxCachedConversations = 512;
constexpr qint64 kMaxEpoch = 0xFFFFFFFFLL; // epochs are 32-bit in the envelopes

bool isWellFormedRow(const MyConversationKey& row, const QString& me, const std::optional<QString>& peer) {
    if (row.keyEpoch < 0 || row.keyEpoch > kMaxEpoch || row.recipientKeyId.size() > kMaxIdLength)
        return false;
    // A missing peer compares unequal to every creator, so then only rows made by this user pass.
    if (row.createdBy != me && row.createdBy != peer)
        return false;
    try {
        WrapEnvelope::fromBase64(row.wrappedKey);
        return true;
    } catch (const EnvelopeException&) {
        return false;
    }
}

QList<MyConversationKey> usableRows(const QList<MyConversationKey>& rows, const QString& me,
                                    const std::optional<QString>& peer) {
    QList<MyConversationKey> usable;
    for (const MyConversationKey& row : rows)
        if (isWellFormedRow(row, me, peer))
            usable.append(row);
    // Newest first, so that the cut below drops the lowest epochs: of 70 rows the 6 oldest go. The
    // stable sort keeps rows of equal epoch in the order they came.
    std::stable_sort(usable.begin(), usable.end(),
                     [](const MyConversationKey& a, const MyConversationKey& b) { return a.keyEpoch > b.keyEpoch; });
    if (usable.size() > kMaxKeyRows) {
        debugPrint(QStringLiteral("[e2ee] kept the newest %1 of %2 conversation key rows").arg(kMaxKeyRows).arg(usable.size()));
        usable.resize(kMaxKeyRows);
    }
    return usable;
}

// An identity key text the pins may hold and wraps may use: the 65-byte identity blob in base64.
bool isWellFormedIdentity(const QString& identityPub) {
    try {
        PeerIdentity::fromBase64(identityPub);
        return true;
    } catch (const EnvelopeException&) {
        return false;
    }
}

// The epoch after every one the directory knows of; none when that would not fit the format.
std::optional<qint64> nextEpoch(const ConversationKeys& keys) {
    // Counts the unfiltered rows of both sides, so an epoch whose row this device cannot open is
    // not used again. Epochs 1 and 3 give 4, no rows give 1, and 0xFFFFFFFF gives none.
    qint64 highest = 0;
    for (const MyConversationKey& row : keys.mine)
        highest = std::max(highest, row.keyEpoch);
    for (const PeerConversationKey& row : keys.peers)
        highest = std::max(highest, row.keyEpoch);
    if (highest >= kMaxEpoch)
        return std::nullopt;
    return highest + 1;
}

// The answer when a needed fact is missing. An encrypted conversation is blocked, because falling
// back would mean plain text; for one not known to be encrypted, a key simply does not apply.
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
    // A lock drops every unwrapped key; a key added to one conversation makes the store forget
    // that one, so its next prepare asks the directory again.
    connect(&service, &E2eeService::locked, this, &ConversationKeyStore::lock);
    connect(&service, &E2eeService::keyAdded, this, &ConversationKeyStore::invalidate);
}

std::optional<QByteArray> ConversationKeyStore::keyFor(const QString& conversationId, qint64 epoch) const {
    const auto keys = _opened.constFind(conversationId);
    if (keys == _opened.cend() || !keys->contains(epoch))
        return std::nullopt;
    return keys->value(epoch);
}

// Returns the rows as stored, without filtering; openFromCache passes them through usableRows
// before opening any. A row that fails to parse ends the reading, with the rows before it still
// returned.
QList<MyConversationKey> ConversationKeyStore::cachedRows(const QString& ownId, const QString& conversationId) const {
    QList<MyConversationKey> rows;
    const QString key = e2eeUserItemKey(kKeyRowsEntry, ownId, conversationId);
    // Older versions kept the rows in the general preferences.
    std::optional<QString> text = _environment.keyRows().getString(key);
    if (!text)
        text = _environment.prefs().getString(key);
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
    // An empty answer leaves the stored rows in place: prepare takes their presence as proof that
    // the conversation was encrypted before.
    if (rows.isEmpty())
        return;
    Json list = Json::array();
    for (const MyConversationKey& row : rows)
        list.push_back(row.toJson());
    const QString key = e2eeUserItemKey(kKeyRowsEntry, me, c);
    Preferences& cache = _environment.keyRows();
    // Written anew at the end, so that the file holds its conversations oldest first.
    cache.remove(key);
    cache.setString(key, QString::fromUtf8(serializeJson(list)));
    const QStringList cached = cache.keys();
    for (qsizetype i = 0; i < cached.size() - kMaxCachedConversations; ++i)
        cache.remove(cached[i]);
    if (_environment.prefs().contains(key))
        _environment.prefs().remove(key);
}

void ConversationKeyStore::invalidate(const QString& conversationId) {
    _opened.remove(conversationId);
    _current.remove(conversationId);
    _notReadyUntilMs.remove(conversationId);
}

void ConversationKeyStore::lock() {
    // Key bytes are overwritten before the maps let go of them; clearing alone would free the
    // memory with the keys still in it.
    for (QMap<qint64, QByteArray>& keys : _opened)
        for (QByteArray& key : keys)
            wipeEveryCopy(key);
    _opened.clear();
    _current.clear();
    _notReadyUntilMs.clear();
}

// Unwraps the rows this device's identity can open, keyed by epoch. Opening a wrap needs its
// creator's identity, so own rows use the own one and the peer's rows use peerPub; without peerPub
// the peer's rows are skipped. The result is empty while there is no own identity. When two rows
// of one epoch open, the later one in the list stays.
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
            // The envelope takes 32 bits: without this test epoch 0x100000000 would be cast to 0.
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

// Makes a freshly opened set the conversation's keys, replacing those held before, and makes its
// highest epoch current: 1 and 3 give 3. opened must not be empty, since lastKey and last need an
// entry; the callers check that first.
ConvKeyState ConversationKeyStore::adopt(const QString& c, const QMap<qint64, QByteArray>& opened) {
    _opened[c] = opened;
    const qint64 epoch = opened.lastKey();
    _current[c] = epoch;
    return ConvKeyReady{epoch, opened.last()};
}

std::optional<ConvKeyState> ConversationKeyStore::openFromCache(const QString& c, const QString& me,
                                                                const std::optional<QString>& p) {
    const QList<MyConversationKey> rows = usableRows(cachedRows(me, c), me, p);
    if (rows.isEmpty())
        return std::nullopt;
    _pins.load(me);
    const QMap<qint64, QByteArray> opened = openRows(c, me, p, p ? _pins.pinnedKey(*p) : std::nullopt, rows);
    if (opened.isEmpty())
        return std::nullopt;
    return adopt(c, opened);
}

// Answers from memory, and only if all needed epochs are open too. With epoch 3 current and 2
// needed but absent there is no answer, and prepare goes on to resolve, which may open the older
// row.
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

// Settles first what can be told without the network and calls resolve last. e marks a
// conversation known to be encrypted; apart from groups and Caps::e2ee() being off, an early way
// out that would mean plain text is taken only without it.
QCoro::Task<ConvKeyState> ConversationKeyStore::prepare(QString c, bool e, bool isGroup, std::optional<QString> peerId,
                                                        ConvKeyOptions options) {
    if (isGroup || !Caps::e2ee())
        co_return ConvKeyNotApplicable{};
    if (!e && _service.status() == E2eeStatus::optedOut)
        co_return ConvKeyNotApplicable{};
    const std::optional<QString> me = _environment.session().currentUserId();
    if (!_service.identity() || !_service.keyId() || !me)
        co_return convKeyCannotTell(e, "identity locked");
    // Both ids name stored entries; the server chooses them.
    if (c.size() > kMaxIdLength || (peerId && peerId->size() > kMaxIdLength))
        co_return ConvKeyBlocked{QStringLiteral("id too long")};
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
        // Earlier messages stay readable through keyFor, opened against the pinned key. This call
        // may set _current, so the removal has to follow it; otherwise heldKey would hand out the
        // old key once the change is acknowledged, without asking the directory.
        openFromCache(c, *me, p);
        _current.remove(c);
        co_return ConvKeyPeerChanged{p};
    }
    if (std::optional<ConvKeyState> held = heldKey(c, options.neededEpochs))
        co_return *held;
    const auto notReady = _notReadyUntilMs.constFind(c);
    // Spares the directory repeated questions about a peer without a key. A conversation known to
    // be encrypted does not wait: its entry is dropped and the directory is asked at once.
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
    // An opt-out on either side matters only while the conversation is plain; an encrypted one
    // goes on to its keys.
    if (!e && ((peer && peer->optedOut) || (own && own->optedOut)))
        co_return ConvKeyPeerNotReady{};
    if (!peer) {
        // An absent peer counts as having no key only when the directory lists the id as missing;
        // an incomplete answer decides nothing.
        if (!lookup.value->missing.contains(p))
            co_return convKeyCannotTell(e, "peer key absent without being missing");
        _notReadyUntilMs[c] = Clock::instance().monotonicMs() + kPeerNotReadyMs;
        if (e)
            co_return ConvKeyBlocked{QStringLiteral("peer key withdrawn")};
        co_return ConvKeyPeerNotReady{};
    }
    if (!own)
        co_return convKeyCannotTell(e, "own key not published");
    // Nothing is pinned or wrapped to a key that is not one.
    if (!isWellFormedIdentity(peer->identityPub))
        co_return ConvKeyBlocked{QStringLiteral("peer key malformed")};
    const PinVerdict verdict = _pins.observe(peer->identityPub, me, p);
    const KeysResult<ConversationKeys> rows = co_await _keys.getConversationKeys(c);
    if (!rows.isOk())
        co_return convKeyCannotTell(e, "conversation key lookup failed");
    const QList<MyConversationKey> mine = usableRows(rows.value->mine, me, p);
    if (verdict == PinVerdict::changed) {
        // Rows are opened against the pinned key rather than the one just received, and merged in
        // so that earlier messages can be read. mint is not reached, so no key is wrapped to the
        // new identity here.
        const QMap<qint64, QByteArray> opened = openRows(c, me, p, _pins.pinnedKey(p), mine);
        persistRows(me, c, mine);
        for (auto it = opened.cbegin(); it != opened.cend(); ++it)
            _opened[c].insert(it.key(), it.value());
        co_return ConvKeyPeerChanged{p};
    }
    const QMap<qint64, QByteArray> opened = openRows(c, me, p, peer->identityPub, mine);
    // Stored even if none of them opened: such rows still mark the conversation as encrypted for
    // later calls of prepare.
    persistRows(me, c, mine);
    if (!opened.isEmpty())
        co_return adopt(c, opened);
    if (!mayMint)
        co_return ConvKeyBlocked{QStringLiteral("read only: nothing openable")};
    const std::optional<qint64> epoch = nextEpoch(*rows.value);
    if (!epoch)
        co_return ConvKeyBlocked{QStringLiteral("no key epoch left")};
    QCoro::Task<ConvKeyState> minting = mint(c, *epoch, e, me, own->keyId, p, peer->keyId, peer->identityPub);
    co_return co_await std::move(minting);
}

// The path of resolve without a peer: only own rows are taken from the directory, and a new key is
// wrapped once, to the own identity.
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
    const QList<MyConversationKey> mine = usableRows(rows.value->mine, me, std::nullopt);
    const QMap<qint64, QByteArray> opened = openRows(c, me, std::nullopt, std::nullopt, mine);
    persistRows(me, c, mine);
    if (!opened.isEmpty())
        co_return adopt(c, opened);
    const std::optional<qint64> epoch = nextEpoch(*rows.value);
    if (!epoch)
        co_return ConvKeyBlocked{QStringLiteral("no key epoch left")};
    QCoro::Task<ConvKeyState> minting = mint(c, *epoch, e, me, own.keyId, std::nullopt, std::nullopt, std::nullopt);
    co_return co_await std::move(minting);
}

// Creates a key for the given epoch, wraps it to the own identity and to the peer if there is one,
// and publishes the wraps. peerKeyId and peerPub must be set whenever peerId is, since they are
// read unchecked; the callers pass all three or none.
QCoro::Task<ConvKeyState> ConversationKeyStore::mint(QString c, qint64 epoch, bool e, QString me, QString ownKeyId,
                                                     std::optional<QString> peerId, std::optional<QString> peerKeyId,
                                                     std::optional<QString> peerPub) {
    const std::optional<Identity>& own = _service.identity();
    // Asked again because the identity may have been locked during the caller's awaits.
    if (!own)
        co_return convKeyCannotTell(e, "identity locked");
    QByteArray key = generateFileKey();
    // Wiped below once it is wrapped; this covers a wrap that throws.
    const WipeOnExit wipeKey(key);
    QList<ConversationKeyEntry> entries;
    ConversationKeyEntry ownRow;
    ownRow.userId = me;
    ownRow.recipientKeyId = ownKeyId;
    ownRow.wrappedKey = wrapConversationKey(c, key, std::uint32_t(epoch), PeerIdentity::of(*own), me, *own, me);
    entries.append(ownRow);
    bool wrappedToPeer = true;
    if (peerId) {
        ConversationKeyEntry peerRow;
        peerRow.userId = *peerId;
        peerRow.recipientKeyId = *peerKeyId;
        try {
            peerRow.wrappedKey = wrapConversationKey(c, key, std::uint32_t(epoch), PeerIdentity::fromBase64(*peerPub),
                                                     *peerId, *own, me);
        } catch (const CryptoLibraryError&) {
            wrappedToPeer = false; // a well-formed blob can still carry a key nothing wraps to
        }
        entries.append(peerRow);
    }
    // The fresh key does not wait in memory for the network; the one used later comes from the
    // rows the server returns.
    wipe(key);
    if (!wrappedToPeer)
        co_return ConvKeyBlocked{QStringLiteral("peer key unusable")};
    const KeysResult<PutConversationKeysResult> put = co_await _keys.putConversationKeys(c, entries, epoch);
    if (!put.isOk())
        co_return convKeyCannotTell(e, "could not publish conversation key");
    // Another device may have won this epoch: the server's rows decide which key is used.
    const QList<MyConversationKey> mine = usableRows(put.value->keys.mine, me, peerId);
    // The published wraps come back the same way as any other row. If two devices propose epoch 4
    // and the server keeps the other's, that key is opened and used here.
    const QMap<qint64, QByteArray> opened = openRows(c, me, peerId, peerPub, mine);
    persistRows(me, c, mine);
    if (opened.isEmpty())
        co_return ConvKeyBlocked{QStringLiteral("stored conversation key could not be opened")};
    // Merged rather than adopted, so epochs opened earlier stay available to keyFor. The current
    // epoch is the highest among the rows just opened.
    for (auto it = opened.cbegin(); it != opened.cend(); ++it)
        _opened[c].insert(it.key(), it.value());
    _current[c] = opened.lastKey();
    co_return ConvKeyReady{opened.lastKey(), opened.last()};
}

} // namespace belmiq
