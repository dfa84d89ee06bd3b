/*
 * Tells whether the display blends windows, asking the X server only on the xcb platform; other
 * platforms, and xcb without a connection, count as compositing.
 */
#include "core/utils/platform/display_compositing.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

namespace belmiq {

namespace {

// The screen number of the display's name (":0.1" names screen 1); 0 when it names none.
int x11ScreenNumber() {
    const char* display = std::getenv("DISPLAY");
    const std::string name = display ? display : "";
    const auto dot = name.rfind('.');
    const auto colon = name.rfind(':');
    // Only a dot after the last colon starts a screen number: ":0.1" gives 1, while "a.b:0" has
    // its dot in the host name and gives 0.
    if (dot == std::string::npos || colon == std::string::npos || dot < colon)
        return 0;
    return std::atoi(name.c_str() + dot + 1);
}

// A compositing manager owns the "_NET_WM_CM_S<screen>" selection while it runs.
bool x11HasCompositingManager(xcb_connection_t* connection) {
    const std::string name = "_NET_WM_CM_S" + std::to_string(x11ScreenNumber());
    // The atom must be resolved first, since the owner request takes its number. Each reply is
    // allocated by xcb and freed by the caller; owner may be null on failure, which free accepts.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return owned;
}

} // namespace

bool displayComposites() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return !x11 || !x11->connection() || x11HasCompositingManager(x11->connection());
}

} // namespace belmiq
