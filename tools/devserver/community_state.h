#pragma once

#include "tools/devserver/channel_state.h"
#include "tools/devserver/message_state.h"
#include "tools/devserver/reaction_state.h"
#include "tools/devserver/read_state.h"
#include "tools/devserver/voice_state.h"

namespace belmiq::devserver {

// The community server's state, one struct per area.
struct CommunityState {
    ChannelState channels = ChannelState::seeded();
    MessageState messages;
    ReadState reads;
    ReactionState reactions;
    VoiceState voice;
};

} // namespace belmiq::devserver
