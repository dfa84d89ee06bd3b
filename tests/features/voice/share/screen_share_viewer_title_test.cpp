#include "features/voice/widgets/share/screen_share_fullscreen.h"
#include "features/voice/widgets/share/screen_share_renderer.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/web_rtc.h"
#include "tests/support/hostile_text.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// The full-screen viewer is titled with the sharing member's name.
TEST(ScreenShareViewerTitleTest, ASharersNameInMarkupIsShownAsWritten) {
    rtcweave::WebRTC::resetForTesting();
    {
        rtcweave::native::GstWebRtcEngine engine;
        for (const QString& name : belmiq::testing::hostileTexts()) {
            SCOPED_TRACE(name.left(40).toStdString());
            {
                ScreenShareFullscreen viewer(nullptr, QStringLiteral("u-ada"), QStringLiteral("TR_1"), name,
                                             nullptr);
                viewer.resize(900, 600);
                viewer.show();
                EXPECT_EQ(belmiq::testing::shownAsWritten(viewer, name), QString());
                // The picture's surface is made by the engine; the viewer goes once it has one.
                auto* renderer = viewer.findChild<ScreenShareRenderer*>(QStringLiteral("screen_share_renderer"));
                ASSERT_TRUE(renderer);
                EXPECT_TRUE(
                    belmiq::testing::waitUntil([&] { return renderer->renderer()->textureId().has_value(); }));
            }
            EXPECT_TRUE(belmiq::testing::waitUntil([&] { return engine.openRendererCount() == 0; }));
        }
    }
    rtcweave::WebRTC::resetForTesting();
}

} // namespace
