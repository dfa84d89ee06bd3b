#include "tools/devserver/dm_conversation_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

void addDmConversationRoutes(const AccountRouteContext& c) {
    c.http.route("/dm/conversations", QHttpServerRequest::Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest&) {
            if (c.account.dmConversationFailures > 0) {
                --c.account.dmConversationFailures;
                return errorResponse(QHttpServerResponder::StatusCode::InternalServerError,
                                     QStringLiteral("conversations are unavailable"));
            }
            const Json list = c.account.dmConversations.value(accountUserOf(claims), Json::array());
            return jsonResponse({{"conversations", list}});
        });
    });
}

} // namespace belmiq::devserver
