#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace belmiq {

// Extensions by kind, lower case without the dot; uploads and drops use the same lists.
const QStringList& imageExtensions();
const QStringList& videoExtensions();
const QStringList& audioExtensions();
const QStringList& documentExtensions();

// The real format of a file from its first bytes: "jpeg", "png", "gif", "webp", "bmp", "heic",
// "avif", "mp4" or "unknown".
QString detectFileFormat(QByteArrayView bytes);

// Exact lookup (callers lower-case the extension); "application/octet-stream" when unknown.
QString mimeTypeFromExt(const QString& extension);
// The extension of a MIME type, parameters and case ignored; none when unknown.
std::optional<QString> extensionForMimeType(const QString& mimeType);

} // namespace belmiq
