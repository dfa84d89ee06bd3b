/*
 * Checks the pure helpers behind camera backgrounds and animated pictures with small tables of
 * literal inputs, then awaits the two bridge calls in a process without a native engine. The
 * picture cases build their input with one helper that places a marker at an exact offset, so each
 * limit is probed to the byte.
 */
#include "core/livekit/camera_effects.h"
#include "core/utils/animated_image_bytes.h"
#include "tests/core/api/await_task.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// The buffer is zero-filled, so nothing but the head and the marker can match. A negative
// `markerAt` leaves the marker out; otherwise keep `markerAt + 4` within `size`, or the result
// grows past it.
QByteArray cameraTestBytes(const QByteArray& head, qsizetype markerAt, const char* marker, qsizetype size) {
    QByteArray bytes(size, '\0');
    bytes.replace(0, head.size(), head);
    if (markerAt >= 0)
        bytes.replace(markerAt, 4, QByteArray(marker, 4));
    return bytes;
}

TEST(CameraEffectsTest, StoredEffectsBecomeTheBridgesModeAndRadius) {
    struct Case {
        const char* stored;
        const char* mode;
        double radius;
    };
    // An unknown stored name such as "sepia" counts as "none", and 10 is the radius for everything
    // but "heavy_blur".
    for (const Case& c :
         {Case{"heavy_blur", "blur", 20.0}, Case{"blur", "blur", 10.0}, Case{"image", "image", 10.0},
          Case{"none", "none", 10.0}, Case{"sepia", "none", 10.0}}) {
        EXPECT_EQ(backgroundEffectMode(QString::fromLatin1(c.stored)), QString::fromLatin1(c.mode))
            << c.stored;
        EXPECT_DOUBLE_EQ(backgroundBlurRadius(QString::fromLatin1(c.stored)), c.radius) << c.stored;
    }
    EXPECT_EQ(decodeBackgroundImage(QStringLiteral("data:image/png;base64,iVBORw==")),
              QByteArray("\x89PNG", 4));
    EXPECT_EQ(decodeBackgroundImage(QStringLiteral("data:text/plain,a%20b")), QByteArray("a b"));
    // In order: no value, a null string, no "data:" prefix, no comma before the payload, and
    // characters outside base64.
    for (const std::optional<QString>& bad :
         {std::optional<QString>(), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("image/png;base64,AAAA")),
          std::optional<QString>(QStringLiteral("data:image/png;base64")),
          std::optional<QString>(QStringLiteral("data:image/png;base64,!!!"))})
        EXPECT_FALSE(decodeBackgroundImage(bad).has_value())
            << bad.value_or(QStringLiteral("<none>")).toStdString();
    // The upper-case BACK shows that the label is matched whatever its case; a label without the
    // word means front.
    EXPECT_EQ(cameraPositionFromLabel(QStringLiteral("Integrated BACK camera")), CameraPosition::back);
    EXPECT_EQ(cameraPositionFromLabel(QStringLiteral("USB webcam")), CameraPosition::front);
}

TEST(CameraEffectsTest, AnimatedPicturesAreFoundByTheirMarkersWithinTheirLimits) {
    // The literal macro takes its length from the array, so the zero size bytes don't cut the
    // header short.
    const QByteArray webp = QByteArrayLiteral("RIFF\0\0\0\0WEBP");
    EXPECT_TRUE(isAnimatedImageBytes(QByteArrayLiteral("GIF89a")));
    // At 1020 the four marker bytes end exactly at 1024 and count; one byte later they end at 1025
    // and don't.
    EXPECT_TRUE(isAnimatedImageBytes(cameraTestBytes(webp, 1020, "ANIM", 2000)));
    EXPECT_FALSE(isAnimatedImageBytes(cameraTestBytes(webp, 1021, "ANIM", 2000)));
    EXPECT_FALSE(isAnimatedImageBytes(cameraTestBytes(webp, -1, "", 2000)));
    EXPECT_TRUE(isAnimatedImageBytes(cameraTestBytes(QByteArrayLiteral("\x89PNG\r\n"), 37, "acTL", 100)));
    // Here the marker would end at 4097, one byte past 4096.
    EXPECT_FALSE(isAnimatedImageBytes(cameraTestBytes(QByteArrayLiteral("\x89PNG\r\n"), 4093, "acTL", 5000)));
    EXPECT_FALSE(isAnimatedImageBytes(QByteArrayLiteral("GIF")));
    EXPECT_FALSE(isAnimatedImageBytes(QByteArrayLiteral("\xff\xd8\xff\xe0 jpeg")));
    // A RIFF file that is not WebP is not a PNG either.
    EXPECT_FALSE(
        isAnimatedImageBytes(cameraTestBytes(QByteArrayLiteral("RIFF\0\0\0\0WAVE"), 100, "ANIM", 200)));
}

TEST(CameraEffectsTest, ThisEngineReportsBackgroundEffectsUnsupported) {
    // No native engine in this process: the bridge answers that it has no such extension.
    EXPECT_FALSE(belmiq::testing::awaitTask(backgroundEffectsSupported()));
    EXPECT_FALSE(belmiq::testing::awaitTask(applySavedBackgroundEffect(nullptr)));
}

} // namespace
