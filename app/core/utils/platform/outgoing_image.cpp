/*
 * Finds an image's pixel size from its header bytes without decoding it, and prepares image bytes
 * for sending. The format is judged by content: known web formats keep their encoding, bitmaps are
 * re-encoded as PNG, and what is left goes to a converter or is refused. Missing sizes and refused
 * images come back as std::nullopt, so callers must expect an empty result.
 */
#include "core/utils/platform/outgoing_image.h"

#include "core/utils/debug_print.h"
#include "core/utils/text/file_format.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace belmiq {

namespace {

// Bounds-checked header reads; a read past the end throws, which ends the probe with none.
struct HeaderReader {
    // Only a reference is held, so the reader must not outlive the bytes.
    const QByteArray& bytes;

    quint8 at(qsizetype i) const {
        if (i < 0 || i >= bytes.size())
            throw std::out_of_range("header");
        return quint8(bytes[i]);
    }
    quint32 be16(qsizetype i) const { return quint32(at(i)) << 8 | at(i + 1); }
    quint32 be32(qsizetype i) const { return be16(i) << 16 | be16(i + 2); }
    quint32 le16(qsizetype i) const { return quint32(at(i)) | quint32(at(i + 1)) << 8; }
    quint32 le24(qsizetype i) const { return le16(i) | quint32(at(i + 2)) << 16; }
    quint32 le32(qsizetype i) const { return le16(i) | le16(i + 2) << 16; }
    // mid() clips at the end, so a tag beyond it compares unequal instead of throwing.
    bool tagAt(qsizetype i, const char* tag) const { return bytes.mid(i, qsizetype(qstrlen(tag))) == tag; }
};

std::optional<QSize> sizeOf(quint32 width, quint32 height) {
    if (width == 0 || height == 0)
        return std::nullopt;
    return QSize(int(width), int(height));
}

// A format whose signature holds decides; std::nullopt inside means "this format, no size".
using Probe = std::optional<std::optional<QSize>>;

Probe pngSize(const HeaderReader& r) {
    // 24 bytes reach the end of the height field, which fills bytes 20 to 23.
    if (r.bytes.size() < 24 || r.at(0) != 0x89 || !r.tagAt(1, "PNG") || !r.tagAt(12, "IHDR"))
        return std::nullopt;
    return sizeOf(r.be32(16), r.be32(20));
}

Probe gifSize(const HeaderReader& r) {
    if (r.bytes.size() < 10 || !r.tagAt(0, "GIF"))
        return std::nullopt;
    return sizeOf(r.le16(6), r.le16(8));
}

Probe webpSize(const HeaderReader& r) {
    // 30 bytes cover the furthest read below, the three bytes from 27 to 29.
    if (r.bytes.size() < 30 || !r.tagAt(0, "RIFF") || !r.tagAt(8, "WEBP"))
        return std::nullopt;
    // Width and height take 14 bits each; the mask drops the two scaling bits above them.
    if (r.tagAt(12, "VP8 "))
        return sizeOf(r.le16(26) & 0x3FFF, r.le16(28) & 0x3FFF);
    if (r.tagAt(12, "VP8L")) {
        // Both sizes are stored less one in 14 bits each. For 100 by 50, the low bits of v hold 99
        // and the next 14 hold 49, and adding one gives the size back.
        const quint32 v = r.le32(21);
        return sizeOf((v & 0x3FFF) + 1, ((v >> 14) & 0x3FFF) + 1);
    }
    // The canvas size is stored less one as well, in 24 bits per side.
    if (r.tagAt(12, "VP8X"))
        return sizeOf(1 + r.le24(24), 1 + r.le24(27));
    return std::nullopt;
}

std::optional<QSize> jpegSize(const HeaderReader& r) {
    qsizetype p = 2;
    const qsizetype length = r.bytes.size();
    // Starts after the two-byte start marker and walks from marker to marker; the bound keeps the
    // marker and its length field readable.
    while (p + 3 < length) {
        if (r.at(p) != 0xFF) {
            ++p;
            continue;
        }
        const quint8 m = r.at(p + 1);
        if (m == 0xFF) { // fill byte
            ++p;
            continue;
        }
        if (m == 0xDA) // start of scan: no frame header before it
            return std::nullopt;
        // These markers stand alone, with no length field to skip by.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD9)) {
            p += 2;
            continue;
        }
        const quint32 n = r.be16(p + 2);
        // The length counts its own two bytes, so less than 2 is malformed.
        if (n < 2)
            return std::nullopt;
        // C4, C8 and CC lie in the range of the frame headers but are not frame headers and carry
        // no size.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (p + 8 >= length)
                return std::nullopt;
            // After the marker come two length bytes and one precision byte, then the height at p
            // + 5 and the width at p + 7.
            return sizeOf(r.be16(p + 7), r.be16(p + 5));
        }
        // The length leaves out the marker itself: a segment at p = 2 with n = 16 puts the next
        // marker at 20.
        p += n + 2;
    }
    return std::nullopt;
}

void warnTruncated(const QString& format, qsizetype length) {
    debugPrint(QStringLiteral("[attachment] %1 arrived truncated at %2 bytes and cannot be repaired by appending a "
                              "marker; it may render broken")
                   .arg(format)
                   .arg(length));
}

} // namespace

std::optional<QSize> imageDimensions(const QByteArray& bytes) {
    const HeaderReader reader{bytes};
    try {
        // The first probe that knows its signature ends the search, even when it found no usable
        // size.
        for (auto probe : {pngSize, gifSize, webpSize})
            if (const Probe result = probe(reader))
                return *result;
        if (bytes.size() >= 4 && reader.at(0) == 0xFF && reader.at(1) == 0xD8)
            return jpegSize(reader);
    } catch (const std::out_of_range&) {
    }
    return std::nullopt;
}

QByteArray repairTruncatedImage(const QByteArray& bytes) {
    const QString format = detectFileFormat(bytes);
    if (format == QLatin1String("jpeg")) {
        // Only the last two bytes are checked. A cut JPEG of 1000 bytes comes back as 1002, while
        // PNG and GIF data is returned unchanged with at most a warning.
        if (bytes.size() >= 2 && bytes.endsWith("\xFF\xD9"))
            return bytes;
        debugPrint(QStringLiteral("[attachment] JPEG arrived without its end marker at %1 bytes, appending one")
                       .arg(bytes.size()));
        return bytes + QByteArray("\xFF\xD9", 2);
    }
    if (format == QLatin1String("png") && !bytes.endsWith(QByteArray("\x49\x45\x4E\x44\xAE\x42\x60\x82", 8)))
        warnTruncated(format, bytes.size());
    else if (format == QLatin1String("gif") && (bytes.isEmpty() || quint8(bytes.back()) != 0x3B))
        warnTruncated(format, bytes.size());
    return bytes;
}

std::optional<QByteArray> bitmapAsPng(const QByteArray& bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    const QImage frame = reader.read();
    // A failure on either the reading or the writing side is printed and gives std::nullopt,
    // leaving the fallback to the caller.
    if (frame.isNull()) {
        debugPrint(QStringLiteral("[attachment] bitmap would not re-encode: ") + reader.errorString());
        return std::nullopt;
    }
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "png");
    if (!writer.write(frame) || png.isEmpty()) {
        debugPrint(QStringLiteral("[attachment] bitmap would not re-encode: ") + writer.errorString());
        return std::nullopt;
    }
    return png;
}

QCoro::Task<std::optional<QByteArray>> convertHeicToJpegImpl(QByteArray) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<ResolvedImageUpload>> resolveImageUpload(QByteArray bytes) {
    const QString format = detectFileFormat(bytes);
    static const QHash<QString, QString> kept{{QStringLiteral("jpeg"), QStringLiteral("jpg")},
                                              {QStringLiteral("png"), QStringLiteral("png")},
                                              {QStringLiteral("gif"), QStringLiteral("gif")},
                                              {QStringLiteral("webp"), QStringLiteral("webp")}};
    // The extension and MIME type follow the detected content, not any name the image came with.
    if (const auto ext = kept.constFind(format); ext != kept.constEnd())
        co_return ResolvedImageUpload{repairTruncatedImage(bytes), *ext, mimeTypeFromExt(*ext)};
    // A bitmap that cannot be re-encoded is not refused yet but falls through to the converter.
    if (format == QLatin1String("bmp"))
        if (auto png = bitmapAsPng(bytes))
            co_return ResolvedImageUpload{*png, QStringLiteral("png"), QStringLiteral("image/png")};
    // Every other format gets the converter's chance, not only HEIC.
    auto converting = convertHeicToJpegImpl(bytes);
    const std::optional<QByteArray> jpeg = co_await converting;
    if (jpeg)
        co_return ResolvedImageUpload{*jpeg, QStringLiteral("jpg"), QStringLiteral("image/jpeg")};
    // Only the first 16 bytes are printed, enough to recognise the format without logging the
    // image.
    debugPrint(QStringLiteral("[attachment] refusing undecodable image: sniffed=") + format +
               QStringLiteral(" header=") + QString::fromLatin1(bytes.left(16).toHex()));
    co_return std::nullopt;
}

QCoro::Task<QByteArray> normalizePastedImage(QByteArray bytes) {
    if (detectFileFormat(bytes) == QLatin1String("bmp"))
        co_return bitmapAsPng(bytes).value_or(bytes);
    co_return bytes;
}

} // namespace belmiq
