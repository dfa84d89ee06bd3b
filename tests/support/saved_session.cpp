#include "tests/support/saved_session.h"

#include "core/api/token_manager.h"
#include "core/utils/json.h"

#include <QCoro/QCoroTask>

namespace belmiq::testing {

QString saveSignedInSession(devserver::DevServer& server, const QString& email) {
    const Json pair = server.auth().signIn(email);
    TokenManager saving;
    saving.init(server.url().toString());
    QCoro::waitFor(saving.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    return saving.currentUserId().value_or(QString());
}

} // namespace belmiq::testing
