#pragma once

#include "runner/platform/process_list.h"

#include <QByteArray>

namespace belmiq::runner {

// The X11 desktop's program windows: the window manager's client list, or the root's
// children where no window manager runs. A window names its process with _NET_WM_PID;
// menus, tooltips, transient and tool windows and those kept off the taskbar are left out.
class X11WindowList final : public WindowList {
public:
    // `displayName` empty means $DISPLAY. Without a display the list is empty.
    explicit X11WindowList(QByteArray displayName = {});

    std::vector<ListedWindow> windows() const override;
    std::optional<quint32> processOfWindow(quint64 id) const override;

private:
    QByteArray _displayName;
};

} // namespace belmiq::runner
