/*
 * Puts the stored files on HTTP: one route serves the bytes behind a key and signature, the other
 * hands out a newly signed address for a key. Both work on the same object store, so an address
 * from the second is judged by the first against the key's current expiry.
 */
#include "tools/devserver/stored_object_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

#include <QUrlQuery>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;

} // namespace

void addStoredObjectRoutes(const AccountRouteContext& c) {
    // The QUrl argument matches the rest of the path, slashes included, so a key may have several
    // segments.
    c.http.route("/files/<arg>", QHttpServerRequest::Method::Get, [c](const QUrl& keyPath, const QHttpServerRequest& request) {
        return c.api.open(request, [c, keyPath, &request] {
            const QString key = keyPath.path(QUrl::FullyDecoded);
            const QString signature = request.query().queryItemValue(QStringLiteral("sig"));
            // A missing or non-numeric "sig" converts to 0, the number an upload's plain address
            // stands for.
            const StoredObjects::Object* object = c.account.objects.serve(key, signature.toLongLong());
            // Nothing served although the key exists means that the signature is too old, hence
            // 403 and not 404.
            if (!object)
                return errorResponse(c.account.objects.objects.contains(key) ? Status::Forbidden : Status::NotFound,
                                     QStringLiteral("no such file"));
            return QHttpServerResponse(object->contentType, object->bytes);
        });
    });
    c.http.route("/uploads/presign", QHttpServerRequest::Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json&, const QHttpServerRequest& ask) {
            if (c.account.objects.presignFails)
                return errorResponse(Status::InternalServerError, QStringLiteral("presign failed"));
            // Fully decoded, so that an escaped key such as "a%2Fb" finds the stored "a/b".
            const QString key = ask.query().queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
            const std::optional<QString> address = c.account.objects.presign(key);
            if (!address)
                return errorResponse(Status::NotFound, QStringLiteral("no such file"));
            return jsonResponse({{"url", address->toStdString()}});
        });
    });
}

} // namespace belmiq::devserver
