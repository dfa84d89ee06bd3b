#include "tools/devserver/dm_conversation_routes.h"

#include "tools/devserver/account_routes.h"
#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

#include <QDateTime>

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
    // A one-to-one conversation is found again by its other participant, else made for both.
    c.http.route("/dm/conversations", QHttpServerRequest::Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest& call) {
            const QString me = accountUserOf(claims);
            const Json ids = jsonBody(call).value("participant_ids", Json());
            if (!ids.is_array() || ids.size() != 1 || !ids[0].is_string())
                return errorResponse(QHttpServerResponder::StatusCode::BadRequest,
                                     QStringLiteral("participant_ids names one other user"));
            const QString other = QString::fromStdString(ids[0].get<std::string>());
            if (other == me || knownProfileOf(c.demo, other).is_null())
                return errorResponse(QHttpServerResponder::StatusCode::NotFound, QStringLiteral("no such user"));
            for (const Json& conversation : c.account.dmConversations.value(me, Json::array())) {
                if (conversation.value("is_group", false))
                    continue;
                for (const Json& participant : conversation.value("participants", Json::array()))
                    if (textMember(participant, "user_id") == other)
                        return jsonResponse(conversation);
            }
            const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
            Json participants = Json::array();
            for (const QString& id : {me, other}) {
                const Json profile = knownProfileOf(c.demo, id);
                participants.push_back({{"user_id", id.toStdString()},
                                        {"username", profile.is_object() ? profile.value("username", Json("")) : Json("")},
                                        {"joined_at", now}});
            }
            const Json conversation = {{"id", "dm-" + std::to_string(++c.account.nextDmConversation)},
                                       {"is_group", false},
                                       {"created_by", me.toStdString()},
                                       {"created_at", now},
                                       {"updated_at", now},
                                       {"participants", participants},
                                       {"unread_count", 0}};
            for (const QString& id : {me, other}) {
                Json list = c.account.dmConversations.value(id, Json::array());
                list.push_back(conversation);
                c.account.dmConversations.insert(id, list);
            }
            return jsonResponse(conversation);
        });
    });
}

} // namespace belmiq::devserver
