/*
 * Takes a multipart image upload, checks its form and purpose, records its details and puts the
 * bytes in the account's object store. The shared upload controls can make a valid upload fail or
 * drop the URL from its answer. Checks come first, so a refused upload leaves neither a record nor
 * an object.
 */
#include "tools/devserver/upload_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/multipart_body.h"

#include <QSet>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;

// The first field of that name wins. A missing field gives an empty string, which is not among the
// known purposes, so the caller answers it with "unknown purpose".
QString uploadFieldOf(const MultipartBody& form, const QString& name) {
    for (const auto& [field, value] : form.fields)
        if (field == name)
            return value;
    return QString();
}

} // namespace

void addUploadRoutes(const AccountRouteContext& c) {
    c.http.route("/uploads/image", QHttpServerRequest::Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json&, const QHttpServerRequest& upload) {
            static const QSet<QString> purposes{"avatar", "attachment", "icon", "banner",
                                                "welcome_image", "role_icon", "member_avatar"};
            const std::optional<QByteArray> type = headerValue(upload, "Content-Type");
            const std::optional<MultipartBody> form = MultipartBody::parse(type.value_or(QByteArray()), upload.body());
            // An unparsable body, a form without a file and a file of zero bytes all get the same
            // 400 answer.
            if (!form || !form->file || form->file->bytes.isEmpty())
                return errorResponse(Status::BadRequest, QStringLiteral("a multipart form with a file is required"));
            const QString purpose = uploadFieldOf(*form, QStringLiteral("purpose"));
            if (!purposes.contains(purpose))
                return errorResponse(Status::BadRequest, QStringLiteral("unknown purpose"));
            UploadControls& uploads = c.account.uploads;
            // Tested after the form and the purpose, so a malformed request still gets its own
            // error while a refusal is set.
            if (uploads.refusal)
                return errorResponse(Status::BadRequest, *uploads.refusal);
            uploads.stored.push_back({{"purpose", purpose.toStdString()},
                                      {"file_name", form->file->fileName.toStdString()},
                                      {"content_type", form->file->contentType.toStdString()},
                                      {"size", form->file->bytes.size()}});
            // The record was added just above, so the count includes this upload: a first avatar
            // named a.png gets "avatar/1-a.png". The growing number keeps a repeated file name
            // from reusing a key.
            const std::string key = purpose.toStdString() + "/" + std::to_string(uploads.stored.size()) + "-" +
                                    form->file->fileName.toStdString();
            const QString address = c.account.objects.put(QString::fromStdString(key), form->file->bytes,
                                                          form->file->contentType.toUtf8());
            Json answer = {{"key", key}};
            // The object is stored in either case; only the answer lacks the URL.
            if (!uploads.omitUrl)
                answer["url"] = address.toStdString();
            return jsonResponse(answer);
        });
    });
}

} // namespace belmiq::devserver
