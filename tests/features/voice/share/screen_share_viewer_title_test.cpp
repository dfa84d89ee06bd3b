/*
 * Opens the full-screen viewer of a share once for each hostile name and checks that the name is
 * shown letter for letter, that its pill stands at the bottom left with the icon before the text,
 * and that the engine gets the picture's renderer back afterwards. One engine serves all the
 * names, so each round has to leave no open renderer before the next one starts.
 */
#include "features/voice/widgets/share/screen_share_fullscreen.h"
#include "features/voice/widgets/share/screen_share_renderer.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/web_rtc.h"
#include "tests/support/hostile_text.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// The full-screen viewer is titled with the sharing member's name.
TEST(ScreenShareViewerTitleTest, ASharersNameInMarkupIsShownAsWritten) {
    rtcweave::WebRTC::resetForTesting();
    {
        rtcweave::native::GstWebRtcEngine engine;
        for (const QString& name : belmiq::testing::hostileTexts()) {
            // Only the first 40 characters go into the failure trace, which keeps a very long name
            // from flooding the output.
            SCOPED_TRACE(name.left(40).toStdString());
            {
                ScreenShareFullscreen viewer(nullptr, QStringLiteral("u-ada"), QStringLiteral("TR_1"), name,
                                             nullptr);
                viewer.resize(900, 600);
                viewer.show();
                EXPECT_EQ(belmiq::testing::shownAsWritten(viewer, name), QString());
                // Whose share it is: the share icon ahead of the name, in the pill at the bottom left.
                const auto* pill =
                    viewer.findChild<QWidget*>(QStringLiteral("screen_share_fullscreen_title_pill"));
                const auto* icon =
                    viewer.findChild<QLabel*>(QStringLiteral("screen_share_fullscreen_title_icon"));
                const auto* title =
                    viewer.findChild<QLabel*>(QStringLiteral("screen_share_fullscreen_title"));
                ASSERT_TRUE(pill && icon && title);
                EXPECT_TRUE(icon->isVisible() && !icon->pixmap().isNull());
                EXPECT_EQ(icon->parentWidget(), pill);
                // QRect::right() is the last pixel column inside the icon, so a strict comparison
                // is enough to rule out an overlap.
                EXPECT_LT(icon->geometry().right(), title->geometry().left());
                EXPECT_LT(pill->geometry().left(), viewer.width() / 2);
                EXPECT_GT(pill->geometry().top(), viewer.height() / 2);
                // The picture's surface is made by the engine; the viewer goes once it has one.
                auto* renderer = viewer.findChild<ScreenShareRenderer*>(QStringLiteral("screen_share_renderer"));
                ASSERT_TRUE(renderer);
                EXPECT_TRUE(
                    belmiq::testing::waitUntil([&] { return renderer->renderer()->textureId().has_value(); }));
            }
            // The viewer has been destroyed by the closing brace above. The count is polled
            // because the renderer may be given back a little later.
            EXPECT_TRUE(belmiq::testing::waitUntil([&] { return engine.openRendererCount() == 0; }));
        }
    }
    rtcweave::WebRTC::resetForTesting();
}

} // namespace
