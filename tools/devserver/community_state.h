/*
 * Gathers what the community server remembers into one object, which its route groups share, so a
 * change made by one request is met by the next. The channels start from the seeded list; the
 * other areas start as their own types set them up.
 */
#pragma once

#include "tools/devserver/attachment_state.h"
#include "tools/devserver/bot_install_state.h"
#include "tools/devserver/channel_state.h"
#include "tools/devserver/emoji_state.h"
#include "tools/devserver/membership_state.h"
#include "tools/devserver/message_state.h"
#include "tools/devserver/reaction_state.h"
#include "tools/devserver/role_state.h"
#include "tools/devserver/tabletop_state.h"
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
    MembershipState membership;
    BotInstallState botInstalls;
    RoleState roles;
    EmojiState emojis;
    TabletopState tabletop;
    AttachmentState attachments;
};

} // namespace belmiq::devserver
