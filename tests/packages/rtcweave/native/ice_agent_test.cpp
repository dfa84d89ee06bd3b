// GStreamer first: GLib's headers use names that Qt's keywords would replace.
#include <gst/gst.h>

#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/web_rtc.h"
#include "tools/devserver/media_room_webrtc.h"

#include "tests/support/wait.h"

#include "engine_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

using namespace rtcweave;

namespace {

// Every webrtcbin that is put into a bin while this lives, wherever the code under test made it:
// the test reads what that code left on the element, not what a helper of its own would make.
class WebrtcBinsMade {
public:
    // The bin class registers its signals when first used.
    WebrtcBinsMade()
        : _binClass(g_type_class_ref(GST_TYPE_BIN))
        , _signal(g_signal_lookup("element-added", GST_TYPE_BIN)) {
        _hook = g_signal_add_emission_hook(_signal, 0, &WebrtcBinsMade::onElementAdded, this, nullptr);
    }
    ~WebrtcBinsMade() {
        g_signal_remove_emission_hook(_signal, _hook);
        for (GstElement* bin : _bins)
            gst_object_unref(bin);
        g_type_class_unref(_binClass);
    }
    WebrtcBinsMade(const WebrtcBinsMade&) = delete;
    WebrtcBinsMade& operator=(const WebrtcBinsMade&) = delete;

    std::vector<GstElement*> bins() {
        const std::lock_guard lock(_mutex);
        return _bins;
    }

private:
    static gboolean onElementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
        auto* self = static_cast<WebrtcBinsMade*>(data);
        GstElement* element = count > 1 ? GST_ELEMENT(g_value_get_object(&values[1])) : nullptr;
        GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
        if (factory && std::strcmp(GST_OBJECT_NAME(factory), "webrtcbin") == 0) {
            const std::lock_guard lock(self->_mutex);
            self->_bins.push_back(GST_ELEMENT(gst_object_ref(element)));
        }
        return TRUE;
    }

    gpointer _binClass;
    guint _signal;
    gulong _hook = 0;
    std::mutex _mutex;
    std::vector<GstElement*> _bins;
};

// What a webrtcbin's libnice agent does about UPnP; fails the test when the agent is not libnice's.
bool upnpOf(GstElement* webrtc) {
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    EXPECT_NE(ice, nullptr);
    if (!ice)
        return true;
    GObject* agent = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    g_object_unref(ice);
    EXPECT_NE(agent, nullptr) << "the ICE agent is not libnice's";
    if (!agent)
        return true;
    gboolean upnp = TRUE;
    g_object_get(agent, "upnp", &upnp, nullptr);
    g_object_unref(agent);
    return upnp;
}

class IceAgent : public ::testing::Test {
protected:
    // The app's own options: ICE on every interface, as a shipped app gathers.
    IceAgent()
        : engine(native::EngineOptions{.testSources = true, .audioSink = QStringLiteral("fakesink")}) {
        WebRTC::resetForTesting();
        // GStreamer starts on a worker thread; its classes are not to be touched before.
        EXPECT_TRUE(belmiq::testing::waitUntil([] { return gst_is_initialized(); }));
        made.emplace();
    }
    ~IceAgent() override { WebRTC::resetForTesting(); }

    void expectNoneAsksForUpnp() {
        const std::vector<GstElement*> bins = made->bins();
        ASSERT_FALSE(bins.empty()) << "no webrtcbin was made";
        for (GstElement* bin : bins)
            EXPECT_FALSE(upnpOf(bin)) << GST_OBJECT_NAME(bin);
    }

    native::GstWebRtcEngine engine;
    std::optional<WebrtcBinsMade> made;
};

// libnice's UPnP multicasts an SSDP search at every gathering and asks routers to open ports.
TEST_F(IceAgent, TheEnginesConnectionsNeverAskRoutersForPorts) {
    const QVariantMap configuration{{"iceServers", QVariantList()}, {"sdpSemantics", "unified-plan"}};
    const PeerConnectionPtr connection =
        rtcweave::testing::runOnEngine(RTCPeerConnectionNative::create(configuration));
    expectNoneAsksForUpnp();
    rtcweave::testing::runOnEngine(connection->dispose());
}

// What the connection's webrtcbin gathers with: its STUN server, as the URI webrtcbin holds.
QString stunServerOf(GstElement* webrtc) {
    gchar* uri = nullptr;
    g_object_get(webrtc, "stun-server", &uri, nullptr);
    const QString text = QString::fromUtf8(uri ? uri : "");
    g_free(uri);
    return text;
}

QVariantMap iceConfiguration(const QVariantList& servers) {
    return {{"iceServers", servers}, {"sdpSemantics", "unified-plan"}};
}

// A configuration given later takes the place of the one the connection was made with: the
// STUN server the next gathering asks is the new one, and one without ICE servers keeps the last.
TEST_F(IceAgent, ALaterConfigurationGivesTheConnectionItsIceServers) {
    const PeerConnectionPtr connection = rtcweave::testing::runOnEngine(RTCPeerConnectionNative::create(
        iceConfiguration({QVariantMap{{"urls", QStringList{"stun:first.example.com:3478"}}}})));
    const std::vector<GstElement*> bins = made->bins();
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(stunServerOf(bins.front()), "stun://first.example.com:3478");

    struct Step {
        const char* what;
        QVariantList servers;
        const char* stun;
    };
    const Step steps[] = {
        {"a new STUN server and a relay",
         {QVariantMap{{"urls", QStringList{"stun:second.example.com:19302"}}},
          QVariantMap{{"urls", QStringList{"turn:relay.example.com:3478?transport=udp"}},
                      {"username", "u"},
                      {"credential", "p"}}},
         "stun://second.example.com:19302"},
        {"no ICE servers", {}, "stun://second.example.com:19302"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        rtcweave::testing::runOnEngine(connection->setConfiguration(iceConfiguration(step.servers)));
        EXPECT_EQ(stunServerOf(bins.front()), step.stun);
    }
    rtcweave::testing::runOnEngine(connection->dispose());
}

TEST_F(IceAgent, TheMediaDoublesConnectionsNeverAskRoutersForPorts) {
    const belmiq::devserver::MediaRoomWebrtc side;
    expectNoneAsksForUpnp();
}

} // namespace
