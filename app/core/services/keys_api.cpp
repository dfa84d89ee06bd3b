/*
 * Sends the key-directory requests and turns every outcome into a KeysResult. The public methods
 * build a path or body and hand call() two functions, one that sends the request and one that
 * reads the answer; call() picks the client, awaits the request and maps exceptions to result
 * kinds. Readers of identity and conversation keys put defaults in place of missing members,
 * whereas a wrongly typed member of a device row fails the whole listing. getUserKeys alone can
 * send several requests, one after another, and merges their answers.
 */
#include "core/services/keys_api.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"

#include <QSet>

namespace belmiq {

namespace {

// The text form of a member; a missing member reads as "null", as a JSON null would.
QString keysTextMember(const Json& json, const char* key) {
    if (!json.is_object() || !json.contains(key))
        return QStringLiteral("null");
    return jsonTextForm(json.at(key));
}

// An epoch that is missing or not a JSON integer reads as 0, so the string "3" gives 0 and not 3.
qint64 keysEpochMember(const Json& json) {
    if (!json.is_object() || !json.contains("key_epoch") || !json.at("key_epoch").is_number_integer())
        return 0;
    return json.at("key_epoch").get<qint64>();
}

// Missing and null both give an empty optional; any other type but a string throws. The parsers
// run inside the try block of call(), so the exception becomes an unavailable result there.
std::optional<QString> keysNullableText(const Json& json, const char* key) {
    if (!json.contains(key) || json.at(key).is_null())
        return std::nullopt;
    if (!json.at(key).is_string())
        throw JsonFormatError(std::string(key) + " is neither a string nor null");
    return jsonToQString(json.at(key));
}

// A missing or wrongly typed list reads as empty, and elements that are not objects are skipped.
// What T::fromJson throws is passed on, so one bad element can end the whole list.
template <typename T>
QList<T> keysMapEntries(const Json& json, const char* key) {
    QList<T> result;
    if (!json.is_object() || !json.contains(key) || !json.at(key).is_array())
        return result;
    for (const Json& entry : json.at(key))
        if (entry.is_object())
            result.append(T::fromJson(entry));
    return result;
}

Json keysAnswerOrEmpty(const Json& json) {
    return json.is_object() ? json : Json::object();
}

QString conversationKeysPath(const QString& conversationId) {
    return QStringLiteral("/dm/conversations/") + pathSegment(conversationId) + QStringLiteral("/keys");
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name. The last return is reached only by a value outside the enum.
QString keysResultKindName(KeysResultKind kind) {
    switch (kind) {
    case KeysResultKind::ok: return QStringLiteral("KeysOk");
    case KeysResultKind::absent: return QStringLiteral("KeysAbsent");
    case KeysResultKind::conflict: return QStringLiteral("KeysConflict");
    case KeysResultKind::disabled: return QStringLiteral("KeysDisabled");
    case KeysResultKind::unavailable: return QStringLiteral("KeysUnavailable");
    }
    return {};
}

IdentityKeyRecord IdentityKeyRecord::fromJson(const Json& json) {
    // Only the JSON value true counts; the string "true" or the number 1 leaves the flag false.
    const bool optedOut = json.is_object() && json.contains("opted_out") && json.at("opted_out") == Json(true);
    return {keysTextMember(json, "key_id"), keysTextMember(json, "identity_pub"), optedOut};
}

DeviceRecord DeviceRecord::fromJson(const Json& json) {
    // The results of these two reads are dropped on purpose of the check alone: a number in either
    // member throws, though neither is kept in the record.
    keysNullableText(json, "device_pub");
    keysNullableText(json, "created_at");
    // A missing device id becomes an empty string here, unlike the text members of the other
    // records, which become "null".
    return {keysNullableText(json, "device_id").value_or(QString()), keysNullableText(json, "label"),
            keysNullableText(json, "platform"), keysNullableText(json, "last_seen_at")};
}

MyConversationKey MyConversationKey::fromJson(const Json& json) {
    return {keysEpochMember(json), keysTextMember(json, "recipient_key_id"), keysTextMember(json, "wrapped_key"),
            keysTextMember(json, "created_by")};
}

// Writes the same member names that fromJson reads, so a key can be stored and read back; the two
// must change together.
Json MyConversationKey::toJson() const {
    return {{"key_epoch", keyEpoch},
            {"recipient_key_id", recipientKeyId},
            {"wrapped_key", wrappedKey},
            {"created_by", createdBy}};
}

PeerConversationKey PeerConversationKey::fromJson(const Json& json) {
    return {keysEpochMember(json)};
}

ConversationKeys ConversationKeys::fromJson(const Json& json) {
    return {keysMapEntries<MyConversationKey>(json, "mine"), keysMapEntries<PeerConversationKey>(json, "peers")};
}

Json ConversationKeyEntry::toJson() const {
    return {{"user_id", userId}, {"recipient_key_id", recipientKeyId}, {"wrapped_key", wrappedKey}};
}

KeysApi& KeysApi::instance() {
    static KeysApi process(ApiConfig::instance());
    return process;
}

KeysApi::KeysApi(ApiConfig& endpoints) : _endpoints(endpoints) {}

// The mode and the client are checked before anything is sent, and those refusals carry no HTTP
// status. The request and the parser are taken by value, so they live in the coroutine frame until
// the answer is read. The callers that merely return this task rely on that, because their own
// locals are gone by then; their closures must therefore capture by value.
template <typename T>
QCoro::Task<KeysResult<T>> KeysApi::call(Request request, std::function<T(const Json&)> parse, bool notFoundIsAbsent) {
    using Result = KeysResult<T>;
    if (AppModeController::isRivovur())
        co_return Result::unavailable(QStringLiteral("rivovur session has no Core"));
    const std::shared_ptr<ApiClient> api = _endpoints.coreApi();
    if (!api)
        co_return Result::unavailable(QStringLiteral("core server not configured"));
    try {
        // Both the sending and the parsing stand inside the try block, so an answer that cannot be
        // read ends as unavailable too, without a status.
        const Json answer = co_await request(*api);
        co_return Result::ok(parse(answer));
    } catch (const ApiException& error) {
        switch (error.status) {
        // Whether 404 is an expected outcome depends on the call: getMyIdentity gives absent,
        // while getConversationKeys gives unavailable with status 404. For 409 and 503 the kind
        // says it all and the server's text is dropped.
        case 404:
            if (notFoundIsAbsent)
                co_return Result::of(KeysResultKind::absent);
            co_return Result::unavailable(error.error, 404);
        case 409: co_return Result::of(KeysResultKind::conflict);
        case 503: co_return Result::of(KeysResultKind::disabled);
        default: co_return Result::unavailable(error.error, error.status);
        }
    } catch (const NetworkException& error) {
        co_return Result::unavailable(error.message);
    } catch (const std::exception& error) {
        co_return Result::unavailable(errorText(error));
    }
}

QCoro::Task<KeysResult<IdentityKeyRecord>> KeysApi::getMyIdentity() {
    return call<IdentityKeyRecord>([](ApiClient& api) { return api.get(QStringLiteral("/keys/identity")); },
                                   &IdentityKeyRecord::fromJson);
}

QCoro::Task<KeysResult<IdentityKeyRecord>> KeysApi::putIdentity(QString identityPub, bool rotate) {
    Json body = {{"identity_pub", identityPub}, {"alg", 1}, {"rotate", rotate}};
    return call<IdentityKeyRecord>(
        [body](ApiClient& api) { return api.put(QStringLiteral("/keys/identity"), body); },
        &IdentityKeyRecord::fromJson);
}

QCoro::Task<KeysResult<bool>> KeysApi::putDevice(QString deviceId, QString platform) {
    Json body = {{"device_id", deviceId}, {"label", "Windows"}, {"platform", platform}};
    // The answer's content is not read; true stands for a request that did not throw.
    return call<bool>([body](ApiClient& api) { return api.put(QStringLiteral("/keys/devices"), body); },
                      [](const Json&) { return true; });
}

QCoro::Task<KeysResult<QList<DeviceRecord>>> KeysApi::listDevices() {
    return call<QList<DeviceRecord>>([](ApiClient& api) { return api.get(QStringLiteral("/keys/devices")); },
                                     [](const Json& answer) { return keysMapEntries<DeviceRecord>(answer, "devices"); });
}

QCoro::Task<KeysResult<bool>> KeysApi::putBackup(QString blob) {
    Json body = {{"blob", blob}, {"kdf", 1}};
    return call<bool>([body](ApiClient& api) { return api.post(QStringLiteral("/keys/backup"), body); },
                      [](const Json&) { return true; });
}

QCoro::Task<KeysResult<IdentityBackupRecord>> KeysApi::getBackup() {
    return call<IdentityBackupRecord>([](ApiClient& api) { return api.get(QStringLiteral("/keys/backup")); },
                                      [](const Json& answer) { return IdentityBackupRecord{keysTextMember(answer, "blob")}; });
}

QCoro::Task<KeysResult<bool>> KeysApi::setOptedOut(bool optedOut) {
    return call<bool>(
        [optedOut](ApiClient& api) {
            // One path serves both directions: PUT opts out and DELETE opts back in.
            return optedOut ? api.put(QStringLiteral("/keys/opt-out")) : api.remove(QStringLiteral("/keys/opt-out"));
        },
        [](const Json&) { return true; });
}

QCoro::Task<KeysResult<ConversationKeys>> KeysApi::getConversationKeys(QString conversationId) {
    // The path is built now and owned by the closure, so it does not depend on conversationId,
    // which ends with this function.
    return call<ConversationKeys>(
        [path = conversationKeysPath(conversationId)](ApiClient& api) { return api.get(path); },
        [](const Json& answer) { return ConversationKeys::fromJson(keysAnswerOrEmpty(answer)); },
        /*notFoundIsAbsent=*/false);
}

// All entries go up in one request under a single epoch. The answer is read in the same form as
// that of getConversationKeys, and a 409 comes back as conflict.
QCoro::Task<KeysResult<PutConversationKeysResult>> KeysApi::putConversationKeys(QString conversationId,
                                                                               QList<ConversationKeyEntry> entries,
                                                                               qint64 keyEpoch) {
    Json rows = Json::array();
    for (const ConversationKeyEntry& entry : entries)
        rows.push_back(entry.toJson());
    Json body = {{"key_epoch", keyEpoch}, {"entries", rows}};
    return call<PutConversationKeysResult>(
        [path = conversationKeysPath(conversationId), body](ApiClient& api) { return api.put(path, body); },
        [](const Json& answer) { return PutConversationKeysResult{ConversationKeys::fromJson(keysAnswerOrEmpty(answer))}; },
        /*notFoundIsAbsent=*/false);
}

namespace {

// Entries without a text user id are skipped, and if an id appears twice the later record replaces
// the earlier. A list that is absent from the answer stays empty, so an id may be in neither keys
// nor missing.
UserKeysLookup userKeysOfAnswer(const Json& answer) {
    UserKeysLookup lookup;
    if (answer.contains("keys") && answer.at("keys").is_array())
        for (const Json& entry : answer.at("keys"))
            if (entry.is_object() && entry.contains("user_id") && entry.at("user_id").is_string())
                lookup.keys.insert(jsonToQString(entry.at("user_id")), IdentityKeyRecord::fromJson(entry));
    if (answer.contains("missing") && answer.at("missing").is_array())
        for (const Json& id : answer.at("missing"))
            if (id.is_string())
                lookup.missing.append(jsonToQString(id));
    return lookup;
}

} // namespace

QCoro::Task<KeysResult<UserKeysLookup>> KeysApi::getUserKeys(QStringList userIds) {
    using Result = KeysResult<UserKeysLookup>;
    QStringList ids;
    QSet<QString> seen;
    // Trimming serves only the blank test. The ids themselves are kept as given and in the order
    // of their first appearance, so "a" and "a " count as two.
    for (const QString& id : userIds)
        if (!id.trimmed().isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    UserKeysLookup gathered;
    // With 120 distinct ids the batches start at 0, 50 and 100 and hold 50, 50 and 20 ids, since
    // mid() stops at the end of the list. Without ids the loop never runs and the result is ok
    // with an empty lookup.
    for (qsizetype start = 0; start < ids.size(); start += kUserBatchSize) {
        const QueryParams query{{QStringLiteral("ids"), ids.mid(start, kUserBatchSize).join(u',')}};
        QCoro::Task<Result> asking = call<UserKeysLookup>(
            [query](ApiClient& api) { return api.get(QStringLiteral("/keys/users"), query); }, &userKeysOfAnswer);
        const Result batch = co_await std::move(asking);
        // The lookup is all or nothing: when a later batch fails, what the earlier ones gathered
        // is dropped. Absent and conflict have no meaning for this request, so they are turned
        // into unavailable with their status and a caller never sees either kind. Disabled and
        // unavailable go back unchanged.
        switch (batch.kind) {
        case KeysResultKind::ok:
            for (auto it = batch.value->keys.cbegin(); it != batch.value->keys.cend(); ++it)
                gathered.keys.insert(it.key(), it.value());
            gathered.missing.append(batch.value->missing);
            break;
        case KeysResultKind::absent:
            co_return Result::unavailable(QStringLiteral("unexpected 404 from /keys/users"), 404);
        case KeysResultKind::conflict:
            co_return Result::unavailable(QStringLiteral("unexpected 409 from /keys/users"), 409);
        case KeysResultKind::disabled:
        case KeysResultKind::unavailable:
            co_return batch;
        }
    }
    co_return Result::ok(std::move(gathered));
}

} // namespace belmiq
