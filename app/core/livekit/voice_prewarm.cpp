/*
 * Runs one device listing for the whole process: the first warm() starts it as a shared task, and
 * each call awaits that same result.
 */
#include "core/livekit/voice_prewarm.h"

#include "core/api/shared_result.h"
#include "core/utils/debug_print.h"
#include "rtcweave/media_device_native.h"

namespace belmiq {

namespace {

int prewarmRuns = 0;

QCoro::Task<bool> runVoicePrewarm() {
    ++prewarmRuns;
    // Failures are logged and end here, so the shared result completes normally for everyone
    // waiting on it.
    try {
        co_await rtcweave::MediaDeviceNative::instance().enumerateDevices();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[VoicePrewarm] warm failed (ignored): ") + errorText(error));
    } catch (...) {
        debugPrint(QStringLiteral("[VoicePrewarm] warm failed (ignored): unknown error"));
    }
    co_return true;
}

} // namespace

QCoro::Task<> VoicePrewarm::warm() {
    static auto shared = shareTask(runVoicePrewarm());
    co_await SharedResult<bool>::wait(shared);
}

int VoicePrewarm::runs() {
    return prewarmRuns;
}

} // namespace belmiq
