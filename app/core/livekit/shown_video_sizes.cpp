/*
 * Collects view sizes per track and turns them into requests. show() and askAgain() only record
 * what changed; askChanged(), queued on the event loop, works out the size and calls the callback
 * when it differs from the last one asked.
 */
#include "core/livekit/shown_video_sizes.h"

#include <QMetaObject>

namespace belmiq {

ShownVideoSizes::ShownVideoSizes(Ask ask, QObject* parent)
    : QObject(parent)
    , _ask(std::move(ask)) {}

void ShownVideoSizes::show(const QString& trackSid, const QObject* view, QSize shown) {
    Track& track = _tracks[trackSid];
    if (shown.isEmpty())
        track.views.remove(view);
    else
        track.views.insert(view, shown);
    markChanged(trackSid);
}

void ShownVideoSizes::askAgain() {
    for (auto track = _tracks.begin(); track != _tracks.end(); ++track) {
        track->asked.reset();
        markChanged(track.key());
    }
}

void ShownVideoSizes::markChanged(const QString& trackSid) {
    // A non-empty set means a run is already queued, so only the first change after a run posts a
    // new one.
    if (_changed.isEmpty())
        QMetaObject::invokeMethod(this, &ShownVideoSizes::askChanged, Qt::QueuedConnection);
    _changed.insert(trackSid);
}

void ShownVideoSizes::askChanged() {
    const QSet<QString> changed = std::exchange(_changed, {});
    for (const QString& sid : changed) {
        auto track = _tracks.find(sid);
        if (track == _tracks.end())
            continue;
        QSize largest(0, 0);
        // Width and height grow separately: views at 640×1080 and 1920×360 give 1920×1080.
        for (const QSize& size : std::as_const(track->views))
            largest = largest.expandedTo(size);
        if (track->asked != largest)
            _ask(sid, largest);
        track->asked = largest;
        // A track no view shows has been asked for at 0×0 and needs no more keeping.
        if (track->views.isEmpty())
            _tracks.erase(track);
    }
}

} // namespace belmiq
