#pragma once

namespace belmiq {

// Drag feedback of the server and channel lists. Desktops have no haptic actuator, so
// both are silent here.
class Haptics {
public:
    static void dropped() {}
    static void dragStarted() {}
};

} // namespace belmiq
