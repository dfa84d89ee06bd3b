/*
 * Serves a version manifest and the installer it describes, both computed from one shared
 * UpdateDownloads on each request. A POST to the test route changes that state, so the next
 * manifest carries the new version, address, length and hash without a restart.
 */
#include "tools/devserver/update_routes.h"

#include "tools/devserver/http_helpers.h"

#include <QCryptographicHash>

namespace belmiq::devserver {

// The handlers keep a reference to `downloads`, which must therefore outlive the server's routes.
// `baseUrl` is copied and called per request, so the address need not be known at registration.
void addUpdateRoutes(QHttpServer& http, UpdateDownloads& downloads, std::function<QUrl()> baseUrl) {
    http.route("/downloads/windows/latest.json", [&downloads, baseUrl] {
        ++downloads.manifestRequests;
        QUrl installer = baseUrl();
        installer.setPath(QStringLiteral("/downloads/windows/") + downloads.installerName());
        return jsonResponse(
            {{"version", downloads.version.toStdString()},
             {"url", installer.toString().toStdString()},
             {"sha256", QCryptographicHash::hash(downloads.installer, QCryptographicHash::Sha256).toHex().toStdString()},
             {"size", downloads.installer.size()}});
    });
    http.route("/downloads/windows/<arg>", [&downloads](const QString& name) {
        // The name follows the current version: once 2.0.0 is offered, a request for the 0.0.1
        // name gets 404 and is not counted.
        if (name != downloads.installerName())
            return errorResponse(QHttpServerResponder::StatusCode::NotFound, QStringLiteral("no such file"));
        ++downloads.installerRequests;
        return QHttpServerResponse("application/octet-stream", downloads.installer);
    });
    http.route("/_test/update", QHttpServerRequest::Method::Post, [&downloads](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        // A missing or non-string member leaves the present value as it is, so version and
        // installer can be changed separately.
        if (const auto version = body.find("version"); version != body.end() && version->is_string())
            downloads.version = QString::fromStdString(version->get<std::string>());
        if (const auto installer = body.find("installer"); installer != body.end() && installer->is_string())
            downloads.installer = QByteArray::fromStdString(installer->get<std::string>());
        return jsonResponse({{"ok", true}});
    });
}

} // namespace belmiq::devserver
