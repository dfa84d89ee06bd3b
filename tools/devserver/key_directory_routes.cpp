/*
 * Serves a key directory over HTTP from the shared KeyDirectoryState: identities, devices,
 * backups, opt-outs and wrapped conversation keys. Every route goes through serve, which applies
 * the sign-in guard and the off switch before the handler runs. An identity has to be published
 * before a conversation key can be stored for it, since a new epoch's rows are checked against the
 * published key ids. Handlers change the state first and push events afterwards, so a client that
 * reacts by asking again finds the new data.
 */
#include "tools/devserver/key_directory_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/route_context.h"

#include <QByteArray>
#include <QUrlQuery>
#include <QUuid>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;
using Handler = ApiRoutes::Handler;

// The refusal texts below spell out 50, 65 and 98 themselves, so a changed constant needs its text
// changed too.
constexpr int kKeyDirectoryMaxLookupIds = 50;
// Both lengths count decoded bytes: 65 bytes arrive as 88 base64 characters, 98 as 132.
constexpr qsizetype kKeyDirectoryIdentityBlobLength = 65;
constexpr qsizetype kKeyDirectoryWrapLength = 98;

// Small bundle of references that the route lambdas copy. The four objects have to outlive the
// routes. The const methods can still change the key state, since constness does not reach through
// a reference.
struct KeyDirectoryRoutes {
    QHttpServer& http;
    ApiRoutes& api;
    const RoleEvents& events;
    KeyDirectoryState& keys;

    // Signed in, and the directory switched on.
    QHttpServerResponse serve(const QHttpServerRequest& request, const Handler& handler) const {
        return api.guarded(request, [&](const Json& claims, const QHttpServerRequest& r) {
            if (keys.disabled)
                return errorResponse(Status::ServiceUnavailable, QStringLiteral("key directory disabled"));
            return handler(claims, r);
        });
    }
    // For fixed paths. The conversation routes take an argument from the path, so they register
    // with http directly and call serve themselves.
    void route(const char* path, Method method, Handler handler) const {
        http.route(path, method, [routes = *this, handler](const QHttpServerRequest& request) {
            return routes.serve(request, handler);
        });
    }
};

// Aborting on errors refuses stray characters that the default decoding would skip. A missing
// member arrives as empty text, decodes to 0 bytes and fails the length check.
bool keyDirectoryDecodesTo(const QString& base64, qsizetype length) {
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == length;
}

QString keyDirectoryNewId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void addIdentityRoutes(const KeyDirectoryRoutes& r) {
    r.route("/keys/identity", Method::Get, [r](const Json& claims, const QHttpServerRequest&) {
        const QString me = userIdOf(claims);
        // A user in lookupsMissPublished gets 404 here though the identity is stored, and then 409
        // from the PUT below when publishing another key without rotate.
        if (!r.keys.identities.contains(me) || r.keys.lookupsMissPublished.contains(me))
            return errorResponse(Status::NotFound, QStringLiteral("no identity published"));
        return jsonResponse(r.keys.identityJson(me));
    });
    r.route("/keys/identity", Method::Put, [r](const Json& claims, const QHttpServerRequest& request) {
        const QString me = userIdOf(claims);
        const Json body = jsonBody(request);
        const QString pub = textMember(body, "identity_pub");
        if (!keyDirectoryDecodesTo(pub, kKeyDirectoryIdentityBlobLength))
            return errorResponse(Status::BadRequest, QStringLiteral("identity_pub is not a 65-byte identity"));
        const bool rotate = body.value("rotate", false) == Json(true);
        const auto existing = r.keys.identities.constFind(me);
        if (existing != r.keys.identities.cend()) {
            // Publishing the same key again is no change, even with rotate set: the stored key id
            // and time stay, and no contact is told.
            if (existing->identityPub == pub)
                return jsonResponse(r.keys.identityJson(me));
            if (!rotate)
                return errorResponse(Status::Conflict, QStringLiteral("an identity is already published"));
        }
        // Worked out before the write, because inserting into the hash can invalidate the
        // iterator.
        const bool replaced = existing != r.keys.identities.cend();
        // A rotated key gets a fresh id. Rows already stored keep the old recipient_key_id, while
        // new rows must name the new one to pass keyDirectoryRowProblem.
        r.keys.identities[me] = {keyDirectoryNewId(), pub, nextTimestamp()};
        if (replaced) {
            const Json event = {{"type", "e2ee_identity_changed"}, {"user_id", me}};
            // Not to the owner's sockets: the device that rotated would take it for another
            // device's change; the owner's other devices see the new key when they evaluate.
            for (const QString& contact : r.keys.contactsOf(me))
                r.events.pushToUser(contact, event);
        }
        return jsonResponse(r.keys.identityJson(me));
    });
    r.route("/keys/users", Method::Get, [r](const Json&, const QHttpServerRequest& request) {
        // The list is decoded before it is split, so its commas may arrive as %2C. Empty parts are
        // dropped, but a repeated id counts twice towards the limit and is answered twice.
        const QStringList ids = request.query().queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                                    .split(u',', Qt::SkipEmptyParts);
        if (ids.size() > kKeyDirectoryMaxLookupIds)
            return errorResponse(Status::BadRequest, QStringLiteral("at most 50 ids"));
        Json found = Json::array();
        Json missing = Json::array();
        for (const QString& id : ids) {
            if (r.keys.identities.contains(id))
                found.push_back(r.keys.identityJson(id));
            else
                missing.push_back(id);
        }
        return jsonResponse({{"keys", found}, {"missing", missing}});
    });
}

void addAccountKeyRoutes(const KeyDirectoryRoutes& r) {
    r.route("/keys/devices", Method::Put, [r](const Json& claims, const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        const QString deviceId = textMember(body, "device_id");
        if (deviceId.isEmpty())
            return errorResponse(Status::BadRequest, QStringLiteral("device_id is required"));
        QList<Json>& devices = r.keys.devices[userIdOf(claims)];
        const QString now = nextTimestamp();
        Json device = {{"device_id", deviceId}, {"label", textMember(body, "label")},
                       {"platform", textMember(body, "platform")}, {"device_pub", nullptr},
                       {"created_at", now}, {"last_seen_at", now}};
        for (Json& known : devices)
            if (textMember(known, "device_id") == deviceId) {
                // A known device is replaced in its place and keeps its first created_at:
                // registered at T1 and again at T2, it stays one record, created at T1 and last
                // seen at T2.
                device["created_at"] = known["created_at"];
                known = device;
                return jsonResponse({{"ok", true}});
            }
        devices.append(device);
        return jsonResponse({{"ok", true}});
    });
    r.route("/keys/devices", Method::Get, [r](const Json& claims, const QHttpServerRequest&) {
        Json devices = Json::array();
        // A user without devices gets an empty list with status 200, unlike a missing backup,
        // which is a 404.
        for (const Json& device : r.keys.devices.value(userIdOf(claims)))
            devices.push_back(device);
        return jsonResponse({{"devices", devices}});
    });
    r.route("/keys/backup", Method::Post, [r](const Json& claims, const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        if (textMember(body, "blob").isEmpty())
            return errorResponse(Status::BadRequest, QStringLiteral("blob is required"));
        // One backup per user: a new one overwrites the last. A kdf left out is stored as 1.
        r.keys.backups[userIdOf(claims)] = {{"blob", body["blob"]}, {"kdf", body.value("kdf", 1)}, {"updated_at", nextTimestamp()}};
        return jsonResponse({{"ok", true}});
    });
    r.route("/keys/backup", Method::Get, [r](const Json& claims, const QHttpServerRequest&) {
        const auto backup = r.keys.backups.constFind(userIdOf(claims));
        if (backup == r.keys.backups.cend())
            return errorResponse(Status::NotFound, QStringLiteral("no backup"));
        return jsonResponse(*backup);
    });
    // Both methods share one handler, and repeating either gives the same answer. Opting out
    // leaves the identity published; identityJson merely reports the flag.
    for (const auto& [method, on] : {std::pair{Method::Put, true}, std::pair{Method::Delete, false}})
        r.route("/keys/opt-out", method, [r, on](const Json& claims, const QHttpServerRequest&) {
            if (on)
                r.keys.optedOut.insert(userIdOf(claims));
            else
                r.keys.optedOut.remove(userIdOf(claims));
            return jsonResponse({{"opted_out", on}});
        });
}

// Splits the rows of all epochs by recipient. The wrapped key goes out only with the caller's own
// rows: for A and B at epoch 1, A gets its wrap under "mine" and B's row without wrapped_key under
// "peers".
Json keyDirectoryRowsFor(const KeyDirectoryState& keys, const QString& conversationId, const QString& me) {
    Json mine = Json::array();
    Json peers = Json::array();
    for (const KeyDirectoryState::KeyRow& row : keys.rows.value(conversationId)) {
        if (row.userId == me)
            mine.push_back({{"key_epoch", row.epoch}, {"recipient_key_id", row.recipientKeyId},
                            {"wrapped_key", row.wrappedKey}, {"created_by", row.createdBy}});
        else
            peers.push_back({{"user_id", row.userId}, {"key_epoch", row.epoch},
                             {"recipient_key_id", row.recipientKeyId}, {"created_by", row.createdBy}});
    }
    return {{"mine", mine}, {"peers", peers}};
}

// Checks a new epoch's rows: a wrap for each participant at most, each to the recipient's
// published key, and one for the writer.
std::optional<QString> keyDirectoryRowProblem(const KeyDirectoryState& keys, const QSet<QString>& participants,
                                              const QString& me, const Json& entries) {
    if (!entries.is_array() || entries.empty())
        return QStringLiteral("entries must be a non-empty list");
    QSet<QString> recipients;
    for (const Json& entry : entries) {
        const QString userId = textMember(entry, "user_id");
        if (!participants.contains(userId))
            return QStringLiteral("recipient is not a participant");
        if (recipients.contains(userId))
            return QStringLiteral("one entry per recipient");
        recipients.insert(userId);
        if (!keyDirectoryDecodesTo(textMember(entry, "wrapped_key"), kKeyDirectoryWrapLength))
            return QStringLiteral("wrapped_key is not a 98-byte wrap");
        // The contains check matters: looking up an absent user gives a default identity with an
        // empty keyId, which would equal a missing recipient_key_id.
        if (!keys.identities.contains(userId) || keys.identities[userId].keyId != textMember(entry, "recipient_key_id"))
            return QStringLiteral("recipient_key_id is not the recipient's published key");
    }
    // Participants may be left out, such as those with no identity yet, but a writer without a row
    // could not read back the key of the epoch it just claimed.
    if (!recipients.contains(me))
        return QStringLiteral("the writer needs a row of its own");
    return std::nullopt;
}

void addConversationKeyRoutes(const KeyDirectoryRoutes& r) {
    r.http.route("/dm/conversations/<arg>/keys", Method::Get, [r](const QString& id, const QHttpServerRequest& request) {
        return r.serve(request, [r, conversationId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const QString me = userIdOf(claims);
            // An unknown conversation has an empty participant set, so it gives the same 404 as
            // one the caller is not in.
            if (!r.keys.conversations.value(conversationId).contains(me))
                return errorResponse(Status::NotFound, QStringLiteral("conversation not found"));
            return jsonResponse(keyDirectoryRowsFor(r.keys, conversationId, me));
        });
    });
    r.http.route("/dm/conversations/<arg>/keys", Method::Put, [r](const QString& id, const QHttpServerRequest& request) {
        return r.serve(request, [r, conversationId = pathArg(id)](const Json& claims, const QHttpServerRequest& req) {
            const QString me = userIdOf(claims);
            const QSet<QString> participants = r.keys.conversations.value(conversationId);
            if (!participants.contains(me))
                return errorResponse(Status::NotFound, QStringLiteral("conversation not found"));
            const Json body = jsonBody(req);
            // Anything but an integer becomes 0 and fails the range check: 1.5 and a missing
            // member are refused, and 4294967295 is the last epoch accepted.
            const qint64 epoch = body.value("key_epoch", Json()).is_number_integer() ? body["key_epoch"].get<qint64>() : 0;
            if (epoch < 1 || epoch > 0xFFFFFFFFLL)
                return errorResponse(Status::BadRequest, QStringLiteral("key_epoch must be a positive 32-bit integer"));
            // The first writer of an epoch wins; a later one gets the rows that won.
            const bool created = !r.keys.hasEpoch(conversationId, epoch);
            if (created) {
                const Json entries = body.value("entries", Json());
                // Every entry is checked before any is stored. A single stored row makes hasEpoch
                // true, so a half-written epoch could not be completed by a later request.
                if (const std::optional<QString> problem = keyDirectoryRowProblem(r.keys, participants, me, entries))
                    return errorResponse(Status::BadRequest, *problem);
                const QString now = nextTimestamp();
                for (const Json& entry : entries)
                    r.keys.rows[conversationId].append({epoch, textMember(entry, "user_id"),
                                                        textMember(entry, "recipient_key_id"),
                                                        textMember(entry, "wrapped_key"), me, now});
                const Json event = {{"type", "e2ee_key_added"}, {"conversation_id", conversationId}, {"key_epoch", epoch}};
                // The writer is a participant too, so its own sockets also get this event.
                for (const QString& participant : participants)
                    r.events.pushToUser(participant, event);
            }
            // A later writer's entries were neither checked nor stored. If A and B both write
            // epoch 3 and A comes first, B gets the rows A wrote, with "created" false and a
            // success status. The rows cover every epoch of the conversation, not just this one.
            Json answer = keyDirectoryRowsFor(r.keys, conversationId, me);
            answer["key_epoch"] = epoch;
            answer["created"] = created;
            return jsonResponse(answer);
        });
    });
}

} // namespace

void addKeyDirectoryRoutes(QHttpServer& http, ApiRoutes& api, const RoleEvents& events, KeyDirectoryState& keys) {
    const KeyDirectoryRoutes routes{http, api, events, keys};
    addIdentityRoutes(routes);
    addAccountKeyRoutes(routes);
    addConversationKeyRoutes(routes);
}

} // namespace belmiq::devserver
