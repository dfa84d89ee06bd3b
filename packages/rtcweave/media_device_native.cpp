/*
 * Starts camera, microphone and screen capture, lists and selects devices, and passes device
 * changes on to listeners. Both capture calls run through one helper that sends the constraints
 * and builds a local stream from the reply; display capture first mixes in the process-wide
 * extras. The other calls send one request each and differ in how much of the reply they use.
 */
#include "rtcweave/media_device_native.h"

#include "rtcweave/map_reader.h"
#include "rtcweave/rtc_weave_event_channel.h"
#include "rtcweave/web_rtc.h"

namespace rtcweave {

// One mutable object for the process: what is written through this reference applies to later
// display captures.
DisplayCaptureExtras& DisplayCaptureExtras::current() {
    static DisplayCaptureExtras extras;
    return extras;
}

MediaDeviceNative& MediaDeviceNative::instance() {
    static MediaDeviceNative devices;
    return devices;
}

MediaDeviceNative::MediaDeviceNative() {
    connect(&RtcWeaveEventChannel::instance(), &RtcWeaveEventChannel::eventReceived, this,
            &MediaDeviceNative::handleEvent);
}

void MediaDeviceNative::handleEvent(const QString& event, const QVariantMap&) {
    if (event != QLatin1String("onDeviceChange"))
        return;
    // The callback may be unset, and calling an empty std::function throws. It runs before the
    // signal's receivers.
    if (onDeviceChange)
        onDeviceChange();
    emit devicesChanged();
}

namespace {

// The parameters are values, so the coroutine still owns `method` after the await, where it names
// the errors.
QCoro::Task<StreamPtr> capture(QString method, QVariantMap constraints, bool bothListsRequired) {
    auto calling = invokeWrapped(method, method, QVariantMap{{QStringLiteral("constraints"), constraints}});
    const QVariant reply = co_await calling;
    if (!reply.isValid() || reply.isNull())
        throw BridgeError((method + QStringLiteral(" return null, something wrong")).toStdString());
    const MapReader r = MapReader::of(reply, method);
    auto stream = std::make_shared<MediaStreamNative>();
    stream->id = r.string(QStringLiteral("streamId"));
    // Must come before setMediaTracks, which copies the tag into every track it builds.
    stream->ownerTag = QStringLiteral("local");
    const QString audio = QStringLiteral("audioTracks");
    const QString video = QStringLiteral("videoTracks");
    // When both are required, a missing list throws. Otherwise it counts as empty, so a reply with
    // audio tracks alone gives a stream without video.
    if (bothListsRequired)
        stream->setMediaTracks(r.list(audio), r.list(video));
    else
        stream->setMediaTracks(r.has(audio) ? r.list(audio) : QVariantList(),
                               r.has(video) ? r.list(video) : QVariantList());
    co_return stream;
}

} // namespace

QVariantMap withDisplayCaptureExtras(QVariantMap constraints, const DisplayCaptureExtras& extras) {
    const QVariant video = constraints.value(QStringLiteral("video"));
    // With `video: true` or no video at all there is no map to extend, so the constraints go back
    // unchanged.
    if (video.typeId() != QMetaType::QVariantMap)
        return constraints;
    QVariantMap map = video.toMap();
    // Overwrites a cursor or content hint the caller has set; other keys, such as a frame rate,
    // stay.
    map.insert(QStringLiteral("cursor"), extras.cursor);
    map.insert(QStringLiteral("contentHint"), extras.contentHint);
    // The target size goes in as a pair: 1280x720 is written, while 1280x0 adds neither key.
    if (extras.targetWidth > 0 && extras.targetHeight > 0) {
        map.insert(QStringLiteral("targetWidth"), extras.targetWidth);
        map.insert(QStringLiteral("targetHeight"), extras.targetHeight);
    }
    // `map` is a copy, so the change has no effect until it is put back.
    constraints.insert(QStringLiteral("video"), map);
    return constraints;
}

QCoro::Task<StreamPtr> MediaDeviceNative::getUserMedia(QVariantMap constraints) {
    // The false lets the reply leave out the track list of a kind that was not captured.
    auto capturing = capture(QStringLiteral("getUserMedia"), std::move(constraints), false);
    StreamPtr stream = co_await capturing;
    co_return stream;
}

QCoro::Task<StreamPtr> MediaDeviceNative::getDisplayMedia(QVariantMap constraints) {
    // The extras are read before the call is awaited, so changing them later does not affect this
    // capture.
    auto capturing = capture(QStringLiteral("getDisplayMedia"),
                             withDisplayCaptureExtras(std::move(constraints), DisplayCaptureExtras::current()), true);
    StreamPtr stream = co_await capturing;
    co_return stream;
}

QCoro::Task<QList<MediaDeviceInfo>> MediaDeviceNative::enumerateDevices() {
    auto calling = invokeWrapped(QStringLiteral("getSources"), QStringLiteral("getSources"), QVariantMap());
    const QVariant reply = co_await calling;
    QList<MediaDeviceInfo> devices;
    // A reply that is not a map, or one without the list, throws; an empty list gives no devices.
    for (const QVariant& item : MapReader::of(reply, QStringLiteral("getSources")).list(QStringLiteral("sources"))) {
        const MapReader d = MapReader::of(item, QStringLiteral("device"));
        // The id and label are required, so one entry without them fails the whole call. Group and
        // kind may be absent.
        devices.append({d.string(QStringLiteral("deviceId")), d.optionalString(QStringLiteral("groupId")),
                        d.optionalString(QStringLiteral("kind")), d.string(QStringLiteral("label"))});
    }
    co_return devices;
}

QCoro::Task<MediaDeviceInfo> MediaDeviceNative::selectAudioOutput(QString deviceId) {
    auto calling = WebRTC::invokeMethod(QStringLiteral("selectAudioOutput"), QVariantMap{{QStringLiteral("deviceId"), deviceId}});
    co_await calling;
    // Built from the requested id, as the reply is not read: the label stays empty and the group
    // unset. A failed call throws before this point.
    co_return MediaDeviceInfo{deviceId, std::nullopt, QStringLiteral("audiooutput"), QString()};
}

// The shared pointer is held by value, which keeps the track alive until the reply is in.
QCoro::Task<> MediaDeviceNative::restartTrack(TrackPtr track, QVariantMap constraints) {
    auto calling = invokeWrapped(QStringLiteral("mediaStreamTrackRestart"), QStringLiteral("mediaStreamTrackRestart"),
                                 QVariantMap{{QStringLiteral("trackId"), track->id},
                                             {QStringLiteral("constraints"), constraints}});
    const QVariant reply = co_await calling;
    // Replaces the old settings instead of merging. A reply without a settings map leaves them
    // empty.
    track->settings = reply.toMap().value(QStringLiteral("settings")).toMap();
}

QCoro::Task<> MediaDeviceNative::restartAudioPlayout() {
    auto calling = WebRTC::invokeMethod(QStringLiteral("restartAudioPlayout"), QVariantMap());
    co_await calling;
}

} // namespace rtcweave
