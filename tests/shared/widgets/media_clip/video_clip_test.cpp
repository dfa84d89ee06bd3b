/*
 * Plays a generated clip in the full screen viewer from start to pause. Helpers build the file
 * from the inside out: little-endian numbers, then RIFF chunks and lists, then the headers,
 * pictures and index of a Motion JPEG AVI. The test writes it to a temporary folder, opens the
 * viewer on a shown window and waits for playback, so it needs a working media backend.
 */
#include "shared/widgets/fullscreen_video_viewer.h"
#include "tests/support/wait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

QByteArray le32(quint32 value) {
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(value, out.data());
    return out;
}

QByteArray le16(quint16 value) {
    QByteArray out(2, '\0');
    qToLittleEndian<quint16>(value, out.data());
    return out;
}

// A chunk is an id, the size of its data, and the data padded to an even length. The pad byte is
// not counted in the size: 5 bytes of data store a 5 and take 4 + 4 + 5 + 1 = 14 bytes.
QByteArray riffChunk(const char* id, const QByteArray& data) {
    QByteArray out = QByteArray(id, 4) + le32(quint32(data.size())) + data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

QByteArray riffList(const char* type, const QByteArray& data) {
    return riffChunk("LIST", QByteArray(type, 4) + data);
}

// A real clip: `frames` JPEG pictures of `size` at 10 frames a second in an AVI file, written
// here so the test needs no media tools.
QByteArray motionJpegAvi(QSize size, int frames) {
    QList<QByteArray> jpegs;
    for (int i = 0; i < frames; ++i) {
        QImage image(size, QImage::Format_RGB32);
        // The hue moves on by 60 degrees a picture, so neighbouring frames differ and the colours
        // repeat after six.
        image.fill(QColor::fromHsv(i * 60 % 360, 200, 220));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        jpegs << jpeg;
    }
    const quint32 w = quint32(size.width());
    const quint32 h = quint32(size.height());
    // 100,000 microseconds a frame is 10 frames a second, and the flag 0x10 announces the index at
    // the end.
    QByteArray avih = le32(100000) + le32(0) + le32(0) + le32(0x10) + le32(quint32(frames)) + le32(0) +
                      le32(1) + le32(0) + le32(w) + le32(h) + QByteArray(16, '\0');
    // The rate is 10 over a scale of 1. It has to agree with the frame time in the main header,
    // and the length is counted in frames.
    QByteArray strh = QByteArray("vidsMJPG", 8) + le32(0) + le16(0) + le16(0) + le32(0) + le32(1) + le32(10) +
                      le32(0) + le32(quint32(frames)) + le32(0) + le32(0xFFFFFFFF) + le32(0) + le16(0) +
                      le16(0) + le16(quint16(w)) + le16(quint16(h));
    QByteArray strf = le32(40) + le32(w) + le32(h) + le16(1) + le16(24) + QByteArray("MJPG", 4) +
                      le32(w * h * 3) + le32(0) + le32(0) + le32(0) + le32(0);
    const QByteArray hdrl =
        riffList("hdrl", riffChunk("avih", avih) +
                             riffList("strl", riffChunk("strh", strh) + riffChunk("strf", strf)));
    QByteArray movi;
    QByteArray index;
    // Index offsets count from the list's type word, so the first picture starts 4 bytes in. A
    // 701-byte picture makes a chunk of 710 with header and padding, which puts the next at 714.
    quint32 offset = 4;
    for (const QByteArray& jpeg : jpegs) {
        index += QByteArray("00dc", 4) + le32(0x10) + le32(offset) + le32(quint32(jpeg.size()));
        const QByteArray chunk = riffChunk("00dc", jpeg);
        movi += chunk;
        offset += quint32(chunk.size());
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + riffList("movi", movi) + riffChunk("idx1", index);
    return QByteArray("RIFF", 4) + le32(quint32(body.size())) + body;
}

TEST(VideoClipTest, e2eARealClipPlaysInTheFullScreenViewer) {
    QTemporaryDir folder;
    const QString path = folder.filePath("clip.avi");
    {
        // The scope closes the file, so that all bytes are written out before the viewer opens it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(motionJpegAvi(QSize(64, 48), 10));
    }
    QWidget window;
    window.resize(640, 480);
    window.show();
    FullscreenVideoViewer* viewer =
        openFullscreenVideo(&window, path, true, true, QStringLiteral("clip.avi"));
    // An error ends the wait too, so a clip that cannot be played fails below with its message and
    // not by timeout.
    ASSERT_TRUE(waitUntil([&] { return viewer->isInitialised() || viewer->hasError(); }, 15000));
    ASSERT_FALSE(viewer->hasError()) << viewer->errorText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return viewer->isPlaying(); }, 15000)) << "it plays by itself";
    viewer->togglePlay();
    EXPECT_FALSE(viewer->isProgressRunning());
    viewer->close();
}

} // namespace
