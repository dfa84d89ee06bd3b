/*
 * Records an area of the X root window as timed images, driven by damage reports instead of a
 * fixed rate. Opening connects and subscribes to damage; recording then sleeps on the connection,
 * grabs the area after a report and keeps the picture if it differs from the previous one. Both
 * steps share one display connection, which the recorder owns and closes.
 */
#include "bench/first_frame/frame_recorder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <cstring>
#include <poll.h>

namespace belmiq::bench {

std::unique_ptr<FrameRecorder> FrameRecorder::open(const QRect& area) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int errorBase = 0;
    std::unique_ptr<FrameRecorder> recorder(new FrameRecorder(display, area));
    // The recorder already owns the display here, so returning early closes it; _damage is still 0
    // and is not destroyed.
    if (!XDamageQueryExtension(display, &recorder->_damageEventBase, &errorBase))
        return nullptr;
    // Drawing into any window shows as damage of the root: the screen's own pixels.
    recorder->_damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
    // Waits until the server has handled the subscription, so drawing after open returns is
    // reported.
    XSync(display, False);
    return recorder;
}

FrameRecorder::FrameRecorder(Display* display, const QRect& area)
    : _display(display)
    , _area(area) {}

FrameRecorder::~FrameRecorder() {
    if (_damage)
        XDamageDestroy(_display, _damage);
    XCloseDisplay(_display);
}

QImage FrameRecorder::grab() {
    XImage* shot = XGetImage(_display, DefaultRootWindow(_display), _area.x(), _area.y(), _area.width(),
                             _area.height(), AllPlanes, ZPixmap);
    if (!shot)
        return {};
    QImage image(_area.size(), QImage::Format_RGB32);
    for (int y = 0; y < _area.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (shot->bits_per_pixel == 32) // a 24-bit screen's pixels as QImage keeps them
            std::memcpy(row, shot->data + qsizetype(y) * shot->bytes_per_line, size_t(_area.width()) * 4);
        else
            for (int x = 0; x < _area.width(); ++x)
                row[x] = QRgb(XGetPixel(shot, x, y));
        // The top byte carries no colour, but differingShare compares whole pixel values, so it
        // must be equal in all pictures: 0x00336699 becomes 0xff336699.
        for (int x = 0; x < _area.width(); ++x)
            row[x] |= 0xff000000u;
    }
    XDestroyImage(shot);
    return image;
}

std::vector<RecordedFrame> FrameRecorder::recordUntil(std::chrono::steady_clock::time_point launch,
                                                      qint64 durationMs) {
    using namespace std::chrono;
    const auto sinceLaunch = [launch] {
        return duration_cast<milliseconds>(steady_clock::now() - launch).count();
    };
    std::vector<RecordedFrame> frames;
    const QImage before = grab();
    // Compares with the last kept picture only, so an area going from A to B and back to A gives
    // two frames.
    const auto keep = [&frames, &before](qint64 ms, QImage image) {
        const QImage& previous = frames.empty() ? before : frames.back().image;
        if (image.isNull() || image == previous)
            return;
        frames.push_back({ms, std::move(image)});
    };
    pollfd connection{ConnectionNumber(_display), POLLIN, 0};
    for (qint64 left = durationMs - sinceLaunch(); left > 0; left = durationMs - sinceLaunch()) {
        // XPending comes first because events Xlib has already read into its queue would not wake
        // poll.
        if (!XPending(_display) && poll(&connection, 1, int(left)) <= 0)
            continue;
        bool damaged = false;
        while (XPending(_display)) {
            XEvent event;
            XNextEvent(_display, &event);
            damaged = damaged || event.type == _damageEventBase + XDamageNotify;
        }
        if (!damaged)
            continue;
        // Taken as soon as the server reports it; drawing that lands meanwhile is reported again.
        const qint64 reported = sinceLaunch();
        // The damage is reported only when it turns non-empty, so it must be emptied to get
        // another event, and before the grab so that later drawing counts as new.
        XDamageSubtract(_display, _damage, 0, 0);
        keep(reported, grab());
    }
    keep(sinceLaunch(), grab());
    return frames;
}

} // namespace belmiq::bench
