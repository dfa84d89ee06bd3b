#include "runner/platform/x11_window_list.h"

#include "runner/platform/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace belmiq::runner {

namespace {

Atom x11Atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// A property's items: bytes for format 8, longs (as Xlib hands them) for format 32.
struct X11Property {
    Atom type = None;
    int format = 0;
    QByteArray bytes;
    std::vector<unsigned long> items;
};

std::optional<X11Property> readX11Property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success ||
        type == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    X11Property result{type, format, {}, {}};
    if (format == 8)
        result.bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    else if (format == 32)
        result.items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    XFree(data);
    return result;
}

std::optional<quint32> x11WindowPid(Display* display, Window window) {
    const auto pid = readX11Property(display, window, x11Atom(display, "_NET_WM_PID"));
    if (!pid || pid->items.empty())
        return std::nullopt;
    return static_cast<quint32>(pid->items.front());
}

QString x11WindowTitle(Display* display, Window window) {
    const Atom utf8 = x11Atom(display, "UTF8_STRING");
    if (const auto name = readX11Property(display, window, x11Atom(display, "_NET_WM_NAME"));
        name && name->type == utf8)
        return QString::fromUtf8(name->bytes);
    const auto legacy = readX11Property(display, window, XA_WM_NAME);
    if (!legacy)
        return {};
    return legacy->type == XA_STRING ? QString::fromLatin1(legacy->bytes) : QString::fromUtf8(legacy->bytes);
}

bool x11HasAny(Display* display, Window window, const char* property, std::initializer_list<const char*> names) {
    const auto values = readX11Property(display, window, x11Atom(display, property));
    if (!values)
        return false;
    for (const char* name : names)
        if (std::find(values->items.begin(), values->items.end(), x11Atom(display, name)) != values->items.end())
            return true;
    return false;
}

// The counterpart of a visible, unowned window that is not a tool window.
bool isProgramWindow(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    if (attributes.map_state != IsViewable || attributes.override_redirect)
        return false;
    Window owner = None;
    if (XGetTransientForHint(display, window, &owner))
        return false;
    const bool typed = readX11Property(display, window, x11Atom(display, "_NET_WM_WINDOW_TYPE")).has_value();
    if (typed && !x11HasAny(display, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_NORMAL"}))
        return false;
    return !x11HasAny(display, window, "_NET_WM_STATE", {"_NET_WM_STATE_SKIP_TASKBAR"});
}

std::vector<Window> x11TopLevelWindows(Display* display) {
    const Window root = DefaultRootWindow(display);
    if (const auto clients = readX11Property(display, root, x11Atom(display, "_NET_CLIENT_LIST"));
        clients && clients->format == 32)
        return {clients->items.begin(), clients->items.end()};
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        windows.assign(children, children + count);
        if (children)
            XFree(children);
    }
    return windows;
}

} // namespace

X11WindowList::X11WindowList(QByteArray displayName)
    : _displayName(std::move(displayName)) {}

std::vector<ListedWindow> X11WindowList::windows() const {
    const X11Connection connection(_displayName);
    if (!connection)
        return {};
    Display* display = connection.display();
    X11ErrorTrap trap(display);
    std::vector<ListedWindow> listed;
    for (const Window window : x11TopLevelWindows(display)) {
        if (!isProgramWindow(display, window))
            continue;
        listed.push_back({window, x11WindowPid(display, window).value_or(0), x11WindowTitle(display, window)});
    }
    return listed;
}

std::optional<quint32> X11WindowList::processOfWindow(quint64 id) const {
    const X11Connection connection(_displayName);
    if (!connection || id > 0xFFFFFFFFu)
        return std::nullopt;
    Display* display = connection.display();
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    const bool exists = XGetWindowAttributes(display, static_cast<Window>(id), &attributes) != 0;
    if (trap.failed() || !exists)
        return std::nullopt;
    return x11WindowPid(display, static_cast<Window>(id));
}

std::unique_ptr<WindowList> WindowList::createSystem() {
    return std::make_unique<X11WindowList>();
}

} // namespace belmiq::runner
