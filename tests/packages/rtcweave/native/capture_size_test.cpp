#include "rtcweave/native/capture_source.h"

#include <gtest/gtest.h>

using rtcweave::native::fittedCaptureSize;

namespace {

struct Fit {
    const char* what;
    QSize captured;
    QSize target;
    QSize sent;
};

class CapturedScreenSize : public ::testing::TestWithParam<Fit> {};

// A screen or window goes out in its own shape inside the share's target, never stretched to the
// target's shape nor enlarged, with the even sides the encoders need.
TEST_P(CapturedScreenSize, KeepsTheSourcesShapeInsideTheTarget) {
    EXPECT_EQ(fittedCaptureSize(GetParam().captured, GetParam().target), GetParam().sent) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CapturedScreenSize,
    ::testing::Values(Fit{"a 4:3 screen into 720p", {1024, 768}, {1280, 720}, {960, 720}},
                      Fit{"a 16:10 screen into 720p", {2560, 1600}, {1280, 720}, {1152, 720}},
                      Fit{"a screen of the target's shape", {1920, 1080}, {1280, 720}, {1280, 720}},
                      Fit{"a portrait window", {600, 1200}, {1280, 720}, {360, 720}},
                      Fit{"a small window is not enlarged", {640, 360}, {1920, 1080}, {640, 360}},
                      Fit{"odd sides made even", {801, 601}, {1920, 1080}, {800, 600}},
                      Fit{"a sliver keeps a side of two", {3000, 3}, {1280, 720}, {1280, 2}}));

} // namespace
