/*
 * Tests how files and attachments are classified: by leading bytes, by MIME type and extension, by
 * URL, and by the placeholder texts shown for them. The helpers at the top build small byte arrays
 * with just enough content for the format detection. The sources of an attachment's kind have a
 * fixed rank, which the tests pin down: a MIME type decides alone, then a placeholder, then the
 * URL.
 */
#include "core/utils/text/attachment_kind.h"
#include "core/utils/text/file_format.h"
#include "tests/core/utils/text/markup_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Takes ints because a value such as 0xFF does not fit a signed char in a braced list. Zeros fill
// up to padTo; longer data is not cut.
QByteArray bytes(std::initializer_list<int> values, qsizetype padTo = 0) {
    QByteArray data;
    for (int v : values)
        data.append(char(v));
    if (data.size() < padTo)
        data.append(padTo - data.size(), '\0');
    return data;
}

// Four bytes, "ftyp" and a four-letter brand make 12 bytes, and zeros fill the rest up to size.
// With size 12 nothing is added.
QByteArray isoBox(const char* brand, qsizetype size) {
    QByteArray data = bytes({0, 0, 0, 0x18}) + "ftyp" + brand;
    data.append(size - data.size(), '\0');
    return data.first(size);
}

QByteArray bitmap(quint8 headerSize, qsizetype size) {
    QByteArray data = bytes({'B', 'M'}, size);
    // Index 14 exists from 15 bytes on; writing it in shorter data would be out of bounds.
    if (size > 14)
        data[14] = char(headerSize);
    return data;
}

// Several rows sit on a limit: 11 bytes are too few for a JPEG and 12 are enough, a bitmap needs
// 18, and an "ftyp" file needs 13. A brand that is not recognised as written, such as "AVIF" in
// capitals, counts as mp4.
TEST(FileFormat, SniffsFromLeadingBytes) {
    const struct {
        const char* name;
        // The RIFF rows pass their length, since the zero bytes inside would otherwise end the
        // string early.
        QByteArray data;
        const char* format;
    } cases[] = {
        {"11 bytes are too few", bytes({0xFF, 0xD8}, 11), "unknown"},
        {"jpeg", bytes({0xFF, 0xD8}, 12), "jpeg"},
        {"png", bytes({0x89, 'P', 'N', 'G'}, 12), "png"},
        {"gif", bytes({'G', 'I', 'F'}, 12), "gif"},
        {"webp", QByteArray("RIFF\0\0\0\0WEBP", 12), "webp"},
        {"riff that is not webp", QByteArray("RIFF\0\0\0\0WAVE", 12), "unknown"},
        {"bmp", bitmap(40, 18), "bmp"},
        {"bmp one byte short of its header size", bitmap(40, 17), "unknown"},
        {"bmp with an unknown header size", bitmap(41, 64), "unknown"},
        {"heic in exactly 12 bytes", isoBox("heic", 12), "unknown"},
        {"heic", isoBox("heic", 13), "heic"},
        {"mif1 brand", isoBox("mif1", 32), "heic"},
        {"avif", isoBox("avis", 32), "avif"},
        {"brands compare as written", isoBox("AVIF", 32), "mp4"},
        {"isom", isoBox("isom", 32), "mp4"},
        {"mp42", isoBox("mp42", 32), "mp4"},
        {"text", QByteArray("hello, world!"), "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectFileFormat(c.data), QString::fromLatin1(c.format)) << c.name;
}

// The lookup by extension is case-sensitive, so "JPG" gets the general type. The way back is
// lenient: " Image/JPEG ; q=1" is trimmed, cut at the semicolon and lowercased before it gives
// "jpg". An unknown type has no extension.
TEST(FileFormat, MimeTablesBothWays) {
    EXPECT_EQ(mimeTypeFromExt(QStringLiteral("jpeg")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(mimeTypeFromExt(QStringLiteral("mkv")), QStringLiteral("video/x-matroska"));
    EXPECT_EQ(mimeTypeFromExt(QStringLiteral("log")), QStringLiteral("text/plain"));
    EXPECT_EQ(mimeTypeFromExt(QStringLiteral("JPG")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(mimeTypeFromExt(QStringLiteral("heic")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(extensionForMimeType(QStringLiteral(" Image/JPEG ; q=1")), QStringLiteral("jpg"));
    EXPECT_EQ(extensionForMimeType(QStringLiteral("text/plain")), QStringLiteral("txt"));
    EXPECT_EQ(extensionForMimeType(QStringLiteral("audio/mp4")), QStringLiteral("m4a"));
    EXPECT_EQ(extensionForMimeType(QStringLiteral("image/heic")), std::nullopt);
    EXPECT_EQ(extensionForMimeType(QString()), std::nullopt);
}

TEST(FileFormat, EveryListedExtensionOfAKnownMimeTypeMapsBack) {
    for (const QStringList* list :
         {&imageExtensions(), &videoExtensions(), &audioExtensions(), &documentExtensions()}) {
        for (const QString& extension : *list) {
            const QString mime = mimeTypeFromExt(extension);
            // An extension without a type of its own can't be mapped back, so it is passed over.
            if (mime == u"application/octet-stream")
                continue;
            const auto back = extensionForMimeType(mime);
            // Fatal on failure, because the next line dereferences the result.
            ASSERT_TRUE(back) << extension.toStdString();
            // Compares types and not extensions, as several extensions may share a type: "jpeg"
            // gives image/jpeg, which gives "jpg", which gives image/jpeg again.
            EXPECT_EQ(mimeTypeFromExt(*back), mime);
        }
    }
}

// Case is ignored and the query is cut off first, so abc.png in a signature does not hide obj.ENC.
// A fragment is not cut off: "party.gif#frame" is no GIF. The dot is required, and the last
// extension counts, so "obj.enc.png" is not encrypted.
TEST(AttachmentUrls, MatchTheirExtensionBeforeTheQuery) {
    EXPECT_TRUE(isGifUrl(QStringLiteral("https://cdn/x/Party.GIF?size=2")));
    EXPECT_FALSE(isGifUrl(QStringLiteral("https://cdn/x/party.gif#frame")));
    EXPECT_TRUE(isVideoUrl(QStringLiteral("https://cdn/clip.MOV")));
    EXPECT_FALSE(isVideoUrl(QStringLiteral("https://cdn/clipmov")));
    EXPECT_TRUE(isAudioUrl(QStringLiteral("/files/song.flac?x=1")));
    EXPECT_TRUE(isFileUrl(QStringLiteral("notes.md")));
    EXPECT_FALSE(isFileUrl(QStringLiteral("image.png")));
    EXPECT_TRUE(isEncryptedObjectUrl(QStringLiteral("https://s3/bucket/obj.ENC?X-Signature=abc.png")));
    EXPECT_FALSE(isEncryptedObjectUrl(QStringLiteral("https://s3/bucket/obj.enc.png")));
    EXPECT_TRUE(isEncryptedObjectUrl(QStringLiteral("uploads/a.enc")));
}

// The URL and the placeholder contradict the MIME type in several rows and must have no influence.
TEST(AttachmentKind, FromReferenceMimeTypeAlone) {
    const QString imageUrl = QStringLiteral("https://cdn/a.png");
    EXPECT_EQ(attachmentKindFor(QStringLiteral("IMAGE/GIF"), imageUrl), AttachmentKind::gif);
    EXPECT_EQ(attachmentKindFor(QStringLiteral("image/webp"), QStringLiteral("a.mp4")),
              AttachmentKind::image);
    EXPECT_EQ(attachmentKindFor(QStringLiteral("video/mp4"), imageUrl), AttachmentKind::video);
    EXPECT_EQ(attachmentKindFor(QStringLiteral("audio/ogg"), imageUrl, QStringLiteral("[File]")),
              AttachmentKind::audio);
    EXPECT_EQ(attachmentKindFor(QStringLiteral("application/pdf"), imageUrl), AttachmentKind::file);
    // An empty MIME type is still a given one: it makes a plain file and does not fall back to the
    // URL, as nullopt would.
    EXPECT_EQ(attachmentKindFor(QString(), imageUrl), AttachmentKind::file);
}

TEST(AttachmentKind, WithoutReferenceFromPlaceholderThenUrl) {
    // "look" is ordinary text and not a placeholder, so the extension decides, whatever its case.
    EXPECT_EQ(attachmentKindFor(std::nullopt, QStringLiteral("https://cdn/clip.MP4"), QStringLiteral("look")),
              AttachmentKind::video);
    EXPECT_EQ(attachmentKindFor(std::nullopt, QStringLiteral("https://cdn/a.png"), QStringLiteral("[File]")),
              AttachmentKind::file);
    EXPECT_EQ(attachmentKindFor(std::nullopt, QStringLiteral("https://cdn/a.mp4"), QStringLiteral("[Audio]")),
              AttachmentKind::audio);
    EXPECT_EQ(attachmentKindFor(std::nullopt, QStringLiteral("https://cdn/a.gif")), AttachmentKind::gif);
    // With nothing to go by, the kind is image.
    EXPECT_EQ(attachmentKindFor(std::nullopt, QString()), AttachmentKind::image);
}

TEST(AttachmentKind, Placeholders) {
    // A GIF gets the image label, although "[GIF]" is recognised as a placeholder further down.
    EXPECT_EQ(attachmentLabelForKind(AttachmentKind::gif), QStringLiteral("[Image]"));
    EXPECT_EQ(attachmentLabelForKind(AttachmentKind::audio), QStringLiteral("[Audio]"));
    EXPECT_EQ(attachmentLabelForKind(AttachmentKind::file), QStringLiteral("[File]"));
    // The flags rank from left to right: the first gives audio even when all are set, then file,
    // then video, and image is what remains.
    EXPECT_EQ(attachmentContentLabel(true, true, true), QStringLiteral("[Audio]"));
    EXPECT_EQ(attachmentContentLabel(false, true, true), QStringLiteral("[File]"));
    EXPECT_EQ(attachmentContentLabel(false, false, true), QStringLiteral("[Video]"));
    EXPECT_EQ(attachmentContentLabel(false, false, false), QStringLiteral("[Image]"));
    for (const char* placeholder : {"[Image]", "[GIF]", "[Video]", "[Audio]", "[File]", "[Poll]"})
        EXPECT_TRUE(isMediaOnlyContent(QString::fromLatin1(placeholder))) << placeholder;
    // The whole text must match exactly; a leading space or another case makes it ordinary
    // content.
    EXPECT_FALSE(isMediaOnlyContent(QStringLiteral(" [Image]")));
    EXPECT_FALSE(isMediaOnlyContent(QStringLiteral("[image]")));
}

} // namespace
