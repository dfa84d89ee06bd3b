/*
 * Takes in channel attachments and serves them back from memory. An upload passes the token, form,
 * size, channel and permission checks in that order, then lands in the community's attachment
 * state under a new key, and the answer carries the path with that key. A download looks the key
 * up in the same state and needs no token.
 */
#include "tools/devserver/attachment_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"
#include "tools/devserver/multipart_body.h"

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Up to 25 MiB, as a real community server allows by default.
constexpr qsizetype kMaxAttachmentBytes = 25 * 1024 * 1024;

// The first field of that name wins. A missing field and an empty one both give an empty string,
// which the upload answers as an unknown channel.
QString attachmentFieldOf(const MultipartBody& form, const QString& name) {
    for (const auto& [field, value] : form.fields)
        if (field == name)
            return value;
    return QString();
}

// The stored name keeps only characters that are safe in a path.
QString safeStoredName(const QString& name) {
    // Each replaced character becomes one underscore, so "my photo (1).png" turns into
    // "my_photo__1_.png".
    QString safe;
    for (const QChar c : name)
        safe += (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') ? c : QChar(u'_');
    return safe.isEmpty() ? QStringLiteral("file") : safe;
}

} // namespace

void addAttachmentRoutes(const RouteContext& c) {
    c.http.route("/uploads", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& upload) {
            const std::optional<MultipartBody> form = MultipartBody::parse(
                headerValue(upload, "Content-Type").value_or(QByteArray()), upload.body());
            if (!form || !form->file || form->file->bytes.isEmpty())
                return errorResponse(Status::BadRequest,
                                     QStringLiteral("a multipart form with a file is required"));
            // A file of exactly 26214400 bytes still passes.
            if (form->file->bytes.size() > kMaxAttachmentBytes)
                return errorResponse(Status::PayloadTooLarge, QStringLiteral("file too large"));
            const QString userId = userIdOf(claims);
            const QString channelId = attachmentFieldOf(*form, QStringLiteral("channel_id"));
            // A channel the user can't view gets the same 404 as a missing channel id, so the
            // answer doesn't tell the two apart.
            if (channelId.isEmpty() || !c.community.channels.canView(c.demo, channelId, userId))
                return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
            if (!hasPermission(c.demo, userId, grant::attachFiles))
                return errorResponse(Status::Forbidden, QStringLiteral("you may not attach files here"));
            AttachmentState& attachments = c.community.attachments;
            // Comes after the other checks, so an upload that fails one of them gets that error
            // even while a refusal is set.
            if (attachments.refusal)
                return errorResponse(Status::BadRequest, *attachments.refusal);
            // The number keeps uploads of the same name apart: the first "cat.png" is stored as
            // "1-cat.png", a second one right after it as "2-cat.png".
            const QString key =
                QString::number(attachments.nextId++) + u'-' + safeStoredName(form->file->fileName);
            attachments.files.insert(
                key, {form->file->bytes, form->file->contentType.toUtf8(), channelId, form->file->fileName});
            return jsonResponse({{"url", ("/attachments/" + key).toStdString()}}, Status::Created);
        });
    });
    c.http.route("/attachments/<arg>", Method::Get,
                 [c](const QString& key, const QHttpServerRequest& request) {
                     return c.api.open(request, [&c, key = pathArg(key)] {
                         const auto found = c.community.attachments.files.constFind(key);
                         if (found == c.community.attachments.files.cend())
                             return errorResponse(Status::NotFound, QStringLiteral("no such file"));
                         return QHttpServerResponse(found->contentType, found->bytes);
                     });
                 });
}

} // namespace belmiq::devserver
