/*
 * Chooses the refusal text by the format detected in the bytes: "heic" and "unknown" have texts of
 * their own, while another result is put in capitals into the named text, "tiff" as "TIFF".
 */
#include "core/utils/platform/unsupported_image_message.h"

#include "core/l10n/translations.h"
#include "core/utils/text/file_format.h"

namespace belmiq {

QString unsupportedImageMessage(const QByteArray& bytes) {
    const QString format = detectFileFormat(bytes);
    if (format == QLatin1String("heic"))
        return l10n::tr(QStringLiteral("unsupported_image_format"));
    if (format == QLatin1String("unknown"))
        return l10n::tr(QStringLiteral("unsupported_image_format_unknown"));
    return l10n::trArgs(QStringLiteral("unsupported_image_format_named"), {{QStringLiteral("format"), format.toUpper()}});
}

} // namespace belmiq
