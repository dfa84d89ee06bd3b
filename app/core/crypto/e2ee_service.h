#pragma once

#include "core/api/shared_result.h"
#include "core/crypto/e2ee_environment.h"
#include "core/crypto/identity.h"
#include "core/crypto/recovery_phrase.h"
#include "core/crypto/secure_key_store.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace belmiq {

class IdentityPinStore;
class KeysApi;
class WsClient;
struct IdentityKeyRecord;
template <typename T>
struct KeysResult;

enum class E2eeStatus { unknown, disabled, unsupported, storageFault, optedOut, needsEnrollment, needsRestore, ready };

// "E2eeStatus." + the value's name.
QString e2eeStatusName(E2eeStatus status);

// A prepared enrolment, not stored yet. Each copy wipes its phrase and seed when it goes, so
// the last copy to go clears the bytes they shared.
struct PendingEnrollment {
    PendingEnrollment(QString phrase, QByteArray seed, Identity identity);
    PendingEnrollment(const PendingEnrollment&) = default;
    PendingEnrollment(PendingEnrollment&&) = default;
    PendingEnrollment& operator=(const PendingEnrollment&) = default;
    PendingEnrollment& operator=(PendingEnrollment&&) = default;
    ~PendingEnrollment();

    QString phrase;
    QByteArray seed;
    Identity identity;
};

enum class EnrollOutcome { ok, noSession, storageFailed, alreadyEnrolled, disabled, unavailable };
struct EnrollResult {
    EnrollOutcome outcome = EnrollOutcome::unavailable;
    QString phrase; // only with ok
    bool memoryOnly = false;
};

enum class RestoreOutcome { ok, badPhrase, wrongPhrase, noSession, noPublishedKey, disabled, unavailable, storageFailed };
struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::unavailable;
    std::optional<PhraseError> phraseError;
    QStringList unknownWords;
    bool memoryOnly = false;
};

// The state machine of end-to-end encryption for the signed-in user: whether this device
// can encrypt, the unlocked identity, enrolment, restore, opt-out, forgetting the key here,
// and the reactions to sign-out and to the core socket's key events.
class E2eeService : public QObject {
    Q_OBJECT
public:
    static E2eeService& instance();
    E2eeService(E2eeEnvironment environment, KeysApi& keys, SecureKeyStore& vault, IdentityPinStore& pins);
    ~E2eeService() override;

    // Subscribes once to sign-in changes and the key events, then evaluates.
    QCoro::Task<> bootstrap();
    // Concurrent requests coalesce: a request during a running evaluation runs it once more.
    QCoro::Task<> evaluate();

    std::optional<PendingEnrollment> beginEnrollment();
    QCoro::Task<EnrollResult> completeEnrollment(PendingEnrollment pending, bool rotate = false);
    QCoro::Task<RestoreResult> restore(QString phrase);
    QCoro::Task<bool> setOptedOut(bool optedOut);
    QCoro::Task<> forgetOnThisDevice();
    // Forgets every secret held in memory and every decrypted cache; the status stays.
    void lock();
    void onIdentityChanged(const QString& userId);
    void onKeyAdded(const QString& conversationId);

    E2eeStatus status() const { return _status; }
    const std::optional<Identity>& identity() const { return _identity; }
    const std::optional<QString>& keyId() const { return _keyId; }
    const std::optional<QString>& fingerprint() const { return _fingerprint; }
    std::optional<VaultMode> vaultMode() const;
    // The device's key directory, identity pins and session, for the screens that show them.
    KeysApi& keys() const { return _keys; }
    IdentityPinStore& pins() const { return _pins; }
    TokenManager& session() const { return _environment.session(); }

    // Adopt runs one more evaluation when publishing conflicts; this many at most in a row.
    static constexpr int kMaxAdoptRetries = 3;

signals:
    void statusChanged(belmiq::E2eeStatus status);
    void keyAdded(const QString& conversationId);
    // This device is on the account's device list: it registers once the status is ready.
    void deviceRegistered();
    // After lock forgot the service's own secrets: the stores that hold keys or opened
    // messages and files follow.
    void locked();

private:
    QCoro::Task<> evaluateOnce(int adoptRetries);
    QCoro::Task<> adopt(Identity identity, std::optional<IdentityKeyRecord> published, int adoptRetries);
    void becomeReady(const Identity& identity, const QString& keyId);
    QCoro::Task<> registerThisDevice();
    QCoro::Task<> uploadBackup(QString phrase, QByteArray seed);
    void setStatus(E2eeStatus status);
    void followSession();
    void followKeyEvents();
    std::optional<QString> userId() const;

    E2eeEnvironment _environment;
    KeysApi& _keys;
    SecureKeyStore& _vault;
    IdentityPinStore& _pins;
    E2eeStatus _status = E2eeStatus::unknown;
    std::optional<Identity> _identity;
    std::optional<QString> _keyId;
    std::optional<QString> _fingerprint;
    QMetaObject::Connection _sessionConnection;
    // The core socket whose key events are followed; it may appear after the bootstrap.
    QPointer<WsClient> _keyEventsSocket;
    std::shared_ptr<SharedResult<Done>> _evaluating;
    bool _evaluateAgain = false;
};

} // namespace belmiq
