#pragma once

#include "features/home/models/home_state.h"

namespace belmiq {

// Whether the selected server's channel list is on screen: a server view on a wide window, or
// on a narrow one while the drawer with the left panel is open. The list then counts and
// sounds that server's messages and keeps its voice presence itself.
inline bool channelListOnScreen(const HomeStateData& data) {
    return !data.showHome && data.selectedServer && (!data.narrowLayout || data.leftDrawerOpen);
}

} // namespace belmiq
