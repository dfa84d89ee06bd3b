#include "tools/devserver/gif_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

#include <QUrlQuery>

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse gifAnswer(GifState& gifs, const QString& query) {
    if (gifs.nextAnswer) {
        const Json answer = std::move(*gifs.nextAnswer);
        gifs.nextAnswer.reset();
        return jsonResponse(answer);
    }
    Json data = Json::array();
    for (const Json& gif : gifs.catalogue) {
        if (!textMember(gif, "title").contains(query, Qt::CaseInsensitive))
            continue;
        Json item = {{"url", gif["url"]}};
        if (gif.contains("previewUrl"))
            item["previewUrl"] = gif["previewUrl"];
        data.push_back(std::move(item));
    }
    return jsonResponse({{"data", data}, {"provider", "giphy"}});
}

} // namespace

void addGifRoutes(const AccountRouteContext& c) {
    c.http.route("/giphy/trending", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) { return gifAnswer(c.account.gifs, QString()); });
    });
    c.http.route("/giphy/search", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest& ask) {
            const QString query = QUrlQuery(ask.url()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            c.account.gifs.queries.append(query);
            if (query.trimmed().isEmpty())
                return errorResponse(Status::BadRequest, QStringLiteral("q is required"));
            return gifAnswer(c.account.gifs, query);
        });
    });
}

} // namespace belmiq::devserver
