#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// The product's web domain: its subdomains are community servers.
inline constexpr char kProductWebDomain[] = "belmiq.app";

// APP_URL, else the built-in web-app URL; without trailing "/".
QString appBaseUrl();

// appBaseUrl + "/j/" + slug, with "?code=" + code when one is given.
QString buildJoinLink(const QString& slug, const std::optional<QString>& code = std::nullopt);
// The self-hosted server's base URL without "https://" and trailing "/", then "/" + code.
QString buildRivovurInviteLink(const QString& serverBaseUrl, const QString& code);
// "https://" + host, then "/" + code when one is given.
QString buildVanityInviteLink(const QString& host, const std::optional<QString>& code);
// The host of a hosted server's own HTTPS address, when it can carry invite links.
std::optional<QString> vanityInviteHost(const std::optional<QString>& apiUrl, const QString& tier);
// The invite code in what the user typed: a bare code, or a code inside an invite URL.
std::optional<QString> inviteCodeFromInput(const QString& input);

} // namespace belmiq
