#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace belmiq {

class ApiClient;
class ApiConfig;

enum class KeysResultKind { ok, absent, conflict, disabled, unavailable };

// "KeysOk", "KeysAbsent", "KeysConflict", "KeysDisabled" or "KeysUnavailable".
QString keysResultKindName(KeysResultKind kind);

// What every key-directory call answers: a value, or one of the directory's expected
// outcomes (nothing stored, a conflicting write, the directory switched off), or any other
// failure with its text and the HTTP status when there was an answer.
template <typename T>
struct KeysResult {
    KeysResultKind kind = KeysResultKind::unavailable;
    std::optional<T> value;      // only for ok
    QString message;             // only for unavailable
    std::optional<int> status;   // only for unavailable

    static KeysResult ok(T value) { return {KeysResultKind::ok, std::move(value), {}, {}}; }
    static KeysResult of(KeysResultKind kind) { return {kind, std::nullopt, {}, {}}; }
    static KeysResult unavailable(QString message, std::optional<int> status = std::nullopt) {
        return {KeysResultKind::unavailable, std::nullopt, std::move(message), status};
    }
    bool isOk() const { return kind == KeysResultKind::ok; }
    // The same failure for another value type; not for ok.
    template <typename U>
    KeysResult<U> failureAs() const {
        return {kind, std::nullopt, message, status};
    }
};

struct IdentityKeyRecord {
    QString keyId;
    QString identityPub; // base64 of the 65-byte identity blob
    bool optedOut = false;

    static IdentityKeyRecord fromJson(const Json& json);
};

struct DeviceRecord {
    QString deviceId;
    std::optional<QString> label;
    std::optional<QString> platform;
    std::optional<QString> lastSeenAt;

    // Throws JsonFormatError when one of its keys holds neither a string nor null.
    static DeviceRecord fromJson(const Json& json);
};

struct UserKeysLookup {
    QHash<QString, IdentityKeyRecord> keys; // by user id
    QStringList missing;
};

// A conversation key wrapped to one of the own identity keys.
struct MyConversationKey {
    qint64 keyEpoch = 0;
    QString recipientKeyId;
    QString wrappedKey; // base64 of the 98-byte wrap
    QString createdBy;

    static MyConversationKey fromJson(const Json& json);
    Json toJson() const;
};

// That a peer holds a key of an epoch.
struct PeerConversationKey {
    qint64 keyEpoch = 0;

    static PeerConversationKey fromJson(const Json& json);
};

struct ConversationKeys {
    QList<MyConversationKey> mine;
    QList<PeerConversationKey> peers;

    static ConversationKeys fromJson(const Json& json);
};

// One wrapped key to upload.
struct ConversationKeyEntry {
    QString userId;
    QString recipientKeyId;
    QString wrappedKey;

    Json toJson() const;
};

struct PutConversationKeysResult {
    ConversationKeys keys;
};

struct IdentityBackupRecord {
    QString blob; // base64 of the 73-byte backup envelope
};

// The client of the core server's key directory. Keeps no state: every call answers a
// KeysResult and never throws; in self-hosted mode nothing is sent.
class KeysApi {
public:
    static KeysApi& instance();
    explicit KeysApi(ApiConfig& endpoints);

    QCoro::Task<KeysResult<IdentityKeyRecord>> getMyIdentity();
    QCoro::Task<KeysResult<IdentityKeyRecord>> putIdentity(QString identityPub, bool rotate = false);
    QCoro::Task<KeysResult<bool>> putDevice(QString deviceId, QString platform);
    QCoro::Task<KeysResult<QList<DeviceRecord>>> listDevices();
    QCoro::Task<KeysResult<bool>> putBackup(QString blob);
    QCoro::Task<KeysResult<IdentityBackupRecord>> getBackup();
    QCoro::Task<KeysResult<bool>> setOptedOut(bool optedOut);
    QCoro::Task<KeysResult<ConversationKeys>> getConversationKeys(QString conversationId);
    QCoro::Task<KeysResult<PutConversationKeysResult>> putConversationKeys(QString conversationId,
                                                                          QList<ConversationKeyEntry> entries,
                                                                          qint64 keyEpoch);
    // Non-blank ids without repeats, asked for 50 at a time, one batch after the other; the
    // first batch that fails ends the lookup.
    QCoro::Task<KeysResult<UserKeysLookup>> getUserKeys(QStringList userIds);

    static constexpr int kUserBatchSize = 50;

private:
    using Request = std::function<QCoro::Task<Json>(ApiClient& api)>;

    template <typename T>
    QCoro::Task<KeysResult<T>> call(Request request, std::function<T(const Json&)> parse,
                                    bool notFoundIsAbsent = true);

    ApiConfig& _endpoints;
};

} // namespace belmiq
