/*
 * Turns a message body into JSON bytes and back. toBytes runs through toJson and fromBytes through
 * fromJson, and fromBytes adds the check that ties a body to its row.
 */
#include "core/crypto/message_body.h"

#include "core/crypto/crypto_errors.h"

namespace belmiq {

MessageBody MessageBody::fromJson(const Json& json) {
    const JsonReader r(json);
    MessageBody body;
    body.version = r.truncated("v", 1);
    body.cid = r.text("cid");
    body.ts = r.truncated("ts");
    body.text = r.text("t");
    if (const auto attachment = r.looseObject("att"))
        body.attachment = AttachmentRef::fromJson(attachment->json());
    return body;
}

Json MessageBody::toJson() const {
    Json json = Json::object();
    json["v"] = version;
    json["cid"] = cid;
    json["ts"] = ts;
    if (!text.isEmpty())
        json["t"] = text;
    if (attachment)
        json["att"] = attachment->toJson();
    return json;
}

QByteArray MessageBody::toBytes() const {
    return serializeJson(toJson());
}

MessageBody MessageBody::fromBytes(const QByteArray& bytes, const std::optional<QString>& expectedCid) {
    Json json;
    try {
        json = parseJson(bytes);
    } catch (const JsonFormatError&) {
        throw EnvelopeException(QStringLiteral("message body is not valid JSON"));
    }
    if (!json.is_object())
        throw EnvelopeException(QStringLiteral("message body is not a JSON object"));
    // Outside the try, so a field of the wrong type leaves as JsonFormatError, not as
    // EnvelopeException.
    MessageBody body = fromJson(json);
    // The empty test matters when the expected id is itself empty: without it, a body with no cid
    // would compare equal and pass.
    if (expectedCid && (body.cid.isEmpty() || body.cid != *expectedCid))
        throw EnvelopeException(QStringLiteral("message body cid does not match the row client_msg_id"));
    return body;
}

} // namespace belmiq
