#include "engine/method_channel.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/native/media_library_start.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gst/gst.h>
#include <gtest/gtest.h>

using belmiq::testing::waitUntil;
using rtcweave::native::MediaLibraryStart;

namespace {

// A media library whose start the test lets end. A start that is waited for on the Qt thread
// could never be let go: the gate then gives up and says so, instead of hanging the test.
struct GatedLibrary {
    QSemaphore gate;
    std::atomic<int> starts = 0;
    std::atomic<bool> gaveUp = false;

    MediaLibraryStart::Starter starter() {
        return [this] {
            ++starts;
            if (!gate.tryAcquire(1, 20000))
                gaveUp = true;
        };
    }
};

TEST(MediaLibraryStart, WorkBeforeTheStartRunsOnceItHasInTheOrderItCameWithoutWaiting) {
    GatedLibrary library;
    MediaLibraryStart start(library.starter());
    QStringList ran;
    start.run([&] { ran << "first"; });
    start.run([&] {
        ran << "second";
        // Work that comes while the waiting work runs does not overtake what waits behind it.
        start.run([&] { ran << "from second"; });
    });
    start.start();
    ASSERT_TRUE(waitUntil([&] { return library.starts == 1; }));
    start.run([&] { ran << "third"; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());

    library.gate.release();
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (QStringList{"first", "second", "third", "from second"}));
    EXPECT_FALSE(library.gaveUp);

    start.run([&] { ran << "after"; });
    EXPECT_EQ(ran.last(), "after");
    EXPECT_EQ(library.starts, 1);
}

// What is made ahead waits for the start, holds no work back, and is over once the start's
// owner is gone: a worker still making it as the process ended would use a library being shut.
TEST(MediaLibraryStart, WhatIsMadeAheadFollowsTheStartWithoutHoldingWorkBackAndEndsWithItsOwner) {
    GatedLibrary library;
    QSemaphore ahead;
    std::atomic<int> madeAfterStarts = -1;
    std::atomic<bool> made = false;
    {
        MediaLibraryStart start(library.starter(), [&] {
            madeAfterStarts = library.starts.load();
            if (ahead.tryAcquire(1, 20000))
                // Long enough that an end which did not wait would come first.
                QThread::msleep(300);
            made = true;
        });
        bool ran = false;
        start.run([&] { ran = true; });
        ASSERT_TRUE(waitUntil([&] { return library.starts == 1; }));
        EXPECT_EQ(madeAfterStarts, -1);
        library.gate.release();
        ASSERT_TRUE(waitUntil([&] { return ran; }));
        EXPECT_FALSE(made);
        ahead.release();
    }
    EXPECT_TRUE(made);
    EXPECT_EQ(madeAfterStarts, 1);
}

// The engine's calls before GStreamer has started are answered once it has, in order, whether
// the runner asks for the start after its first frame or a call comes first.
TEST(MediaLibraryStart, EngineCallsMadeBeforeTheStartAreAnsweredInOrderOnceItHasStarted) {
    for (const bool askedByRunner : {true, false}) {
        SCOPED_TRACE(askedByRunner ? "started by the runner" : "started by the first call");
        rtcweave::native::EngineOptions options;
        options.startMediaLibraryAtOnce = false;
        rtcweave::native::GstWebRtcEngine engine(options);
        const belmiq::engine::MethodChannel channel(QStringLiteral("RtcWeave.Method"));
        QStringList replies;
        const auto record = [&replies](const QString& name) {
            return [&replies, name](const belmiq::engine::MethodReply& reply) {
                replies << name + (reply.isSuccess() ? QString() : QStringLiteral(": ") + reply.errorCode);
            };
        };
        channel.invokeMethod(QStringLiteral("initialize"), QVariantMap(), nullptr, record("initialize"));
        channel.invokeMethod(QStringLiteral("getConnectionState"), QVariantMap{{"peerConnectionId", "none"}}, nullptr,
                             record("state"));
        channel.invokeMethod(QStringLiteral("initialize"), QVariantMap(), nullptr, record("initialize again"));
        if (askedByRunner) {
            // The calls reach the engine on the next turn of the event loop; it keeps them.
            bool delivered = false;
            QTimer::singleShot(0, [&delivered] { delivered = true; });
            ASSERT_TRUE(waitUntil([&] { return delivered; }));
            EXPECT_TRUE(replies.isEmpty());
            engine.startMediaLibrary();
        }
        ASSERT_TRUE(waitUntil([&] { return replies.size() == 3; }));
        EXPECT_EQ(replies, (QStringList{"initialize", "state: getConnectionStateFailed", "initialize again"}));
    }
}

// Whether an element of `factory` has been made in this process: its plugin is loaded and its
// class set up, which the first element of each kind pays for.
bool madeOnce(const char* factory) {
    GstElementFactory* found = gst_element_factory_find(factory);
    if (!found)
        return false;
    const GType type = gst_element_factory_get_element_type(found);
    gst_object_unref(found);
    return type != 0 && g_type_class_peek(type) != nullptr;
}

// The first join makes its connections and its voice's branches, and they would pay for their
// plugins while the user waits: on the Qt thread, or on the connections' own threads as they
// take their first descriptions (the SRTP, ICE and SCTP elements); the engine makes them ahead
// once GStreamer has started.
TEST(MediaLibraryStart, TheEngineMakesAheadWhatTheFirstVoiceJoinMakes) {
    const rtcweave::native::GstWebRtcEngine engine{rtcweave::native::EngineOptions{}};
    for (const char* factory : {"dtlsdec", "webrtcbin", "srtpenc", "nicesrc", "sctpenc", "pulsesrc",
                                "webrtcdsp", "opusenc", "rtpopusdepay", "opusdec", "autoaudiosink"}) {
        SCOPED_TRACE(factory);
        EXPECT_TRUE(waitUntil([&] { return gst_is_initialized() && madeOnce(factory); }, 20000));
    }
}

} // namespace
