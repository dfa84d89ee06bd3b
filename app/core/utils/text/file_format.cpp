/*
 * Relates file extensions, MIME types and file contents. One table of rows feeds two lookup maps,
 * one for each direction, built on first use and then shared. detectFileFormat does not use the
 * table but compares the leading bytes with known signatures. Its names can differ from the
 * extension that extensionForMimeType gives: a JPEG is "jpeg" in one and "jpg" in the other.
 */
#include "core/utils/text/file_format.h"

#include "core/utils/text/text_chars.h"

#include <QHash>
#include <array>

namespace belmiq {

namespace {

struct MimeRow {
    const char* extension;
    const char* mimeType;
    bool reverse; // whether the MIME type maps back to this extension
};

// "jpeg" and "log" share their MIME type with "jpg" and "txt", which win the reverse lookup.
constexpr std::array<MimeRow, 25> kMimeRows{{
    {"jpg", "image/jpeg", true},        {"jpeg", "image/jpeg", false},    {"png", "image/png", true},
    {"gif", "image/gif", true},         {"webp", "image/webp", true},     {"mp4", "video/mp4", true},
    {"mov", "video/quicktime", true},   {"avi", "video/x-msvideo", true}, {"webm", "video/webm", true},
    {"mkv", "video/x-matroska", true},  {"m4v", "video/x-m4v", true},     {"mp3", "audio/mpeg", true},
    {"wav", "audio/wav", true},         {"ogg", "audio/ogg", true},       {"aac", "audio/aac", true},
    {"m4a", "audio/mp4", true},         {"flac", "audio/flac", true},     {"txt", "text/plain", true},
    {"json", "application/json", true}, {"csv", "text/csv", true},        {"xml", "application/xml", true},
    {"html", "text/html", true},        {"pdf", "application/pdf", true}, {"log", "text/plain", false},
    {"md", "text/markdown", true},
}};

const QHash<QString, QString>& mimeByExtension() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const MimeRow& row : kMimeRows)
            t.insert(QString::fromLatin1(row.extension), QString::fromLatin1(row.mimeType));
        return t;
    }();
    return table;
}

const QHash<QString, QString>& extensionByMime() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const MimeRow& row : kMimeRows) {
            // Insert replaces an existing key, so without this test the later row jpeg would take
            // image/jpeg from jpg, and log would take text/plain from txt.
            if (row.reverse)
                t.insert(QString::fromLatin1(row.mimeType), QString::fromLatin1(row.extension));
        }
        return t;
    }();
    return table;
}

// The range must lie inside bytes, as sliced requires, so callers check the size first.
bool spells(QByteArrayView bytes, qsizetype offset, QByteArrayView expected) {
    return bytes.sliced(offset, expected.size()) == expected;
}

// Each byte goes through quint8 first, because a signed char of 0x80 or more would be
// sign-extended and fill the upper bits. The bytes 28 00 00 00 give 40.
quint32 littleEndian32(QByteArrayView bytes, qsizetype offset) {
    return quint32(quint8(bytes[offset])) | quint32(quint8(bytes[offset + 1])) << 8 |
           quint32(quint8(bytes[offset + 2])) << 16 | quint32(quint8(bytes[offset + 3])) << 24;
}

bool isBitmapInfoHeaderSize(quint32 size) {
    for (quint32 known : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        if (size == known)
            return true;
    }
    return false;
}

} // namespace

// This list and the three after it are separate from kMimeRows, so an extension added here gets no
// MIME type until it also has a row there.
const QStringList& imageExtensions() {
    static const QStringList list{"jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "bmp"};
    return list;
}

const QStringList& videoExtensions() {
    static const QStringList list{"mp4", "mov", "avi", "webm", "mkv", "m4v"};
    return list;
}

const QStringList& audioExtensions() {
    static const QStringList list{"mp3", "wav", "ogg", "aac", "m4a", "flac"};
    return list;
}

const QStringList& documentExtensions() {
    static const QStringList list{"txt", "json", "csv", "xml", "html", "pdf", "log", "md"};
    return list;
}

QString detectFileFormat(QByteArrayView bytes) {
    // Twelve bytes cover the fixed offsets read below, up to the WebP name at 8 to 11; only the
    // bitmap test reads further, and it checks for 18 itself.
    if (bytes.size() < 12)
        return QStringLiteral("unknown");
    if (quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8)
        return QStringLiteral("jpeg");
    if (spells(bytes, 0, "\x89PNG"))
        return QStringLiteral("png");
    if (spells(bytes, 0, "GIF"))
        return QStringLiteral("gif");
    if (spells(bytes, 0, "RIFF") && spells(bytes, 8, "WEBP"))
        return QStringLiteral("webp");
    // Two letters alone could begin ordinary text, so the 32-bit header size at offset 14 must be
    // a known one as well.
    if (bytes.size() >= 18 && spells(bytes, 0, "BM") && isBitmapInfoHeaderSize(littleEndian32(bytes, 14)))
        return QStringLiteral("bmp");
    // The ISO base media file type box: "ftyp" at offset 4, then a four-letter brand.
    if (bytes.size() == 12 || !spells(bytes, 4, "ftyp"))
        return QStringLiteral("unknown");
    const QByteArrayView brand = bytes.sliced(8, 4);
    for (const char* heic : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1"}) {
        if (brand == heic)
            return QStringLiteral("heic");
    }
    if (brand == "avif" || brand == "avis")
        return QStringLiteral("avif");
    // Any other brand counts as mp4, so a QuickTime file with its own brand ends here too.
    return QStringLiteral("mp4");
}

// The key must be lower case and without a dot; "JPG" or ".jpg" falls back to the generic type.
QString mimeTypeFromExt(const QString& extension) {
    return mimeByExtension().value(extension, QStringLiteral("application/octet-stream"));
}

std::optional<QString> extensionForMimeType(const QString& mimeType) {
    // "Text/Plain; charset=utf-8" is cut to "Text/Plain" and lowered to "text/plain", the spelling
    // of the table's keys, which gives "txt".
    const qsizetype semicolon = mimeType.indexOf(u';');
    const QStringView type = semicolon < 0 ? QStringView(mimeType) : QStringView(mimeType).first(semicolon);
    const QString essence = text_chars::trimmed(type).toString().toLower();
    const auto it = extensionByMime().constFind(essence);
    if (it == extensionByMime().cend())
        return std::nullopt;
    return *it;
}

} // namespace belmiq
