/*
 * Decides whether this device can encrypt for the signed-in user and holds the unlocked identity.
 * An evaluation compares the seed in the vault with the identity published in the key directory;
 * it either sets a status or passes the seed's identity to adopt. Evaluation, enrolment and
 * restore all reach the ready status through becomeReady. The evaluation steps check after their
 * waits that the service still exists before touching its members. In the other direction, lock
 * drops the secrets and emits locked, on which other objects such as DmCrypto clear their own.
 */
#include "core/crypto/e2ee_service.h"

#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/api/api_config.h"
#include "core/cache/link_preview_opt_ins.h"
#include "core/config/caps.h"
#include "core/config/device_identity.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/identity_backup.h"
#include "core/crypto/identity_pin_store.h"
#include "core/services/keys_api.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/media_source_folder.h"
#include "core/utils/spawn.h"

#include <type_traits>

namespace belmiq {

QString e2eeStatusName(E2eeStatus status) {
    // Indexed by the enum's value, so the order here must follow E2eeStatus exactly: ready has the
    // value 7 and takes the eighth name. A new status needs its name at the same position.
    static const char* const names[] = {"unknown", "disabled", "unsupported", "storageFault",
                                        "optedOut", "needsEnrollment", "needsRestore", "ready"};
    return QStringLiteral("E2eeStatus.") + QString::fromLatin1(names[int(status)]);
}

PendingEnrollment::PendingEnrollment(QString phrase, QByteArray seed, Identity identity)
    : phrase(std::move(phrase)), seed(std::move(seed)), identity(std::move(identity)) {}

PendingEnrollment::~PendingEnrollment() {
    wipe(seed);
    wipe(phrase);
}

E2eeService& E2eeService::instance() {
    static E2eeService process({}, KeysApi::instance(), SecureKeyStore::instance(), IdentityPinStore::instance());
    return process;
}

E2eeService::E2eeService(E2eeEnvironment environment, KeysApi& keys, SecureKeyStore& vault, IdentityPinStore& pins)
    : _environment(environment), _keys(keys), _vault(vault), _pins(pins) {}

E2eeService::~E2eeService() = default;

std::optional<QString> E2eeService::userId() const {
    return _environment.session().currentUserId();
}

std::optional<VaultMode> E2eeService::vaultMode() const {
    return _vault.mode();
}

void E2eeService::setStatus(E2eeStatus status) {
    // Setting the same status again stays silent. A second becomeReady while ready replaces the
    // identity without a statusChanged.
    if (status == _status)
        return;
    _status = status;
    emit statusChanged(status);
}

void E2eeService::followSession() {
    if (_sessionConnection)
        return;
    _sessionConnection = connect(&_environment.session(), &TokenManager::authStateChanged, this, [this](AuthStatus auth) {
        if (auth == AuthStatus::unauthenticated) {
            // Locking comes before the status change, so whoever reacts to statusChanged already
            // finds no identity.
            lock();
            setStatus(E2eeStatus::unknown);
        } else {
            // The socket may not have existed at bootstrap, so each such sign-in change tries
            // again to follow it.
            followKeyEvents();
            spawn(evaluate(), this, QStringLiteral("e2ee evaluation"));
        }
    });
}

void E2eeService::followKeyEvents() {
    WsClient* socket = _environment.api().coreWs();
    // The pointer to the followed socket becomes null when that socket is destroyed, so a
    // replacement is followed even if it lands at the same address. The same live socket is not
    // connected twice, which would deliver each event twice.
    if (!socket || socket == _keyEventsSocket)
        return;
    _keyEventsSocket = socket;
    connect(socket->on(QStringLiteral("e2ee_key_added")), &WsEventChannel::event, this, [this](const Json& event) {
        if (event.contains("conversation_id") && !event.at("conversation_id").is_null())
            onKeyAdded(jsonTextForm(event.at("conversation_id")));
    });
    connect(socket->on(QStringLiteral("e2ee_identity_changed")), &WsEventChannel::event, this, [this](const Json& event) {
        if (event.contains("user_id") && !event.at("user_id").is_null())
            onIdentityChanged(jsonTextForm(event.at("user_id")));
    });
}

QCoro::Task<> E2eeService::bootstrap() {
    followSession();
    followKeyEvents();
    QCoro::Task<> first = evaluate();
    co_await std::move(first);
}

QCoro::Task<> E2eeService::evaluate() {
    if (_evaluating) {
        // Any number of requests during one pass set the same flag: three callers cause one
        // further pass, not three. They wait for the shared result, which completes after that
        // pass, so they see a state at least as new as their request.
        _evaluateAgain = true;
        const std::shared_ptr<SharedResult<Done>> running = _evaluating;
        co_await SharedResult<Done>::wait(running);
        co_return;
    }
    const auto running = std::make_shared<SharedResult<Done>>();
    _evaluating = running;
    // The directory may answer after this service is gone: its waiters still hear the end.
    const StillShown alive(this);
    try {
        do {
            // Cleared before the pass and not after it, or a request arriving during the pass
            // would be lost.
            _evaluateAgain = false;
            QCoro::Task<> once = evaluateOnce(0);
            // The order of the test matters: the flag belongs to the service and may be read only
            // while the service exists.
            co_await std::move(once);
        } while (alive && _evaluateAgain);
    } catch (...) {
        if (alive)
            _evaluating.reset();
        running->fail(std::current_exception());
        throw;
    }
    // The slot is freed before the waiters are told, so a waiter that asks for another evaluation
    // at once starts a new one instead of joining the finished one.
    if (alive)
        _evaluating.reset();
    running->complete(Done{});
}

QCoro::Task<> E2eeService::evaluateOnce(int adoptRetries) {
    if (!Caps::e2ee()) {
        setStatus(E2eeStatus::unsupported);
        co_return;
    }
    const std::optional<QString> me = userId();
    if (!me) {
        setStatus(E2eeStatus::unknown);
        co_return;
    }
    const StillShown alive(this);
    SeedLoad loaded = co_await _vault.loadSeed(*me);
    // The found seed is taken out of the answer at once and wiped however this ends: on every
    // early return, and when the service goes while the directory is asked.
    const bool found = std::holds_alternative<SeedFound>(loaded);
    QByteArray seed = found ? std::move(std::get<SeedFound>(loaded).seed) : QByteArray();
    const WipeOnExit wipeSeed(seed);
    if (!alive)
        co_return;
    // A storage fault must not pass for a missing seed, because the steps below would then offer
    // enrolment or restore although the seed may still be there.
    if (std::holds_alternative<SeedFault>(loaded)) {
        setStatus(E2eeStatus::storageFault);
        co_return;
    }
    const KeysResult<IdentityKeyRecord> mine = co_await _keys.getMyIdentity();
    if (!alive)
        co_return;
    // No answer is kept apart from the answer that nothing is published. Treating an unreachable
    // directory as absent would lead to publishing or enrolling over an identity that may exist.
    switch (mine.kind) {
    case KeysResultKind::disabled: setStatus(E2eeStatus::disabled); co_return;
    case KeysResultKind::unavailable:
    case KeysResultKind::conflict: setStatus(E2eeStatus::unknown); co_return;
    case KeysResultKind::ok:
    case KeysResultKind::absent: break;
    }
    const std::optional<IdentityKeyRecord> published = mine.value;
    if (published && published->optedOut) {
        // An opted-out user with a seed still gets the identity unlocked, so existing messages can
        // be opened, but the status does not become ready and the device is not registered.
        if (found) {
            _identity = Identity::fromSeed(seed);
            _keyId = published->keyId;
        }
        setStatus(E2eeStatus::optedOut);
        co_return;
    }
    if (found) {
        Identity identity = Identity::fromSeed(seed);
        // Wiped here already, since adopt may wait long for the directory and the guard above acts
        // only when this coroutine ends.
        wipe(seed);
        QCoro::Task<> adopting = adopt(std::move(identity), published, adoptRetries);
        co_await std::move(adopting);
        co_return;
    }
    // A lost seed still has a known fingerprint, which is kept until becomeReady clears it. The
    // status depends only on whether an identity is published.
    if (const auto* lost = std::get_if<SeedLost>(&loaded))
        _fingerprint = lost->fingerprint;
    setStatus(published ? E2eeStatus::needsRestore : E2eeStatus::needsEnrollment);
}

// Settles a seed found on this device against the directory. If the published key equals the
// seed's key, the device is ready; if it differs, the seed belongs to another identity and the
// user has to restore. If nothing is published, the seed's own key is published now.
QCoro::Task<> E2eeService::adopt(Identity identity, std::optional<IdentityKeyRecord> published, int adoptRetries) {
    if (published) {
        if (published->identityPub == identity.publicKeyBase64())
            becomeReady(identity, published->keyId);
        else
            setStatus(E2eeStatus::needsRestore);
        co_return;
    }
    const StillShown alive(this);
    const KeysResult<IdentityKeyRecord> put = co_await _keys.putIdentity(identity.publicKeyBase64(), false);
    if (!alive)
        co_return;
    switch (put.kind) {
    case KeysResultKind::ok: becomeReady(identity, put.value->keyId); co_return;
    case KeysResultKind::disabled: setStatus(E2eeStatus::disabled); co_return;
    case KeysResultKind::conflict:
        // Someone published meanwhile: look again, but a directory that keeps answering
        // "nothing published" and then "conflict" must not keep us looping.
        if (adoptRetries >= kMaxAdoptRetries) {
            debugPrint(QStringLiteral("[E2EE] identity publication keeps conflicting; status unknown"));
            setStatus(E2eeStatus::unknown);
            co_return;
        }
        {
            // This must be evaluateOnce and not evaluate: evaluate would wait for the running
            // evaluation, which is itself waiting for this call, and neither would end.
            QCoro::Task<> again = evaluateOnce(adoptRetries + 1);
            co_await std::move(again);
        }
        co_return;
    case KeysResultKind::absent:
    case KeysResultKind::unavailable: setStatus(E2eeStatus::unknown); co_return;
    }
}

void E2eeService::becomeReady(const Identity& identity, const QString& keyId) {
    _identity = identity;
    _keyId = keyId;
    _fingerprint.reset();
    // Set after the identity and key id, so a listener to statusChanged can use both at once. The
    // registration is started afterwards and not waited for; if it fails, the status stays ready.
    setStatus(E2eeStatus::ready);
    spawn(registerThisDevice(), this, QStringLiteral("device registration"));
}

QCoro::Task<> E2eeService::registerThisDevice() {
    // The service may be gone by the time the directory answers.
    const StillShown alive(this);
    QCoro::Task<KeysResult<bool>> registering = _keys.putDevice(installDeviceId(), installPlatformKey());
    const KeysResult<bool> registered = co_await std::move(registering);
    if (alive && registered.kind == KeysResultKind::ok)
        emit deviceRegistered();
}

// Prepares an enrolment without storing or sending anything, so dropping the result cancels it.
// The seed is derived from the phrase's entropy, which is why restore can compute the same seed
// from the phrase alone.
std::optional<PendingEnrollment> E2eeService::beginEnrollment() {
    if (!userId())
        return std::nullopt;
    loadWordlist();
    GeneratedPhrase generated = generatePhrase();
    const WipeOnExit wipeEntropy(generated.entropy);
    QByteArray seed = identitySeedFromPhraseEntropy(generated.entropy);
    Identity identity = Identity::fromSeed(seed);
    return PendingEnrollment{generated.phrase, std::move(seed), std::move(identity)};
}

QCoro::Task<EnrollResult> E2eeService::completeEnrollment(PendingEnrollment pending, bool rotate) {
    const std::optional<QString> me = userId();
    if (!me)
        co_return EnrollResult{EnrollOutcome::noSession, {}, false};
    // The seed is stored before its public key is published. In the opposite order, a storage
    // failure would leave the account with a published identity whose seed no device holds.
    const SeedStore stored =
        co_await _vault.storeSeed(*me, pending.seed, identityFingerprint(pending.identity.publicKeyBlob()));
    if (stored == SeedStore::failed)
        co_return EnrollResult{EnrollOutcome::storageFailed, {}, false};
    const bool memoryOnly = stored == SeedStore::memoryOnly;
    const KeysResult<IdentityKeyRecord> put = co_await _keys.putIdentity(pending.identity.publicKeyBase64(), rotate);
    switch (put.kind) {
    case KeysResultKind::ok: {
        becomeReady(pending.identity, put.value->keyId);
        QCoro::Task<> upload = uploadBackup(pending.phrase, pending.seed);
        co_await std::move(upload);
        co_return EnrollResult{EnrollOutcome::ok, pending.phrase, memoryOnly};
    }
    case KeysResultKind::conflict:
        // The directory did not take this identity, so the seed just stored is removed again;
        // otherwise the next evaluation would find a seed that matches nothing published.
        co_await _vault.forgetSeed(*me);
        setStatus(E2eeStatus::needsRestore);
        co_return EnrollResult{EnrollOutcome::alreadyEnrolled, {}, false};
    case KeysResultKind::disabled:
        co_await _vault.forgetSeed(*me);
        setStatus(E2eeStatus::disabled);
        co_return EnrollResult{EnrollOutcome::disabled, {}, false};
    case KeysResultKind::absent:
    case KeysResultKind::unavailable: break;
    }
    // The seed stays in the vault, because the request may have arrived even though no answer did.
    // A later evaluation then either finds the key published and becomes ready, or publishes it if
    // the directory holds none.
    co_return EnrollResult{EnrollOutcome::unavailable, {}, memoryOnly};
}

QCoro::Task<> E2eeService::uploadBackup(QString phrase, QByteArray seed) {
    const WipeOnExit wipeSeed(seed);
    // An exception here is logged and goes no further, so enrolment still succeeds. The phrase
    // alone is enough to derive this seed again in restore.
    try {
        const QString blob = co_await wrapIdentitySeed(phrase, seed);
        co_await _keys.putBackup(blob);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[E2EE] backup upload failed: ") + errorText(error));
    }
}

// Tries two ways to get the published identity from a phrase: deriving the seed from it, then
// opening the backup sealed under it. The phrase is checked locally before the directory is asked,
// and no seed is stored until its public key equals the published one.
QCoro::Task<RestoreResult> E2eeService::restore(QString phrase) {
    if (!userId())
        co_return RestoreResult{RestoreOutcome::noSession, {}, {}, false};
    loadWordlist();
    PhraseValidation validation = validatePhrase(phrase);
    const WipeOnExit wipeEntropy(validation.entropy);
    if (!validation.isValid())
        co_return RestoreResult{RestoreOutcome::badPhrase, validation.error, validation.unknownWords, false};
    const KeysResult<IdentityKeyRecord> mine = co_await _keys.getMyIdentity();
    switch (mine.kind) {
    case KeysResultKind::absent: co_return RestoreResult{RestoreOutcome::noPublishedKey, {}, {}, false};
    case KeysResultKind::disabled: co_return RestoreResult{RestoreOutcome::disabled, {}, {}, false};
    case KeysResultKind::conflict:
    case KeysResultKind::unavailable: co_return RestoreResult{RestoreOutcome::unavailable, {}, {}, false};
    case KeysResultKind::ok: break;
    }
    const IdentityKeyRecord published = *mine.value;
    QByteArray seed = identitySeedFromPhraseEntropy(validation.entropy);
    const WipeOnExit wipeSeed(seed);
    // Not needed once the seed exists, so it is cleared before the waits below; the guard above
    // covers the earlier returns.
    wipe(validation.entropy);
    std::optional<Identity> identity = Identity::fromSeed(seed);
    if (identity->publicKeyBase64() != published.identityPub) {
        // Not derived from this phrase: the identity may come from a backup sealed under it.
        wipe(seed);
        const KeysResult<IdentityBackupRecord> backup = co_await _keys.getBackup();
        if (!backup.isOk())
            co_return RestoreResult{RestoreOutcome::wrongPhrase, {}, {}, false};
        try {
            seed = co_await unwrapIdentitySeed(backup.value->blob, phrase);
        } catch (const DecryptionFailure&) {
            co_return RestoreResult{RestoreOutcome::wrongPhrase, {}, {}, false};
        }
        identity = Identity::fromSeed(seed);
        // A backup that opens may still hold another identity, for example one replaced by a
        // rotation, so its key is compared as well.
        if (identity->publicKeyBase64() != published.identityPub)
            co_return RestoreResult{RestoreOutcome::wrongPhrase, {}, {}, false};
    }
    // Read again because the session may have ended during the waits above, and the seed is stored
    // under this user.
    const std::optional<QString> me = userId();
    if (!me)
        co_return RestoreResult{RestoreOutcome::noSession, {}, {}, false};
    const SeedStore stored = co_await _vault.storeSeed(*me, seed, identityFingerprint(identity->publicKeyBlob()));
    if (stored == SeedStore::failed)
        co_return RestoreResult{RestoreOutcome::storageFailed, {}, {}, false};
    becomeReady(*identity, published.keyId);
    co_return RestoreResult{RestoreOutcome::ok, {}, {}, stored == SeedStore::memoryOnly};
}

QCoro::Task<bool> E2eeService::setOptedOut(bool optedOut) {
    const KeysResult<bool> result = co_await _keys.setOptedOut(optedOut);
    if (!result.isOk())
        co_return false;
    // The new status is worked out and not assumed: after opting back in, it may be ready,
    // needsRestore or needsEnrollment, depending on the seed and the published key.
    QCoro::Task<> again = evaluate();
    co_await std::move(again);
    co_return true;
}

QCoro::Task<> E2eeService::forgetOnThisDevice() {
    // Without a session there is no user whose seed could be removed, but the secrets in memory
    // are still dropped below. The published identity is left alone, hence needsRestore.
    if (const std::optional<QString> me = userId())
        co_await _vault.forgetSeed(*me);
    lock();
    setStatus(E2eeStatus::needsRestore);
}

void E2eeService::lock() {
    _identity.reset();
    _keyId.reset();
    _vault.lock();
    _pins.lock();
    // Emitted once the identity is gone, so a message opened by a receiver of this signal comes
    // out as unavailable and is not cached again.
    emit locked();
    // Decrypted media must not outlive the keys that opened it.
    purgeMediaSources();
    clearLinkPreviewOptIns();
}

void E2eeService::onIdentityChanged(const QString& changedUserId) {
    const std::optional<QString> me = userId();
    if (!me)
        return;
    // The user's own identity was replaced, so the unlocked one no longer counts and this device
    // has to restore. For anyone else only the pin is marked, and the status here stays as it is.
    if (changedUserId == *me) {
        lock();
        setStatus(E2eeStatus::needsRestore);
        return;
    }
    _pins.markChanged(*me, changedUserId);
}

void E2eeService::onKeyAdded(const QString& conversationId) {
    emit keyAdded(conversationId);
}

} // namespace belmiq
