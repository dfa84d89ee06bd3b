/*
 * Reads an emoji record, copies it with a new address or source server, and writes the markup
 * token that stands for it in message text.
 */
#include "core/models/custom_emoji.h"

#include "core/models/record_reading.h"
#include "core/models/replace.h"

namespace belmiq {

CustomEmoji CustomEmoji::fromJson(const Json& json) {
    const JsonReader r(json);
    CustomEmoji emoji;
    emoji.id = r.text("id");
    emoji.name = r.text("name");
    emoji.url = r.text("url");
    emoji.animated = r.optBool("animated").value_or(false);
    emoji.fileSize = r.optInteger("file_size");
    emoji.mimeType = r.optText("mime_type");
    // A missing or empty time is not parsed and leaves createdAt as none.
    if (const auto createdAt = r.nonEmptyText("created_at"))
        emoji.createdAt = parseIsoTime(*createdAt);
    emoji.sourceServerId = r.optText("source_server_id");
    return emoji;
}

CustomEmoji CustomEmoji::copyWith(const Changes& changes) const {
    CustomEmoji copy = *this;
    // Since none means keep, a copy cannot be turned back into a personal emoji here.
    if (changes.sourceServerId)
        copy.sourceServerId = changes.sourceServerId;
    keepOrSet(copy.url, changes.url);
    return copy;
}

// A given `serverId` wins even when empty: for an animated "wave" with id 7 and source server 3,
// no argument gives <a:wave:7@3>, an empty one <a:wave:7>.
QString CustomEmoji::toToken(const std::optional<QString>& serverId) const {
    // A lone "@" would make a token the markup parser refuses, so an empty id writes none.
    const QString server = serverId.value_or(sourceServerId.value_or(QString()));
    QString token = QStringLiteral("<");
    if (animated)
        token += u'a';
    token += u':' + name + u':' + id;
    if (!server.isEmpty())
        token += u'@' + server;
    return token + u'>';
}

} // namespace belmiq
