/*
 * Builds image data in memory, either as hand-made headers or by encoding small pictures with Qt,
 * and feeds it to the outgoing-image helpers. The byte builders exist because a header must be
 * wrong or short by one exact byte, which no encoder produces. Real encodings are used where the
 * code under test has to decode or repair something. The later tests stage such bytes as
 * attachments and read back the reference that would describe them. Log output is part of the
 * expected behaviour, so several tests capture it and clear the capture between steps.
 */
#include "core/utils/debug_print.h"
#include "core/utils/platform/outgoing_image.h"
#include "core/utils/platform/pending_attachment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>

using namespace belmiq;

namespace {

// Takes ints because a value such as 0x89 in a braced list of char would be a narrowing error
// where char is signed. The cast keeps the low eight bits.
QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The default size is not square, so a swap of width and height would show in the results.
QByteArray encoded(const char* format, QSize size = {5, 3}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Yields 24 bytes: signature, chunk length, chunk type, then width at offset 16 and height at
// offset 20, both big-endian. A width of 640 becomes 00 00 02 80. Nothing follows the height, so
// left(23) cuts into its last byte.
QByteArray png(quint32 width, quint32 height) {
    QByteArray b = bytesOf({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    for (quint32 v : {width, height})
        b += bytesOf({int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)});
    return b;
}

// The tag lands at offset 12 and the rest is zero padding, so a test sets just the size bytes it
// cares about. A length below 30 cuts the header short.
QByteArray webp(const char* tag, qsizetype length = 30) {
    QByteArray b = QByteArray("RIFF") + QByteArray(4, 0) + "WEBP" + tag;
    b.resize(length, 0);
    return b;
}

// FF D8, then the given segments (marker, payload).
QByteArray jpeg(std::initializer_list<std::pair<int, QByteArray>> segments) {
    QByteArray b = bytesOf({0xFF, 0xD8});
    for (const auto& [marker, payload] : segments) {
        // A JPEG segment length counts its own two bytes but not the marker. The nine bytes of
        // frame() give n = 11, written as 00 0B.
        const int n = int(payload.size()) + 2;
        b += bytesOf({0xFF, marker, n >> 8, n & 0xFF}) + payload;
    }
    return b + bytesOf({0xFF, 0xD9});
}

// Height comes before width, as in a JPEG frame header. frame(300, 400) writes 01 2C 01 90 and is
// therefore expected to read as QSize(400, 300).
QByteArray frame(int height, int width) {
    return bytesOf({8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 3, 1, 0x22, 0});
}

TEST(ImageDimensions, HeadersOfEachFormat) {
    QByteArray vp8 = webp("VP8 ");
    // Little-endian, with the top two bits set on purpose: they do not belong to the width, and a
    // reader that kept them would report 49792.
    vp8[26] = char(0x80); vp8[27] = char(0xC2); // 0xC280 & 0x3FFF = 640
    vp8[28] = char(0xE0); vp8[29] = char(0x01); // 480
    QByteArray vp8x = webp("VP8X");
    // This variant stores each side minus one in little-endian order: 0x077F is 1919, so the width
    // is 1920.
    vp8x[24] = char(0x7F); vp8x[25] = char(0x07); // 1 + 1919
    vp8x[27] = char(0x37); vp8x[28] = char(0x04); // 1 + 1079
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QSize> expected;
    };
    // The skipped markers 0xC4 and 0xCC lie among the frame markers 0xC0 to 0xCF without being
    // frames, so a plain range check would read a size from their payload. A segment length of 1
    // is impossible, since the length field alone takes two bytes. All-zero VP8L bits mean 1 by 1
    // because sides are stored minus one.
    const Case cases[] = {
        {"png", png(640, 480), QSize(640, 480)},
        {"png zero width", png(0, 480), std::nullopt},
        {"png short", png(640, 480).left(23), std::nullopt},
        {"gif", QByteArray("GIF89a") + bytesOf({0x20, 0x01, 0x10, 0x00}), QSize(288, 16)},
        {"webp 29 bytes", webp("VP8L", 29), std::nullopt},
        {"webp VP8L zero bits", webp("VP8L"), QSize(1, 1)},
        {"webp VP8", vp8, QSize(640, 480)},
        {"webp VP8X", vp8x, QSize(1920, 1080)},
        {"webp ALPH", webp("ALPH"), std::nullopt},
        {"jpeg scan first", jpeg({{0xDA, QByteArray(4, 0)}}), std::nullopt},
        {"jpeg app0 then sof0", jpeg({{0xE0, QByteArray("JFIF\0", 5)}, {0xC0, frame(300, 400)}}), QSize(400, 300)},
        {"jpeg progressive", jpeg({{0xC2, frame(10, 20)}}), QSize(20, 10)},
        {"jpeg dht and dac skipped", jpeg({{0xC4, QByteArray(5, 1)}, {0xCC, QByteArray(2, 1)}, {0xC1, frame(7, 9)}}),
         QSize(9, 7)},
        {"jpeg length 1", bytesOf({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0, 0, 0}), std::nullopt},
        {"real jpeg", encoded("JPEG"), QSize(5, 3)},
        {"unknown", QByteArray("plain text, no image"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageDimensions(c.bytes), c.expected);
    }
}

TEST(RepairTruncatedImage, OnlyJpegGetsItsEndMarker) {
    const QByteArray whole = encoded("JPEG");
    // Sharing is stricter than equality: it shows that a complete image is handed back without a
    // copy.
    EXPECT_TRUE(repairTruncatedImage(whole).isSharedWith(whole));

    DebugPrintCapture capture;
    // Dropping one byte leaves the FF of the end marker. The repair appends a full FF D9 instead
    // of completing the half, so the data ends in FF FF D9 and grows by two.
    const QByteArray cut = whole.chopped(1);
    const QByteArray repaired = repairTruncatedImage(cut);
    EXPECT_EQ(repaired.size(), cut.size() + 2);
    EXPECT_TRUE(repaired.endsWith("\xFF\xD9"));
    EXPECT_TRUE(capture.contains("JPEG arrived without its end marker at"));

    // Without clearing, lines logged for the previous image could satisfy or spoil the next check.
    // A cut PNG is reported but returned as it came.
    capture.clear();
    const QByteArray pngCut = encoded("PNG").chopped(1);
    EXPECT_EQ(repairTruncatedImage(pngCut), pngCut);
    EXPECT_TRUE(capture.contains("[attachment] png arrived truncated at"));

    capture.clear();
    // The final semicolon is the GIF trailer, so this counts as complete and nothing may be
    // logged.
    const QByteArray gif = QByteArray("GIF89a") + QByteArray(10, 0) + ";";
    EXPECT_EQ(repairTruncatedImage(gif), gif);
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(ResolveImageUpload, KeepsWebFormatsAndRefusesTheRest) {
    // Accepted although the data is just a header and zero padding; the format keeps its own
    // extension and type.
    const auto webpUpload = QCoro::waitFor(resolveImageUpload(webp("VP8L")));
    ASSERT_TRUE(webpUpload);
    EXPECT_EQ(webpUpload->ext, "webp");
    EXPECT_EQ(webpUpload->mime, "image/webp");

    const auto bmpUpload = QCoro::waitFor(resolveImageUpload(encoded("BMP")));
    ASSERT_TRUE(bmpUpload);
    EXPECT_EQ(bmpUpload->ext, "png");
    // Decoding explicitly as PNG proves that the bytes were converted, not merely relabelled.
    EXPECT_EQ(QImage::fromData(bmpUpload->bytes, "PNG").size(), QSize(5, 3));

    DebugPrintCapture capture;
    // The data is 24 bytes long, while the expected log line shows the first 16 in hex, ending in
    // four of the padding zeros.
    const QByteArray heic = bytesOf({0, 0, 0, 0x18}) + "ftypheic" + QByteArray(12, 0);
    EXPECT_FALSE(QCoro::waitFor(resolveImageUpload(heic)));
    EXPECT_TRUE(capture.contains("[attachment] refusing undecodable image: sniffed=heic header=00000018667479706865696300000000"));
}

TEST(NormalizePastedImage, BitmapsBecomePng) {
    const QByteArray bmp = encoded("BMP");
    EXPECT_TRUE(QCoro::waitFor(normalizePastedImage(bmp)).startsWith("\x89PNG"));
    const QByteArray jpg = encoded("JPEG");
    EXPECT_EQ(QCoro::waitFor(normalizePastedImage(jpg)), jpg);
    // Recognisable as a bitmap by its first two letters but not decodable. The paste then keeps
    // the original bytes instead of losing them.
    const QByteArray brokenBmp = QByteArray("BM") + QByteArray(30, 0);
    EXPECT_EQ(QCoro::waitFor(normalizePastedImage(brokenBmp)), brokenBmp);
}

TEST(PendingAttachment, EffectiveMimeTypeAndReference) {
    // The extension is matched without regard to case and serves when no type is given; a given
    // type wins even over a contradicting extension.
    EXPECT_EQ(PendingAttachment("x", "PHOTO.JPEG", "").effectiveMimeType(), "image/jpeg");
    EXPECT_EQ(PendingAttachment("x", "noext", "").effectiveMimeType(), "application/octet-stream");
    EXPECT_EQ(PendingAttachment("x", "a.png", "image/gif").effectiveMimeType(), "image/gif");

    PendingAttachment::Options remote;
    remote.remoteUrl = "https://media.test/cat.gif";
    const auto gifRef = PendingAttachment("gif bytes", "cat.gif", "", remote).toRef();
    ASSERT_TRUE(gifRef);
    EXPECT_EQ(gifRef->url, "https://media.test/cat.gif");
    // A remote attachment reports size 0 although it holds nine bytes here, and its type still
    // comes from the name.
    EXPECT_EQ(gifRef->s, 0);
    EXPECT_EQ(gifRef->m, "image/gif");
    EXPECT_FALSE(gifRef->k);

    PendingAttachment staged("12345", "notes.txt", "text/plain");
    // With neither a remote URL nor an uploaded key there is nothing to point at, so no reference
    // is made.
    EXPECT_FALSE(staged.toRef());
    staged.uploadedKey = "attachments/abc";
    staged.fileKey = QByteArray("key!");
    staged.width = 4;
    auto ref = staged.toRef();
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->k, "attachments/abc");
    EXPECT_EQ(ref->s, 5);
    // The raw file key travels as Base64: the four bytes of "key!" become "a2V5IQ==".
    EXPECT_EQ(ref->fk, "a2V5IQ==");
    EXPECT_EQ(ref->w, 4);
    // Both fields take precedence once set: 99 replaces the five bytes counted from the content,
    // and contentType replaces the type given at construction.
    staged.plainSize = 99;
    staged.contentType = "text/markdown";
    ref = staged.toRef();
    EXPECT_EQ(ref->s, 99);
    EXPECT_EQ(ref->m, "text/markdown");
}

TEST(PendingAttachment, StagedBytesAreRepairedAndLongTextBecomesAFile) {
    // Cuts off the whole end marker; constructing the attachment is enough to restore it.
    const QByteArray cut = encoded("JPEG").chopped(2);
    EXPECT_TRUE(PendingAttachment(cut, "a.jpg", "image/jpeg").bytes.endsWith("\xFF\xD9"));

    const PendingAttachment text = textFileAttachment("héllo");
    EXPECT_EQ(text.name, "message.txt");
    EXPECT_EQ(text.mimeType, "text/plain");
    EXPECT_TRUE(text.isFile);
    // The text is stored as UTF-8, so its five characters take six bytes.
    EXPECT_EQ(text.bytes, QString("héllo").toUtf8());
    EXPECT_EQ(pendingEncStateText(text.encState), "PendingEncState.plaintextNoKey");
}

} // namespace
