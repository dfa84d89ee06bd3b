#pragma once

namespace belmiq {

// The platform layer that marks the app's taskbar entry as having unread content; on
// Linux the tray icon carries the mark.
class TaskbarOverlay {
public:
    virtual ~TaskbarOverlay() = default;
    virtual void setOverlayShown(bool shown) = 0;
};

// Not owning; nullptr when the desktop offers no place for the mark.
void setTaskbarOverlay(TaskbarOverlay* overlay);

// The home shell calls these with whether anything is unread and when it goes away.
void updateTaskbarBadge(bool show);
void resetTaskbarBadge();

} // namespace belmiq
