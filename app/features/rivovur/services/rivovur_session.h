#pragma once

#include "core/models/rivovur_server_info.h"
#include "core/utils/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

class Navigator;

// A sign-in on a self-hosted server that became the active session.
struct RivovurSessionResult {
    QString serverId;
    QString serverUrl;
    bool mustChangePassword = false;
    // Another account of this server that this sign-in signed out on this device.
    std::optional<QString> displacedUsername;
};

using RivovurSessionCompletion = std::function<void(const RivovurSessionResult&)>;

// Turns a sign-in answer into the active session. Without a completion the navigator's whole
// stack becomes the self-hosted gate (with the forced password change on top when required);
// with one, the caller gets the result. Throws ApiException 500 "invalid auth response" for an
// answer without tokens, before anything changed.
QCoro::Task<> enterRivovurSession(Navigator* navigator, RivovurServerInfo info, RivovurSessionCompletion completion,
                                  Json answer, QString username);
// The info again after sign-in when its owner was not known yet; the old info on any failure.
QCoro::Task<RivovurServerInfo> infoAfterAuth(RivovurServerInfo info);
// The "sub" claim of a JWT; none for anything else.
std::optional<QString> subjectOfToken(const QString& accessToken);
// "Your session on {host} expired. Sign in again."
QString sessionExpiredMessage(const QString& host);
// Back to core mode from the interface: every pooled community socket closes, and the root
// gate, following the published mode, shows the core sign-in. Pages the self-hosted session
// pushed over the root are dropped.
QCoro::Task<> leaveRivovur();

} // namespace belmiq
