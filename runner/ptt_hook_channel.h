#pragma once

#include "engine/event_channel.h"
#include "runner/channel_registration.h"
#include "runner/platform/keyboard_hook.h"

#include <QString>

#include <map>
#include <optional>

namespace belmiq::runner {

// "belmiq/ptt_hook": system-wide push-to-talk, mute and deafen keys.
//   register {"vk": 0..255, "action": "ptt"|"mute"|"deafen" (default "ptt")} binds the key,
//     replacing its earlier action, and starts the keyboard hook; otherwise the error
//     "invalid_args" and nothing changes
//   unregister stops the hook and forgets every binding
// A bound key's presses and releases go to whoever listens on the same channel name as
// events {"method": "keyEvent"|"muteEvent"|"deafenEvent", "arguments": {"down": bool}}.
class PttHookChannel {
public:
    static constexpr char kName[] = "belmiq/ptt_hook";

    explicit PttHookChannel(std::unique_ptr<KeyboardHook> hook);

    const std::map<int, QString>& bindings() const { return _bindings; }

private:
    void handle(const engine::MethodCall& call, const engine::MethodResult& result);
    void onKey(int virtualKey, bool down) const;

    std::unique_ptr<KeyboardHook> _hook;
    std::map<int, QString> _bindings;
    std::optional<engine::EventSink> _sink;
    ChannelRegistration _registration;
};

} // namespace belmiq::runner
