#pragma once

#include "core/api/network_failure.h"
#include "core/api/rejected_certificate.h"
#include "core/models/rivovur_server_info.h"
#include "core/utils/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace belmiq {

// A self-hosted server could not be reached, or is not one this client can use.
class RivovurConnectException : public std::exception {
public:
    RivovurConnectException(NetworkFailureKind kind, QString detail);

    // "RivovurConnectException(NetworkFailureKind.<kind>: <detail>)", for log lines only.
    QString toString() const;
    const char* what() const noexcept override { return _what.c_str(); }

    NetworkFailureKind kind;
    // The failed address, the underlying error's text, or "HTTP " + the status.
    QString detail;

private:
    std::string _what;
};

// A self-hosted server as split off a typed invite link.
struct InviteParts {
    QString address;
    QString code;
};

// The client side of self-hosted servers: their public info, their own sign-in and
// registration, and the switches between core mode and self-hosted mode. The probe and the
// sign-in requests use fresh HTTP clients (so certificate pinning applies) without a session.
class RivovurService {
public:
    // Throws RivovurConnectException, or ApiException for an error answer with a JSON body.
    static QCoro::Task<RivovurServerInfo> fetchInfo(QString address);
    static QCoro::Task<Json> login(QString serverUrl, QString username, QString password);
    // The invite code and claim token are sent only when non-empty.
    static QCoro::Task<Json> registerAccount(QString serverUrl, QString username, QString password,
                                             QString inviteCode, QString claimToken);
    static InviteParts splitInvite(const QString& text);
    // Reaches the voice server once; its refused certificate, or none. Never fails.
    static QCoro::Task<std::optional<RejectedCertificate>> probeMediaCertificate(QString voiceUrl);

    // Makes the server the active self-hosted session; the user name of another account that
    // this sign-in signed out of the server, or none.
    static QCoro::Task<std::optional<QString>> activateSession(QString accessToken, RivovurServerInfo info,
                                                               QString refreshToken, QString userId,
                                                               QString username);
    // Self-hosted mode with no server selected.
    static QCoro::Task<> enterRivovurMode();
    // Back to core mode with the stored core session; bookmarks, tokens and pins stay.
    static QCoro::Task<> exitToCore();
    // Forgets the tokens, read state, mention patterns and pooled socket of one server.
    static QCoro::Task<> purgeRivovurServerState(QString serverUrl);
};

} // namespace belmiq
