#pragma once

#include "runner/activity_channel.h"
#include "runner/capture_priority_channel.h"
#include "runner/link_forwarder.h"
#include "runner/ptt_hook_channel.h"
#include "runner/store_update_channel.h"

#include "rtcweave/native/gst_webrtc_engine.h"

namespace belmiq::runner {

// The system services behind the runner's channels.
struct RunnerPlatform {
    std::unique_ptr<ProcessList> processes;
    std::unique_ptr<WindowList> windows;
    std::unique_ptr<KeyboardHook> keyboard;
    std::unique_ptr<SchedulingPriority> priority;
    std::unique_ptr<PackageStore> store;

    static RunnerPlatform system();
};

// The runner's native plugins and channels, registered with the plugin registrar before the
// app starts, in this order: app links, push-to-talk keys, capture priority, activity, the
// audio role patch, store updates, the WebRTC engine. They stay until the runner ends.
class NativePlugins {
public:
    static constexpr char kLinkChannel[] = "belmiq/deep_links";

    // The computer's own devices, GStreamer started on request (see startMediaLibrary).
    static rtcweave::native::EngineOptions deviceMedia();

    NativePlugins(RunnerPlatform platform, UpdateAttemptFile attempts, quint32 ownPid,
                  rtcweave::native::EngineOptions media = deviceMedia());

    LinkForwarder& links() { return _links; }
    rtcweave::native::GstWebRtcEngine& webrtc() { return _webrtc; }
    // The engine's media library is not started with the plugins, so that loading its own
    // plugins does not compete with the first frame; calls to the engine wait for it meanwhile.
    void startMediaLibrary() { _webrtc.startMediaLibrary(); }

private:
    LinkForwarder _links;
    PttHookChannel _pttHook;
    CapturePriorityChannel _capturePriority;
    ActivityChannel _activity;
    std::unique_ptr<StoreUpdateChannel> _storeUpdate;
    rtcweave::native::GstWebRtcEngine _webrtc;
};

} // namespace belmiq::runner
