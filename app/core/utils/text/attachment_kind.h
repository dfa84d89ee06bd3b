#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace belmiq {

// How an attachment is shown: image grid, animated image, video player, audio player, file card.
enum class AttachmentKind { image, gif, video, audio, file };

// The content of a message that carries only an attachment (or only a poll).
namespace attachment_placeholder {
inline constexpr QStringView image = u"[Image]";
inline constexpr QStringView gif = u"[GIF]"; // only received, never written here
inline constexpr QStringView video = u"[Video]";
inline constexpr QStringView audio = u"[Audio]";
inline constexpr QStringView file = u"[File]";
inline constexpr QStringView poll = u"[Poll]";
} // namespace attachment_placeholder

// Whether the URL (query cut off, case ignored) ends in one of the kind's extensions.
bool isGifUrl(const QString& url);
bool isVideoUrl(const QString& url);
bool isAudioUrl(const QString& url);
bool isFileUrl(const QString& url);
// Encrypted uploads are stored under ".enc".
bool isEncryptedObjectUrl(const QString& url);

// With an encrypted attachment's reference its MIME type decides alone; without one the content
// placeholder and the URL's extension do.
AttachmentKind attachmentKindFor(const std::optional<QString>& referenceMimeType, const QString& url,
                                 const std::optional<QString>& content = std::nullopt);

QString attachmentLabelForKind(AttachmentKind kind);
QString attachmentContentLabel(bool isAudio, bool isFile, bool isVideo);
// True for the exact placeholder texts, "[GIF]" and "[Poll]" included.
bool isMediaOnlyContent(const QString& content);

} // namespace belmiq
