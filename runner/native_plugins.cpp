#include "runner/native_plugins.h"

#include "runner/platform/audio_role_patch.h"
#include "runner/window_log.h"

namespace belmiq::runner {

RunnerPlatform RunnerPlatform::system() {
    return {ProcessList::createSystem(), WindowList::createSystem(), KeyboardHook::createSystem(),
            SchedulingPriority::createSystem(), PackageStore::createSystem()};
}

rtcweave::native::EngineOptions NativePlugins::deviceMedia() {
    rtcweave::native::EngineOptions options;
    options.startMediaLibraryAtOnce = false;
    return options;
}

NativePlugins::NativePlugins(RunnerPlatform platform, UpdateAttemptFile attempts, quint32 ownPid,
                             rtcweave::native::EngineOptions media)
    : _links(QString::fromLatin1(kLinkChannel))
    , _pttHook(std::move(platform.keyboard))
    , _capturePriority(std::move(platform.priority))
    , _activity(std::move(platform.processes), std::move(platform.windows), ownPid)
    , _webrtc(std::move(media)) {
    installAudioRolePatch();
    _storeUpdate = std::make_unique<StoreUpdateChannel>(std::move(platform.store), std::move(attempts));
    logLine(QStringLiteral("[engine] native plugins and runner channels registered"));
}

} // namespace belmiq::runner
