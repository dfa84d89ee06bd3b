#pragma once

#include <QString>

namespace belmiq {

// The service's staging domain: it and its subdomains are never reported from.
inline constexpr char kStagingDomain[] = "staging.belmiq.app";

// "localhost" and its subdomains, 127.x addresses, "::1" and "0.0.0.0" (brackets allowed).
bool isLocalHost(const QString& host);
bool isStagingHost(const QString& host);
bool isNoCaptureHost(const QString& host);

} // namespace belmiq
