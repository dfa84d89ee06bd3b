#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// Recognising the app's own links in message text and in typed or handed-over links; nothing
// here does I/O or touches views.

// The parts of a join link.
struct JoinLinkParts {
    QString slug;
    std::optional<QString> code;
    std::optional<QString> channel;
    std::optional<QString> channelName;
};

// A community server's own address on a subdomain of the product's domain.
struct SubdomainLink {
    std::optional<QString> code;
    QString host; // lower case
};

// The first join link in a text: any host's "/j/" path or the protocol's "j" and "join".
std::optional<QString> findJoinLink(const QString& text);
std::optional<JoinLinkParts> parseJoinLink(const QString& link);
std::optional<SubdomainLink> parseServerSubdomainLink(const QString& url);
// The first address in a text that is a server subdomain link, without trailing punctuation.
std::optional<QString> findServerSubdomainLink(const QString& text);
// The protocol, or the web app's own origin.
bool isOwnLink(const QString& url);

} // namespace belmiq
