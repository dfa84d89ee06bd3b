/*
 * Answers link previews from the shared LinkPreviewState, which holds the scripted pages and
 * misbehaviour and collects what was asked. The unfurl route is guarded and replies at once. The
 * oEmbed paths skip the guard and take the responder itself, because a scripted request may be
 * held unanswered.
 */
#include "tools/devserver/link_preview_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

#include <QUrlQuery>

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

void answerOEmbed(const AccountRouteContext& c, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    LinkPreviewState& previews = c.account.linkPreviews;
    const QUrlQuery query(request.url());
    const QString link = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    // Recorded before any branch, so requests that end up held, redirected or refused are listed
    // as well.
    previews.oEmbedRequests.push_back({{"path", request.url().path()},
                                       {"url", link},
                                       {"query", request.url().query(QUrl::FullyEncoded)},
                                       {"authorized", headerValue(request, "Authorization").has_value()},
                                       {"host", headerValue(request, "Host").value_or(QByteArray()).toStdString()}});
    const OEmbedScript script = previews.oEmbedScripts.value(link);
    // The order decides when a script sets several things: holding beats a redirect, and a
    // redirect beats the status. A held request gets no response here; its responder merely moves
    // into previews.held.
    if (script.hold) {
        previews.held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        return;
    }
    if (script.redirectTo) {
        QHttpServerResponse redirect(Status::Found);
        redirect.setHeader("Location", script.redirectTo->toUtf8());
        redirect.write(std::move(responder));
        return;
    }
    if (link.isEmpty()) {
        errorResponse(Status::BadRequest, QStringLiteral("url is required")).write(std::move(responder));
        return;
    }
    if (script.status != 200) {
        errorResponse(Status(script.status), QStringLiteral("no description")).write(std::move(responder));
        return;
    }
    Json description = {{"type", "rich"},
                        {"version", "1.0"},
                        {"title", "About " + link.toStdString()},
                        {"html", "<blockquote><p>" + link.toStdString() + "</p></blockquote>"}};
    // Padding makes the answer larger at will: 1000 adds a member of 1000 characters.
    if (script.paddingBytes > 0)
        description["padding"] = std::string(size_t(script.paddingBytes), 'x');
    jsonResponse(description).write(std::move(responder));
}

} // namespace

void addLinkPreviewRoutes(const AccountRouteContext& c) {
    c.http.route("/unfurl", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest& ask) {
            const QString link = QUrlQuery(ask.url()).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
            if (link.isEmpty())
                return errorResponse(Status::BadRequest, QStringLiteral("url is required"));
            c.account.linkPreviews.unfurled.append(link);
            Json summary = {{"url", link}, {"title", ""}, {"description", ""}, {"image", ""}};
            // The scripted page overrides the blanks: a page with just a title leaves description
            // and image as empty text, and an unknown link keeps all three blank.
            summary.update(c.account.linkPreviews.pages.value(link.toStdString(), Json::object()));
            return jsonResponse(summary);
        });
    });
    // No method is given, so these paths are not limited to GET.
    for (const char* path : {"/oembed", "/oembed/", "/plugins/post/oembed.json/"})
        c.http.route(QString::fromLatin1(path), [c](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            answerOEmbed(c, request, std::move(responder));
        });
}

} // namespace belmiq::devserver
