/*
 * Builds the JSON facts of a message report in one pass, with different keys for a direct
 * conversation and a channel.
 */
#include "features/chat/widgets/actions/message_report_context.h"

namespace belmiq {

Json buildMessageReportContext(const MessageReportSource& message, bool isDm, const QString& communityId,
                               const QString& serverName) {
    Json context = Json::object();
    if (isDm) {
        context["conversation_id"] = message.channelId.toStdString();
    } else {
        context["channel_id"] = message.channelId.toStdString();
        // Optional facts that are empty get no key at all, so a reader tests for the key and not
        // for an empty string.
        if (!communityId.isEmpty())
            context["community_id"] = communityId.toStdString();
        if (!serverName.isEmpty())
            context["server_name"] = serverName.toStdString();
    }
    context["author_id"] = message.authorId.toStdString();
    context["content_excerpt"] = message.content.left(200).toStdString();
    if (!isDm) {
        Json urls = Json::array();
        // The message's own address goes first; a grouped address equal to it is skipped below.
        if (!message.attachmentUrl.isEmpty())
            urls.push_back(message.attachmentUrl.toStdString());
        for (const QString& url : message.groupedUrls)
            if (!url.isEmpty() && url != message.attachmentUrl)
                urls.push_back(url.toStdString());
        if (!urls.empty())
            context["attachment_urls"] = std::move(urls);
    }
    return context;
}

} // namespace belmiq
