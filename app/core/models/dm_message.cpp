/*
 * Reads direct messages from JSON, writes them back and makes changed copies. The encryption state
 * travels as a name: encStateName gives it for writing, and encStateNamed finds the state again by
 * comparing against those same names. A message without a known name gets its state from whether
 * it carries a sealed body. Values equal to their default are mostly left out when writing, and
 * fromJson restores them.
 */
#include "core/models/dm_message.h"

#include "core/models/record_reading.h"

#include <array>

namespace belmiq {

namespace {

// Reading searches only this list, so a new state must be added here as well as to the switch in
// encStateName; otherwise its name could be written but not recognised when read.
constexpr std::array encStates = {EncState::plaintext, EncState::ok, EncState::noKey, EncState::failed,
                                  EncState::unavailable};

// A missing or unknown name gives none, which leaves the choice of a fallback to the caller.
std::optional<EncState> encStateNamed(const std::optional<QString>& name) {
    for (EncState state : encStates) {
        if (name == encStateName(state))
            return state;
    }
    return std::nullopt;
}

} // namespace

QString encStateName(EncState state) {
    switch (state) {
    case EncState::plaintext:
        return QStringLiteral("plaintext");
    case EncState::ok:
        return QStringLiteral("ok");
    case EncState::noKey:
        return QStringLiteral("noKey");
    case EncState::failed:
        return QStringLiteral("failed");
    case EncState::unavailable:
        return QStringLiteral("unavailable");
    }
    // Reached only for a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new state is not handled.
    return {};
}

QString toString(EncState state) {
    return QStringLiteral("EncState.") + encStateName(state);
}

DmMessage DmMessage::fromJson(const Json& json) {
    const JsonReader r(json);
    DmMessage message;
    message.id = r.text("id");
    message.conversationId = r.text("conversation_id");
    message.senderId = r.text("sender_id");
    message.content = r.text("content");
    message.attachmentKey = r.optText("attachment_key");
    message.attachmentUrl = r.optText("attachment_url");
    message.createdAt = r.text("created_at");
    message.deletedAt = r.optText("deleted_at");
    message.forwarded = r.boolean("forwarded");
    message.replyToId = r.optText("reply_to_id");
    message.editedAt = r.optText("edited_at");
    message.clientMsgId = r.optText("client_msg_id");
    message.contentEnc = r.optText("content_enc");
    // A set contentEnc means encrypted, so an empty one must be dropped before the state is
    // derived below; otherwise a plain message would come out as noKey.
    if (message.contentEnc && message.contentEnc->isEmpty())
        message.contentEnc.reset();
    message.encV = r.optTruncated("enc_v");
    // A stored name wins. Without one, a message with a sealed body starts as noKey, because
    // nothing has opened it yet, and one without is plaintext.
    message.encState = encStateNamed(r.nonEmptyText("_enc_state"))
                           .value_or(message.contentEnc ? EncState::noKey : EncState::plaintext);
    if (const auto attachment = r.looseObject("_att"))
        message.attachment = AttachmentRef::fromJson(attachment->json());
    // The member's initial "text" serves as the default, matching toJson, which leaves that kind
    // out.
    message.kind = r.text("kind", message.kind);
    if (const auto meta = r.looseObject("meta"))
        message.meta = meta->json();
    return message;
}

// isPending and isFailed are not written, so a message that goes through its map form loses its
// send state.
Json DmMessage::toJson() const {
    Json json = {{"id", id}, {"conversation_id", conversationId}, {"sender_id", senderId}, {"content", content}};
    putIfSet(json, "attachment_key", attachmentKey);
    json["attachment_url"] = nullable(attachmentUrl);
    json["created_at"] = createdAt;
    putIfSet(json, "deleted_at", deletedAt);
    putTrue(json, "forwarded", forwarded);
    putIfSet(json, "reply_to_id", replyToId);
    putIfSet(json, "edited_at", editedAt);
    putIfSet(json, "client_msg_id", clientMsgId);
    putIfSet(json, "content_enc", contentEnc);
    putIfSet(json, "enc_v", encV);
    // Plaintext is left out because fromJson arrives at it again when there is no sealed body.
    if (encState != EncState::plaintext)
        json["_enc_state"] = encStateName(encState);
    if (attachment)
        json["_att"] = attachment->toJson();
    if (kind != u"text")
        json["kind"] = kind;
    putIfSet(json, "meta", meta);
    return json;
}

// The ids, creation time, sealed body, kind and meta have no entry in Changes and carry over as
// they are. As createdAt cannot change here, a time already parsed for the original still fits the
// copy.
DmMessage DmMessage::copyWith(const Changes& changes) const {
    DmMessage copy = *this;
    changes.attachment.applyTo(copy.attachment);
    changes.attachmentKey.applyTo(copy.attachmentKey);
    changes.attachmentUrl.applyTo(copy.attachmentUrl);
    keepOrSet(copy.content, changes.content);
    changes.deletedAt.applyTo(copy.deletedAt);
    changes.editedAt.applyTo(copy.editedAt);
    keepOrSet(copy.encState, changes.encState);
    keepOrSet(copy.isFailed, changes.isFailed);
    keepOrSet(copy.isPending, changes.isPending);
    return copy;
}

QString DmMessage::toString() const {
    return QStringLiteral("DmMessage(id: %1, conversationId: %2)").arg(id, conversationId);
}

std::optional<QDateTime> DmMessage::createdAtDt() const {
    return _createdAtDt.get([this] { return parseIsoTime(createdAt); });
}

// An empty plain address counts as missing. The result can still be none, when there is no opened
// reference or the reference has no address.
std::optional<QString> DmMessage::resolvedAttachmentUrl() const {
    if (hasText(attachmentUrl))
        return attachmentUrl;
    return attachment ? attachment->url : std::nullopt;
}

std::chrono::seconds DmMessage::callDuration() const {
    if (!meta)
        return std::chrono::seconds::zero();
    return std::chrono::seconds(JsonReader(*meta).truncated("duration_s"));
}

bool DmMessage::callMissed() const {
    // The test of meta comes first, so a message without it gives false and is not dereferenced.
    return meta && JsonReader(*meta).boolean("missed");
}

} // namespace belmiq
