/*
 * Serves a small GIF catalogue held in the account state. Trending and search share one function
 * that filters by title and builds links to this server, and the file route answers those links
 * with the same tiny picture. A test can replace the next list answer and read back the queries
 * that were searched.
 */
#include "tools/devserver/gif_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

#include <QUrlQuery>
#include <algorithm>

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// The picture behind every catalogue file: one pixel, enough for the picker to draw a tile and
// for a sent GIF to load.
const QByteArray& standInGif() {
    static const QByteArray gif = QByteArray::fromHex("474946383961010001008000007c4dff000000"
                                                      "2c00000000010001000002024401003b");
    return gif;
}

// A name counts when it is the full file or the preview of an entry, as the list hands out links
// to both.
bool cataloguedFile(const GifState& gifs, const QString& file) {
    return std::any_of(gifs.catalogue.begin(), gifs.catalogue.end(), [&](const Json& gif) {
        return textMember(gif, "file") == file || textMember(gif, "preview") == file;
    });
}

// A prepared answer replaces one whole reply, whatever the query.
QHttpServerResponse gifAnswer(GifState& gifs, const QString& query, const QUrl& base) {
    if (gifs.nextAnswer) {
        const Json answer = std::move(*gifs.nextAnswer);
        // Moving the value out leaves the optional set, so without the reset the next call would
        // send a moved-from answer.
        gifs.nextAnswer.reset();
        return jsonResponse(answer);
    }
    Json data = Json::array();
    for (const Json& gif : gifs.catalogue) {
        // An empty query is contained in every title, which is how trending gets the whole
        // catalogue.
        if (!textMember(gif, "title").contains(query, Qt::CaseInsensitive))
            continue;
        Json item = {{"url", addressOn(base, {QStringLiteral("_gifs"), textMember(gif, "file")})}};
        if (gif.contains("preview"))
            item["previewUrl"] = addressOn(base, {QStringLiteral("_gifs"), textMember(gif, "preview")});
        data.push_back(std::move(item));
    }
    return jsonResponse({{"data", data}, {"provider", "giphy"}});
}

} // namespace

void addGifRoutes(const AccountRouteContext& c) {
    c.http.route("/giphy/trending", Method::Get, [c](const QHttpServerRequest& request) {
        // Holds the route's copy of the context by reference, so it must not be kept beyond this
        // call.
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) {
            return gifAnswer(c.account.gifs, QString(), c.address());
        });
    });
    c.http.route("/giphy/search", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest& ask) {
            // Percent codes are decoded, so "q=cave%20bat" searches for "cave bat"; a "+" stays a
            // plus sign.
            const QString query = QUrlQuery(ask.url()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            // Recorded before the check, so blank searches show up in the list too. They return
            // before a prepared answer is used up. Trimming is for the check only: the title
            // filter gets the query with its spaces.
            c.account.gifs.queries.append(query);
            if (query.trimmed().isEmpty())
                return errorResponse(Status::BadRequest, QStringLiteral("q is required"));
            return gifAnswer(c.account.gifs, query, c.address());
        });
    });
    // The provider's pictures are open to anyone, as on its own site.
    c.http.route("/_gifs/<arg>", Method::Get, [c](const QString& file) {
        if (!cataloguedFile(c.account.gifs, file))
            return errorResponse(Status::NotFound, QStringLiteral("no such GIF"));
        return QHttpServerResponse("image/gif", standInGif());
    });
}

} // namespace belmiq::devserver
