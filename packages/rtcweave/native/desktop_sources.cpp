/*
 * Builds the list of screens and windows that can be shared, each with a small PNG, and works out
 * how two such lists differ. A listing opens its own X connection through a local wrapper class,
 * gives every screen the one picture of the root window, then filters the top-level windows and
 * takes a picture of each. The wrapper must be tested for a usable screen before its root is used.
 * The comparison needs no display: it matches entries by id and keeps no state, so the caller
 * holds the earlier list.
 */
#include "rtcweave/native/desktop_sources.h"

#include <QBuffer>
#include <QImage>

#include <unistd.h>
#include <xcb/xcb.h>

#include <memory>

namespace rtcweave::native {

namespace {

// An xcb reply is malloc'ed and belongs to the caller, so it is released with free; a null reply
// is held as an empty pointer, for which free is not called.
template <typename T> using Reply = std::unique_ptr<T, decltype(&free)>;

template <typename T> Reply<T> owned(T* reply) {
    return Reply<T>(reply, &free);
}

// xcb answers each request on its own; a window that went away between two requests is an
// answer without a reply, never a failure of the connection.
class Xcb {
public:
    // xcb_connect returns an object even when it fails, so the error check decides, and the
    // destructor must disconnect in both cases. The iterator starts at screen 0 and is stepped to
    // the display's default screen; if it runs out first, `_screen` stays null.
    Xcb() {
        int screenNumber = 0;
        _connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(_connection))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(_connection));
        for (int i = 0; it.rem && i < screenNumber; ++i)
            xcb_screen_next(&it);
        _screen = it.rem ? it.data : nullptr;
    }
    ~Xcb() { xcb_disconnect(_connection); }
    Xcb(const Xcb&) = delete;
    Xcb& operator=(const Xcb&) = delete;

    explicit operator bool() const { return _screen != nullptr; }
    // Dereferences `_screen`, so call it only once the bool test has passed.
    xcb_window_t root() const { return _screen->root; }

    // The 0 (only_if_exists) has the server create an unknown atom, so XCB_ATOM_NONE comes back
    // only when the request gets no reply. Each call waits for the server, as nothing is cached.
    xcb_atom_t atom(const char* name) const {
        const auto reply = owned(xcb_intern_atom_reply(
            _connection, xcb_intern_atom(_connection, 0, uint16_t(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A property's value and type; no value when the window has none (or is gone).
    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        int format = 0;
        QByteArray bytes;
        // Only format 32 holds 4-byte items; any other format gives an empty list, which callers
        // take as no value. 12 bytes give 3 items, and a trailing partial item is ignored.
        QList<quint32> items() const {
            QList<quint32> values;
            if (format == 32)
                for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
                    values.append(*reinterpret_cast<const quint32*>(bytes.constData() + i));
            return values;
        }
    };
    // The length limit counts 4-byte units, so at most 262144 bytes are read and a longer value is
    // cut there. The bytes are copied because the reply is freed on return.
    std::optional<Property> property(xcb_window_t window, xcb_atom_t name) const {
        const auto reply = owned(xcb_get_property_reply(
            _connection, xcb_get_property(_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
            nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE)
            return std::nullopt;
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return Property{reply->type, reply->format,
                        QByteArray(data, xcb_get_property_value_length(reply.get()))};
    }

    // The programs' windows: the window manager's client list, else the root's mapped children.
    QList<xcb_window_t> topLevelWindows() const {
        // A client list that exists but is empty is returned as it is; the root's children are
        // asked for only when the property is missing or not of format 32.
        if (const auto clients = property(root(), atom("_NET_CLIENT_LIST")); clients && clients->format == 32)
            return clients->items();
        QList<xcb_window_t> windows;
        const auto tree = owned(xcb_query_tree_reply(_connection, xcb_query_tree(_connection, root()), nullptr));
        if (!tree)
            return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            windows.append(children[i]);
        return windows;
    }

    // Override-redirect windows, such as menus and tooltips, bypass the window manager and are
    // left out even when mapped.
    bool viewable(xcb_window_t window) const {
        const auto attributes = owned(xcb_get_window_attributes_reply(
            _connection, xcb_get_window_attributes(_connection, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect;
    }

    // A window that is gone gives an invalid QSize, which counts as empty, so thumbnail() then
    // returns no picture.
    QSize size(xcb_window_t window) const {
        const auto geometry = owned(xcb_get_geometry_reply(_connection, xcb_get_geometry(_connection, window), nullptr));
        return geometry ? QSize(geometry->width, geometry->height) : QSize();
    }

    QString title(xcb_window_t window) const {
        if (const auto name = property(window, atom("_NET_WM_NAME")); name && name->type == atom("UTF8_STRING"))
            return QString::fromUtf8(name->bytes);
        const auto legacy = property(window, XCB_ATOM_WM_NAME);
        if (!legacy)
            return {};
        return legacy->type == XCB_ATOM_STRING ? QString::fromLatin1(legacy->bytes) : QString::fromUtf8(legacy->bytes);
    }

    std::optional<quint32> pid(xcb_window_t window) const {
        const auto pid = property(window, atom("_NET_WM_PID"));
        if (!pid || pid->items().isEmpty())
            return std::nullopt;
        return pid->items().first();
    }

    // A PNG of the window's picture fitted into `box`; empty when the server gives none in a
    // format of 32 bits a pixel.
    QByteArray thumbnail(xcb_window_t window, QSize size, QSize box) const {
        if (size.isEmpty())
            return {};
        // The server refuses this request for a window that is not viewable or reaches outside the
        // screen; the null reply then means no picture.
        const auto image = owned(xcb_get_image_reply(
            _connection,
            xcb_get_image(_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(size.width()),
                          uint16_t(size.height()), ~0u),
            nullptr));
        if (!image || (image->depth != 24 && image->depth != 32))
            return {};
        const int length = xcb_get_image_data_length(image.get());
        // Depth does not tell how pixels are packed, so the length is checked: 100 x 50 must give
        // exactly 20000 bytes, four a pixel without row padding. The loop and the stride below
        // depend on that. The product is taken in 64 bits so that it cannot overflow.
        if (qint64(length) != qint64(size.width()) * size.height() * 4)
            return {};
        // The server leaves the fourth byte of each pixel unset; the picture is opaque.
        auto* pixels = reinterpret_cast<quint32*>(xcb_get_image_data(image.get()));
        for (qint64 i = 0, n = qint64(size.width()) * size.height(); i < n; ++i)
            pixels[i] |= 0xff000000u;
        // This QImage wraps the reply's memory without copying it, so it must not outlive `image`.
        const QImage picture(reinterpret_cast<const uchar*>(pixels), size.width(), size.height(), size.width() * 4,
                             QImage::Format_RGB32);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The shape is kept, so 1920 x 1080 in a 320 x 240 box becomes 320 x 180; a picture
        // smaller than the box is enlarged.
        picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
        return png;
    }

    // A window of a program the user works with: titled, not a tool, menu or dock window.
    bool isProgramWindow(xcb_window_t window) const {
        if (!viewable(window) || title(window).trimmed().isEmpty())
            return false;
        if (property(window, XCB_ATOM_WM_TRANSIENT_FOR))
            return false;
        const auto type = property(window, atom("_NET_WM_WINDOW_TYPE"));
        // A window that states no type counts as a normal one.
        return !type || type->items().contains(atom("_NET_WM_WINDOW_TYPE_NORMAL"));
    }

private:
    xcb_connection_t* _connection = nullptr;
    // Points into the connection's setup data, so it is valid only until the disconnect. Null
    // marks the whole object as unusable.
    xcb_screen_t* _screen = nullptr;
};

} // namespace

QVariantMap DesktopSource::toMap() const {
    QVariantMap map{{QStringLiteral("id"), id},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("type"), window ? QStringLiteral("window") : QStringLiteral("screen")},
                    {QStringLiteral("thumbnailSize"),
                     QVariantMap{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}}}};
    // The key is absent, not empty, when there is no picture.
    if (!thumbnail.isEmpty())
        map.insert(QStringLiteral("thumbnail"), thumbnail);
    return map;
}

QList<DesktopSource> listDesktopSources(const QList<ScreenEntry>& screens, bool windows, QSize thumbnailBox) {
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    std::optional<Xcb> x;
    if (hasDisplay)
        x.emplace();
    const bool connected = x && bool(*x);
    QList<DesktopSource> sources;
    // The screen capture records the whole X screen, so each screen shows that picture.
    const QByteArray screenPicture = connected ? x->thumbnail(x->root(), x->size(x->root()), thumbnailBox) : QByteArray();
    for (qsizetype i = 0; i < screens.size(); ++i)
        sources.append({QStringLiteral("screen:") + QString::number(i),
                        screens[i].name.isEmpty() ? QStringLiteral("Screen %1").arg(i + 1) : screens[i].name, false,
                        screens[i].size, screenPicture});
    if (!windows || !connected)
        return sources;
    const quint32 own = quint32(getpid());
    for (const xcb_window_t window : x->topLevelWindows()) {
        // A window without a process id compares unequal to `own`, so it stays in the list.
        if (!x->isProgramWindow(window) || x->pid(window) == own)
            continue;
        const QSize size = x->size(window);
        sources.append({QStringLiteral("window:") + QString::number(window), x->title(window), true, size,
                        x->thumbnail(window, size, thumbnailBox)});
    }
    return sources;
}

// An id only in `after` is added, and one only in `before` is removed. An id in both can be
// renamed and repainted at once, and so stand in two lists. A change of size alone is not
// reported.
DesktopSourceChanges desktopSourceChanges(const QList<DesktopSource>& before, const QList<DesktopSource>& after) {
    DesktopSourceChanges changes;
    const auto find = [](const QList<DesktopSource>& list, const QString& id) -> const DesktopSource* {
        for (const DesktopSource& source : list)
            if (source.id == id)
                return &source;
        return nullptr;
    };
    for (const DesktopSource& source : before)
        if (!find(after, source.id))
            changes.removed.append(source.id);
    for (const DesktopSource& source : after) {
        const DesktopSource* earlier = find(before, source.id);
        if (!earlier) {
            changes.added.append(source);
            continue;
        }
        if (earlier->name != source.name)
            changes.renamed.append(source);
        // Pictures are compared as PNG bytes. A source whose picture could not be taken this time
        // is not reported as repainted.
        if (earlier->thumbnail != source.thumbnail && !source.thumbnail.isEmpty())
            changes.repainted.append(source);
    }
    return changes;
}

} // namespace rtcweave::native
