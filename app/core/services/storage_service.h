#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class ApiConfig;

// An upload to the core server: the stored file's URL and key, or an error text.
struct CoreUploadResult {
    std::optional<QString> error;
    std::optional<QString> key;
    std::optional<QString> url;
};

// An upload to a community server: the stored file's URL, or an error text.
struct CommunityUploadResult {
    std::optional<QString> error;
    std::optional<QString> url;
};

// File uploads, one multipart request each: account images (purposes "avatar", "attachment")
// to the core server, community images ("icon", "banner", "welcome_image", "role_icon",
// "member_avatar") and channel attachments to the selected community server. Never throws:
// a failure is the result's error text, with the known avatar refusals translated.
class StorageService {
public:
    static StorageService& instance();
    explicit StorageService(ApiConfig& endpoints);

    QCoro::Task<CoreUploadResult> uploadCoreImage(QByteArray bytes, QString fileName,
                                                  std::optional<QString> contentType, QString purpose);
    QCoro::Task<CommunityUploadResult> uploadChannelAttachment(QByteArray bytes, QString channelId, QString fileName,
                                                               std::optional<QString> contentType);
    QCoro::Task<CommunityUploadResult> uploadCommunityImage(QByteArray bytes, QString fileName,
                                                            std::optional<QString> contentType, QString purpose);
    QCoro::Task<CommunityUploadResult> uploadMemberAvatar(QByteArray bytes, QString fileName,
                                                          std::optional<QString> contentType);
    // The user's picture: the member avatar on a self-hosted server, else the core avatar.
    QCoro::Task<CommunityUploadResult> uploadProfileImage(QByteArray bytes, QString fileName,
                                                          std::optional<QString> contentType);

    // The translated text of a known avatar refusal code, else the text itself.
    static std::optional<QString> avatarUploadError(const std::optional<QString>& error);

private:
    ApiConfig& _endpoints;
};

} // namespace belmiq
