/*
 * Turns a sign-in into a stored session. One overload gets its token pair from a server object
 * directly, the other by posting to the login route; both then save it through a short-lived
 * TokenManager keyed by the server's address.
 */
#include "tests/support/saved_session.h"

#include "core/api/api_client.h"
#include "core/api/token_manager.h"
#include "core/utils/json.h"
#include "tests/core/api/await_task.h"

#include <QCoro/QCoroTask>

namespace belmiq::testing {

namespace {

QString saveSession(const QUrl& server, const Json& pair) {
    TokenManager saving;
    saving.init(server.toString());
    // Blocks until the save finishes, so the user id is read afterwards; without one, the result
    // is empty.
    QCoro::waitFor(saving.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    return saving.currentUserId().value_or(QString());
}

} // namespace

QString saveSignedInSession(devserver::DevServer& server, const QString& email) {
    return saveSession(server.url(), server.auth().signIn(email));
}

QString saveSignedInSession(const QUrl& server, const QString& email) {
    const auto api = std::make_shared<ApiClient>(server.toString());
    const Json body = {{"email", email.toStdString()}, {"password", "pw"}};
    return saveSession(server, awaitTask(api->post(QStringLiteral("/auth/login"), body)));
}

} // namespace belmiq::testing
