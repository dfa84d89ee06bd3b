#pragma once

namespace belmiq {

// Whether see-through pixels of a top-level window show what lies behind it. False on an X11
// display without a compositing manager, where they show black; true everywhere else.
bool displayComposites();

} // namespace belmiq
