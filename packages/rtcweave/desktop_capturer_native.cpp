/*
 * Keeps the list of screens and windows that can be captured and tells listeners when it changes.
 * getSources empties the list and fills it from the engine's reply, while events from the shared
 * channel add, remove or alter entries in between. Both paths find an entry by its id and work on
 * the same shared source objects, so a holder of a source sees its new name or thumbnail. Fields
 * are written before the signals go out, so receivers read the new values.
 */
#include "rtcweave/desktop_capturer_native.h"

#include "rtcweave/map_reader.h"
#include "rtcweave/rtc_weave_event_channel.h"
#include "rtcweave/web_rtc.h"

namespace rtcweave {

namespace {

// The names keep the order of the types: window, screen gives {"types": ["window", "screen"]}, and
// no types gives an empty list.
QVariantMap desktopTypesArguments(const QList<DesktopSourceType>& types) {
    QStringList names;
    for (const DesktopSourceType type : types)
        names.append(desktopSourceTypeName(type));
    return {{QStringLiteral("types"), names}};
}

} // namespace

QString desktopSourceTypeName(DesktopSourceType type) {
    return type == DesktopSourceType::window ? QStringLiteral("window") : QStringLiteral("screen");
}

std::shared_ptr<DesktopCapturerSourceNative> DesktopCapturerSourceNative::fromMap(const QVariantMap& map) {
    const MapReader r(map, QStringLiteral("desktop source"));
    auto source = std::make_shared<DesktopCapturerSourceNative>();
    source->id = r.string(QStringLiteral("id"));
    source->name = r.string(QStringLiteral("name"));
    // Any text other than "window" becomes a screen; a missing type throws.
    source->type = r.string(QStringLiteral("type")) == QLatin1String("window") ? DesktopSourceType::window
                                                                              : DesktopSourceType::screen;
    // Called for its check alone: it throws when the size is missing or not a map, and the value
    // is dropped.
    r.childMap(QStringLiteral("thumbnailSize"));
    // A missing or null thumbnail leaves the field empty, but one of another type throws.
    if (r.has(QStringLiteral("thumbnail")))
        source->thumbnail = r.bytes(QStringLiteral("thumbnail"));
    return source;
}

DesktopCapturerNative& DesktopCapturerNative::instance() {
    static DesktopCapturerNative capturer;
    return capturer;
}

DesktopCapturerNative::DesktopCapturerNative() {
    // Runs on the first instance() call, so events sent before that are not heard here.
    connect(&RtcWeaveEventChannel::instance(), &RtcWeaveEventChannel::eventReceived, this,
            &DesktopCapturerNative::handleEvent);
}

// Gives null for an unknown id. The caller gets its own reference, which outlives a removal from
// the list.
DesktopSourcePtr DesktopCapturerNative::find(const QString& id) const {
    for (const DesktopSourcePtr& source : _sources)
        if (source->id == id)
            return source;
    return nullptr;
}

void DesktopCapturerNative::store(const DesktopSourcePtr& source) {
    for (DesktopSourcePtr& known : _sources)
        if (known->id == source->id) {
            // The old object leaves the list, so later events no longer reach whoever still holds
            // it.
            known = source;
            return;
        }
    _sources.append(source);
}

QCoro::Task<QList<DesktopSourcePtr>> DesktopCapturerNative::getSources(QList<DesktopSourceType> types) {
    // Emptied before the call, not after the reply, so sources added by events during the wait
    // stay. If an event adds "a" and the reply lists "a" and "b", store() replaces the first "a"
    // and the result has two entries.
    _sources.clear();
    auto calling = WebRTC::invokeMethod(QStringLiteral("getDesktopSources"), desktopTypesArguments(types));
    const QVariant reply = co_await calling;
    if (!reply.isValid() || reply.isNull())
        throw BridgeError("getDesktopSources return null, something wrong");
    // list() returns by value, so the loop has its own list after the temporary reader is gone. An
    // entry that cannot be read throws and leaves the ones before it stored.
    for (const QVariant& item : MapReader::of(reply, QStringLiteral("getDesktopSources")).list(QStringLiteral("sources")))
        store(DesktopCapturerSourceNative::fromMap(MapReader::of(item, QStringLiteral("desktop source")).map()));
    // A copy: co_return may move from what it is given, and the list stays with the capturer.
    QList<DesktopSourcePtr> sources = _sources;
    co_return sources;
}

// Leaves `_sources` alone and returns the engine's boolean; changes to the list come in through
// handleEvent.
QCoro::Task<bool> DesktopCapturerNative::updateSources(QList<DesktopSourceType> types) {
    auto calling = WebRTC::invokeMethod(QStringLiteral("updateDesktopSources"), desktopTypesArguments(types));
    const QVariant reply = co_await calling;
    if (!reply.isValid() || reply.isNull())
        throw BridgeError("updateSources return null, something wrong");
    co_return MapReader::of(reply, QStringLiteral("updateDesktopSources")).boolean(QStringLiteral("result"));
}

void DesktopCapturerNative::handleEvent(const QString& event, const QVariantMap& map) {
    const MapReader r(map, event);
    if (event == QLatin1String("desktopSourceAdded")) {
        const DesktopSourcePtr source = DesktopCapturerSourceNative::fromMap(map);
        // An id already in the list is ignored: no replacement and no signal.
        if (find(source->id))
            return;
        _sources.append(source);
        emit sourceAdded(source);
    } else if (event == QLatin1String("desktopSourceRemoved")) {
        const DesktopSourcePtr source = find(r.string(QStringLiteral("id")));
        if (!source)
            return;
        // `source` is a reference of its own, so the object is still alive for the signal below.
        _sources.removeOne(source);
        emit sourceRemoved(source);
    } else if (event == QLatin1String("desktopSourceThumbnailChanged")) {
        const DesktopSourcePtr source = find(r.string(QStringLiteral("id")));
        if (!source)
            return;
        // Bytes that are missing or of another type do not end the handler: the thumbnail is
        // cleared and the capturer's signal still goes out, while the source's own signal is sent
        // for real bytes alone.
        std::optional<QByteArray> thumbnail;
        QString failure;
        try {
            thumbnail = r.bytes(QStringLiteral("thumbnail"));
        } catch (const FormatError& error) {
            failure = QString::fromUtf8(error.what());
        }
        source->thumbnail = thumbnail;
        emit sourceThumbnailChanged(source);
        if (thumbnail)
            emit source->thumbnailChanged(*thumbnail);
        else
            bridgeLog(QStringLiteral("desktopSourceThumbnailChanged: ") + failure);
    } else if (event == QLatin1String("desktopSourceNameChanged")) {
        const DesktopSourcePtr source = find(r.string(QStringLiteral("id")));
        if (!source)
            return;
        // A name that is not a text throws here, before the old one is touched or a signal is
        // sent.
        source->name = r.string(QStringLiteral("name"));
        emit sourceNameChanged(source);
        emit source->nameChanged(source->name);
    }
}

} // namespace rtcweave
