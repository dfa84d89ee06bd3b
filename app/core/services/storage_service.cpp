/*
 * Sends image and attachment bytes to the core or a community API and folds the outcome into a
 * result value. Each upload method fills an UploadTarget, hands it with the bytes to sendUpload,
 * and repacks the UploadOutcome that comes back. sendUpload turns exceptions into error text, so
 * the methods around it have no handlers of their own. Avatar refusals are translated one step
 * later, in communityResult or uploadProfileImage, and uploadCoreImage leaves them raw.
 */
#include "core/services/storage_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/utils/debug_print.h"

#include <QSet>

namespace belmiq {

namespace {

// One multipart request and what it left: the answer's url and key, or the error text.
struct UploadOutcome {
    // When this is none, `url` is set: sendUpload fills it in for an answer that lacks a url.
    std::optional<QString> error;
    // Can be set next to an error, when the answer had a key but no url.
    std::optional<QString> key;
    std::optional<QString> url;
};

// What differs from one kind of upload to the next: where it goes, its form fields and its log
// wording.
struct UploadTarget {
    QString path;
    QList<std::pair<QString, QString>> fields;
    QString operation; // for the network line
    QString errorLine; // for any other failure
};

// A missing member and a value that is not a string both read as none, so an odd answer does not
// throw here.
std::optional<QString> uploadAnswerText(const Json& answer, const char* key) {
    const auto value = answer.find(key);
    if (value == answer.end() || !value->is_string())
        return std::nullopt;
    return jsonToQString(*value);
}

// Everything is taken by value because the coroutine outlives the call that started it. The shared
// pointer keeps the client alive across the wait, even if the endpoints drop theirs meanwhile.
QCoro::Task<UploadOutcome> sendUpload(std::shared_ptr<ApiClient> api, UploadTarget target, QByteArray bytes,
                                      QString fileName, std::optional<QString> contentType) {
    try {
        // Thrown inside the try so that a missing client is logged and reported like any other
        // network failure.
        if (!api)
            throw NetworkException(QStringLiteral("the endpoints are not set up yet"));
        const Json answer = co_await api->uploadFile(target.path, bytes, target.fields, fileName, contentType);
        UploadOutcome outcome{std::nullopt, uploadAnswerText(answer, "key"), uploadAnswerText(answer, "url")};
        // A completed request still fails without a url: {"key": "a"} gives the error "No URL
        // returned" together with the key "a".
        if (!outcome.url)
            outcome.error = QStringLiteral("No URL returned");
        co_return outcome;
    } catch (const ApiException& refusal) {
        // The refusal's error text passes through unchanged and unlogged, because
        // avatarUploadError compares it with its known codes.
        co_return UploadOutcome{refusal.error, std::nullopt, std::nullopt};
    } catch (const NetworkException& failure) {
        debugPrint(QStringLiteral("Network error in ") + target.operation + QStringLiteral(": ") + failure.toString());
        co_return UploadOutcome{failure.toString(), std::nullopt, std::nullopt};
    } catch (const std::exception& failure) {
        // Handlers are tried in order, so this general one has to stay last or it could swallow
        // the kinds handled above.
        debugPrint(target.errorLine + errorText(failure));
        co_return UploadOutcome{errorText(failure), std::nullopt, std::nullopt};
    }
}

// An error wins over a url, and the key is dropped because community results have no place for it.
CommunityUploadResult communityResult(const UploadOutcome& outcome, bool mapAvatarErrors) {
    if (outcome.error)
        return {mapAvatarErrors ? StorageService::avatarUploadError(outcome.error) : outcome.error, std::nullopt};
    return {std::nullopt, outcome.url};
}

} // namespace

StorageService& StorageService::instance() {
    // Built on the first call and kept until the process ends.
    static StorageService process(ApiConfig::instance());
    return process;
}

// Only a reference is kept, so the endpoints must outlive the service.
StorageService::StorageService(ApiConfig& endpoints) : _endpoints(endpoints) {}

std::optional<QString> StorageService::avatarUploadError(const std::optional<QString>& error) {
    // The codes double as translation keys, so a code added here also needs a translation under
    // the same name.
    static const QSet<QString> known{QStringLiteral("avatar_flashing"), QStringLiteral("avatar_animated_not_gif"),
                                     QStringLiteral("avatar_animation_unavailable")};
    if (error && known.contains(*error))
        return l10n::tr(*error);
    // Unknown texts come back as they are and none stays none: "No URL returned" is shown
    // untranslated, while "avatar_flashing" is looked up.
    return error;
}

QCoro::Task<CoreUploadResult> StorageService::uploadCoreImage(QByteArray bytes, QString fileName,
                                                              std::optional<QString> contentType, QString purpose) {
    UploadTarget target{QStringLiteral("/uploads/image"), {{QStringLiteral("purpose"), purpose}},
                        QStringLiteral("uploadCoreImage"), QStringLiteral("Error uploading image: ")};
    // A QCoro task starts running at once, so the upload has already begun when this line ends;
    // the co_await below only collects its outcome.
    QCoro::Task<UploadOutcome> sending =
        sendUpload(_endpoints.coreApi(), std::move(target), std::move(bytes), std::move(fileName), std::move(contentType));
    const UploadOutcome outcome = co_await std::move(sending);
    // The error is not translated here. Direct callers see codes such as "avatar_animated_not_gif"
    // and can pass them to avatarUploadError themselves.
    co_return CoreUploadResult{outcome.error, outcome.key, outcome.url};
}

QCoro::Task<CommunityUploadResult> StorageService::uploadChannelAttachment(QByteArray bytes, QString channelId,
                                                                           QString fileName,
                                                                           std::optional<QString> contentType) {
    UploadTarget target{QStringLiteral("/uploads"), {{QStringLiteral("channel_id"), channelId}},
                        QStringLiteral("uploadChannelAttachment"), QStringLiteral("Error uploading channel attachment: ")};
    QCoro::Task<UploadOutcome> sending = sendUpload(_endpoints.communityApi(), std::move(target), std::move(bytes),
                                                    std::move(fileName), std::move(contentType));
    const UploadOutcome outcome = co_await std::move(sending);
    // Attachments keep the server's own error text, hence false for the avatar mapping.
    co_return communityResult(outcome, false);
}

QCoro::Task<CommunityUploadResult> StorageService::uploadCommunityImage(QByteArray bytes, QString fileName,
                                                                        std::optional<QString> contentType,
                                                                        QString purpose) {
    UploadTarget target{QStringLiteral("/uploads/image"), {{QStringLiteral("purpose"), purpose}},
                        QStringLiteral("uploadCommunityImage"), QStringLiteral("Error uploading community image: ")};
    QCoro::Task<UploadOutcome> sending = sendUpload(_endpoints.communityApi(), std::move(target), std::move(bytes),
                                                    std::move(fileName), std::move(contentType));
    const UploadOutcome outcome = co_await std::move(sending);
    // Avatar codes are translated whatever the purpose was; other errors are unaffected by the
    // mapping.
    co_return communityResult(outcome, true);
}

// The same request as uploadCommunityImage with the purpose fixed to "member_avatar"; apart from
// that only the log wording differs.
QCoro::Task<CommunityUploadResult> StorageService::uploadMemberAvatar(QByteArray bytes, QString fileName,
                                                                      std::optional<QString> contentType) {
    UploadTarget target{QStringLiteral("/uploads/image"), {{QStringLiteral("purpose"), QStringLiteral("member_avatar")}},
                        QStringLiteral("uploadMemberAvatar"), QStringLiteral("Error uploading member avatar: ")};
    QCoro::Task<UploadOutcome> sending = sendUpload(_endpoints.communityApi(), std::move(target), std::move(bytes),
                                                    std::move(fileName), std::move(contentType));
    const UploadOutcome outcome = co_await std::move(sending);
    co_return communityResult(outcome, true);
}

QCoro::Task<CommunityUploadResult> StorageService::uploadProfileImage(QByteArray bytes, QString fileName,
                                                                      std::optional<QString> contentType) {
    if (AppModeController::isRivovur()) {
        // This branch returns, so the moved-from arguments are not used again by the core upload
        // below.
        QCoro::Task<CommunityUploadResult> member =
            uploadMemberAvatar(std::move(bytes), std::move(fileName), std::move(contentType));
        // Returned as it is, since uploadMemberAvatar has already translated the error.
        co_return co_await std::move(member);
    }
    QCoro::Task<CoreUploadResult> core =
        uploadCoreImage(std::move(bytes), std::move(fileName), std::move(contentType), QStringLiteral("avatar"));
    const CoreUploadResult uploaded = co_await std::move(core);
    // uploadCoreImage returns the raw error, so it is translated here to match the other branch.
    // The key is dropped.
    co_return CommunityUploadResult{avatarUploadError(uploaded.error), uploaded.url};
}

} // namespace belmiq
