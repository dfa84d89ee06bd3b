#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace belmiq {

// Tells a community server that the user left its voice room, for when the socket's leave
// frame did not get through: POST <base>/voice/leave-beacon {"token"}. The token in the body
// names the user; the answer and every failure are ignored. It goes through the app's own
// HTTP client, so the server's certificate is checked as for every other request.
QCoro::Task<> postVoiceLeave(QString baseUrl, QString accessToken);

} // namespace belmiq
