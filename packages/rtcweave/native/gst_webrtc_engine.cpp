/*
 * Turns the app's named method calls into work on GStreamer connections, local tracks, streams and
 * video textures, and sends frames and events back. A call passes through handle and dispatch to
 * the handler its name selects; the handler finds its peer or track by id, then answers through
 * the result or throws, which dispatch turns into an error. Captured and received frames travel
 * the other way, through renderFrame to the texture registry and a per-texture event channel. The
 * maps of peers, tracks, streams and renderers tie these paths together and take no lock here, so
 * handlers and frame callbacks must share one thread; desktop listings, made on a worker, post
 * their results back to it.
 */
#include "rtcweave/native/gst_webrtc_engine.h"

#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/gst_peer.h"
#include "rtcweave/native/desktop_sources.h"
#include "rtcweave/native/device_switch.h"
#include "rtcweave/native/system_sound.h"

#include "engine/plugin_registrar.h"
#include "engine/texture_registry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

namespace rtcweave::native {

namespace {

const QString kMethodChannelName = QStringLiteral("RtcWeave.Method");
const QString kProcessEvents = QStringLiteral("RtcWeave.Event");

// Texture 7 gets the channel "RtcWeave/Texture7". Opening, sending and closing all build the name
// here, so they meet on the same channel.
QString textureChannel(qint64 textureId) {
    return QStringLiteral("RtcWeave/Texture") + QString::number(textureId);
}

// A map counts as a request even when it is empty, which toBool alone would not give: a map has no
// boolean value and converts to false. So {} and true are wanted, while false and an absent key,
// which arrives as an invalid variant, are not.
bool wanted(const QVariant& constraint) {
    return constraint.typeId() == QMetaType::QVariantMap || constraint.toBool();
}

// What a voice join makes first: its connections with what each makes as it negotiates (DTLS,
// ICE, SRTP and SCTP elements, the data channels' app elements), the microphone's sending branch
// and the received voice's playing one. Made once in a process, each loads its plugin and sets
// up its class: the SRTP plugin alone spent 28 ms setting up its library on the first join,
// while both connections waited for it to take their first description. The DTLS element comes
// first: the certificate it makes is what a join needs soonest, and the plugins loaded after it
// stay clear of the device listing the app asks for after its first frame, which loads plugins
// too: loaded beside it, they held the listing on the interface thread about twice as long.
void makeJoinElementsAhead() {
    // A new element carries a floating reference; sinking it makes the reference ours, and the
    // unref then frees the element. It has not left its initial NULL state, so it can be dropped
    // without being stopped. A name that no installed plugin provides comes back null and is
    // passed over here; it does not stop the rest from being made.
    for (const char* name :
         {"dtlsdec",  "webrtcbin",  "nicesrc",      "nicesink",  "dtlssrtpenc",   "dtlssrtpdec",
          "srtpenc",  "srtpdec",    "sctpenc",      "sctpdec",   "appsrc",        "appsink",
          "pulsesrc", "volume",     "level",        "webrtcdsp", "audioconvert",  "audioresample",
          "opusenc",  "rtpopuspay", "rtpopusdepay", "opusdec",   "autoaudiosink", "pulsesink"})
        if (GstElement* made = gst_element_factory_make(name, nullptr))
            gst_object_unref(gst_object_ref_sink(made));
}

} // namespace

// On a first start in a fresh home GStreamer spends seconds building its plugin registry, and
// even a warm start loads plugins for a while: it runs on a worker and no call waits for it.
// The process's DTLS key and certificate are made by the first DTLS element, once per process:
// made by the first connection, they held the first join back by a third to half a second. A
// DTLS element made ahead makes them, and a connection made meanwhile waits for the same ones;
// the rest of what a join makes is made ahead with it.
GstWebRtcEngine::GstWebRtcEngine(EngineOptions options)
    : _options(std::move(options))
    , _mediaLibrary(
          [] {
              // The host process may have set GStreamer up already. With null arguments no command
              // line options are read.
              if (!gst_is_initialized())
                  gst_init(nullptr, nullptr);
          },
          makeJoinElementsAhead) {
    // The worker may run before the table below is filled: neither of the two functions given to
    // the media library touches a member of the engine.
    if (_options.startMediaLibraryAtOnce)
        _mediaLibrary.start();
    // The keys are the names the app calls by, and dispatch also builds its error codes from them,
    // so renaming one changes both. A handler missing from this table cannot be reached, and a
    // call by its name is answered as not implemented.
    _handlers = {
        {QStringLiteral("initialize"), &GstWebRtcEngine::initialize},
        {QStringLiteral("createPeerConnection"), &GstWebRtcEngine::createPeerConnection},
        {QStringLiteral("peerConnectionClose"), &GstWebRtcEngine::peerConnectionClose},
        {QStringLiteral("peerConnectionDispose"), &GstWebRtcEngine::peerConnectionDispose},
        {QStringLiteral("createOffer"), &GstWebRtcEngine::createOffer},
        {QStringLiteral("createAnswer"), &GstWebRtcEngine::createAnswer},
        {QStringLiteral("setLocalDescription"), &GstWebRtcEngine::setLocalDescription},
        {QStringLiteral("setRemoteDescription"), &GstWebRtcEngine::setRemoteDescription},
        {QStringLiteral("getLocalDescription"), &GstWebRtcEngine::getLocalDescription},
        {QStringLiteral("getRemoteDescription"), &GstWebRtcEngine::getRemoteDescription},
        {QStringLiteral("addCandidate"), &GstWebRtcEngine::addCandidate},
        {QStringLiteral("restartIce"), &GstWebRtcEngine::restartIce},
        {QStringLiteral("setConfiguration"), &GstWebRtcEngine::setConfiguration},
        {QStringLiteral("getConnectionState"), &GstWebRtcEngine::getConnectionState},
        {QStringLiteral("getSignalingState"), &GstWebRtcEngine::getSignalingState},
        {QStringLiteral("getStats"), &GstWebRtcEngine::getStats},
        {QStringLiteral("addTrack"), &GstWebRtcEngine::addTrack},
        {QStringLiteral("removeTrack"), &GstWebRtcEngine::removeTrack},
        {QStringLiteral("addTransceiver"), &GstWebRtcEngine::addTransceiver},
        {QStringLiteral("getSenders"), &GstWebRtcEngine::getSenders},
        {QStringLiteral("getReceivers"), &GstWebRtcEngine::getReceivers},
        {QStringLiteral("rtpSenderSetParameters"), &GstWebRtcEngine::rtpSenderSetParameters},
        {QStringLiteral("rtpSenderReplaceTrack"), &GstWebRtcEngine::rtpSenderReplaceTrack},
        {QStringLiteral("setCodecPreferences"), &GstWebRtcEngine::setCodecPreferences},
        {QStringLiteral("getRtpReceiverCapabilities"), &GstWebRtcEngine::getRtpReceiverCapabilities},
        {QStringLiteral("createDataChannel"), &GstWebRtcEngine::createDataChannel},
        {QStringLiteral("dataChannelSend"), &GstWebRtcEngine::dataChannelSend},
        {QStringLiteral("dataChannelGetBufferedAmount"), &GstWebRtcEngine::dataChannelGetBufferedAmount},
        {QStringLiteral("getUserMedia"), &GstWebRtcEngine::getUserMedia},
        {QStringLiteral("getDisplayMedia"), &GstWebRtcEngine::getDisplayMedia},
        {QStringLiteral("getSources"), &GstWebRtcEngine::getSources},
        {QStringLiteral("selectAudioOutput"), &GstWebRtcEngine::selectAudioOutput},
        {QStringLiteral("selectAudioInput"), &GstWebRtcEngine::selectAudioInput},
        {QStringLiteral("mediaStreamTrackRestart"), &GstWebRtcEngine::mediaStreamTrackRestart},
        {QStringLiteral("restartAudioPlayout"), &GstWebRtcEngine::restartAudioPlayout},
        {QStringLiteral("mediaStreamTrackSetEnable"), &GstWebRtcEngine::mediaStreamTrackSetEnable},
        {QStringLiteral("trackDispose"), &GstWebRtcEngine::trackDispose},
        {QStringLiteral("streamDispose"), &GstWebRtcEngine::streamDispose},
        {QStringLiteral("setVolume"), &GstWebRtcEngine::setVolume},
        {QStringLiteral("createVideoRenderer"), &GstWebRtcEngine::createVideoRenderer},
        {QStringLiteral("videoRendererSetSrcObject"), &GstWebRtcEngine::videoRendererSetSrcObject},
        {QStringLiteral("videoRendererDispose"), &GstWebRtcEngine::videoRendererDispose},
        {QStringLiteral("getDesktopSources"), &GstWebRtcEngine::getDesktopSources},
        {QStringLiteral("updateDesktopSources"), &GstWebRtcEngine::updateDesktopSources},
        {QStringLiteral("getDesktopCaptureSize"), &GstWebRtcEngine::getDesktopCaptureSize},
        {QStringLiteral("getDesktopCaptureCapabilities"), &GstWebRtcEngine::getDesktopCaptureCapabilities},
        {QStringLiteral("audioProcessing/setEnabled"), &GstWebRtcEngine::setAudioProcessing},
    };
    // Process-wide events, such as changes among the desktop sources, go out here. It is opened
    // before calls are accepted, so a handler finds it ready.
    _events.open(kProcessEvents);
    // The timer is only prepared here; createVideoRenderer starts it and the disposal of the last
    // renderer stops it.
    _renderStatsTimer.setInterval(_options.renderStatsIntervalMs);
    connect(&_renderStatsTimer, &QTimer::timeout, this, &GstWebRtcEngine::reportRenderStats);
    // Registered last, since calls may come in from here on and they need the handler table, the
    // event channel and the timer. The closure holds a bare pointer to the engine, which is why
    // the destructor takes the channel away before anything else.
    belmiq::engine::PluginRegistrar::instance().setMethodHandler(
        kMethodChannelName, [this](const belmiq::engine::MethodCall& call, belmiq::engine::MethodResult result) {
            handle(call, std::move(result));
        });
}

// The order matters: first no further call can arrive, then the textures go, then the renderers
// with their previews, then the connections. Previews and peers hold references back to the
// engine, so they are cleared in the body, while the other members they may reach are still alive,
// and not left to the order in which members are destroyed.
GstWebRtcEngine::~GstWebRtcEngine() {
    belmiq::engine::PluginRegistrar::instance().removeChannel(kMethodChannelName);
    for (const auto& [textureId, renderer] : _renderers)
        belmiq::engine::TextureRegistry::instance().unregisterTexture(textureId);
    _renderers.clear();
    _peers.clear();
}

// The call and its result are captured by value because the closure may run after this function
// has returned, once the media library is up.
void GstWebRtcEngine::handle(const belmiq::engine::MethodCall& call, belmiq::engine::MethodResult result) {
    _mediaLibrary.run([this, call, result] { dispatch(call, result); });
}

// An unknown name yields a null member pointer from value(), which is the test for a method that
// does not exist. Arguments that are not a map become an empty one, so handlers see missing keys
// as empty strings, zeros or false and must check what they cannot do without.
void GstWebRtcEngine::dispatch(const belmiq::engine::MethodCall& call, const belmiq::engine::MethodResult& result) {
    const Handler handler = _handlers.value(call.method);
    if (!handler) {
        result.notImplemented();
        return;
    }
    // Handlers report failure by throwing: "track not found" thrown in addTrack reaches the app
    // under the code "addTrackFailed". A handler must therefore throw before it answers, or one
    // call would get two answers. Work that a handler hands on to run later is outside this try
    // and has to deal with its own failures.
    try {
        (this->*handler)(call.arguments.toMap(), result);
    } catch (const std::exception& error) {
        result.error(call.method + QStringLiteral("Failed"), QString::fromUtf8(error.what()));
    }
}

// Throws for an unknown id and does not return null, so handlers use the result unchecked. The
// peer belongs to _peers and lives until peerConnectionDispose or the engine's end; do not keep
// the pointer beyond the call.
GstPeer* GstWebRtcEngine::peer(const QVariantMap& arguments) const {
    const auto it = _peers.find(arguments.value(QStringLiteral("peerConnectionId")).toString());
    if (it == _peers.end())
        throw std::runtime_error("peerConnection not found");
    return it->second.get();
}

// Null means that no local track has this id, and each caller decides whether that is an error.
// The pointer leads into _tracks, so use it before anything is inserted or removed there.
const LocalTrack* GstWebRtcEngine::localTrack(const QString& trackId) const {
    const auto it = _tracks.constFind(trackId);
    return it == _tracks.constEnd() ? nullptr : &*it;
}

// One counter serves connections, streams, tracks and textures, so no number is given out twice
// even across kinds. With the counter at 5, a stream and its audio track become "stream5" and
// "audio6".
QString GstWebRtcEngine::newId(const char* prefix) {
    return QString::fromLatin1(prefix) + QString::number(_nextId++);
}

// Repeated initialisations are harmless: the engine is ready once its media library has started.
void GstWebRtcEngine::initialize(const QVariantMap&, belmiq::engine::MethodResult result) {
    result.success();
}

// The id is the key in _peers and is also what a renderer's ownerTag must hold to show this
// connection's video. If the peer's constructor throws, nothing is stored and the caller gets the
// error.
void GstWebRtcEngine::createPeerConnection(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const QString id = newId("pc");
    _peers.emplace(id, std::make_unique<GstPeer>(id, *this, arguments.value(QStringLiteral("configuration")).toMap()));
    result.success(QVariantMap{{QStringLiteral("peerConnectionId"), id}});
}

// A closed connection stays in _peers, so its state and descriptions can still be asked for until
// it is disposed.
void GstWebRtcEngine::peerConnectionClose(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    peer(arguments)->close();
    result.success();
}

// Erasing destroys the peer, as the map owns it. An unknown id is no error, so disposing twice
// succeeds. Renderers tagged with this id stay, but videoFrame no longer finds their owner and
// skips them.
void GstWebRtcEngine::peerConnectionDispose(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    _peers.erase(arguments.value(QStringLiteral("peerConnectionId")).toString());
    result.success();
}

// The result goes along to the peer, which has to answer it; answering here as well would reply
// twice. The same holds for createAnswer, both description setters, addCandidate and getStats.
void GstWebRtcEngine::createOffer(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    peer(arguments)->createOffer(result);
}

void GstWebRtcEngine::createAnswer(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    peer(arguments)->createAnswer(result);
}

// The leading flag tells the peer which side is meant: true for the local description, false for
// the remote one. The two getters use it the same way.
void GstWebRtcEngine::setLocalDescription(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    peer(arguments)->setDescription(true, arguments.value(QStringLiteral("description")).toMap(), result);
}

void GstWebRtcEngine::setRemoteDescription(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    peer(arguments)->setDescription(false, arguments.value(QStringLiteral("description")).toMap(), result);
}

void GstWebRtcEngine::getLocalDescription(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    result.success(peer(arguments)->description(true));
}

void GstWebRtcEngine::getRemoteDescription(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    result.success(peer(arguments)->description(false));
}

void GstWebRtcEngine::addCandidate(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    peer(arguments)->addCandidate(arguments.value(QStringLiteral("candidate")).toMap(), result);
}

// webrtcbin cannot restart ICE: a broken connection is rebuilt by the room client instead.
void GstWebRtcEngine::restartIce(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    // Called only for its check: an unknown connection throws "peerConnection not found". Both
    // failures carry the code "restartIceFailed", so only the message tells them apart.
    peer(arguments);
    result.error(QStringLiteral("restartIceFailed"), QStringLiteral("ICE restart is not supported; reconnect instead"));
}

void GstWebRtcEngine::setConfiguration(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    peer(arguments)->setConfiguration(arguments.value(QStringLiteral("configuration")).toMap());
    result.success();
}

// The text passed to state is webrtcbin's own property name, with its hyphen, and not the name
// used on the app's side; getSignalingState does the same.
void GstWebRtcEngine::getConnectionState(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    result.success(peer(arguments)->state("connection-state"));
}

void GstWebRtcEngine::getSignalingState(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    result.success(peer(arguments)->state("signaling-state"));
}

// Without a trackId the peer is handed an empty string, not an error.
void GstWebRtcEngine::getStats(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    peer(arguments)->getStats(arguments.value(QStringLiteral("trackId")).toString(), result);
}

// The track must be one that captureStream made and trackDispose has not removed. It is looked up
// before the connection, so when both ids are unknown the error names the track.
void GstWebRtcEngine::addTrack(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const LocalTrack* track = localTrack(arguments.value(QStringLiteral("trackId")).toString());
    if (!track)
        throw std::runtime_error("track not found");
    result.success(peer(arguments)->addTrack(*track, arguments.value(QStringLiteral("streamIds")).toStringList()));
}

// The peer's verdict is returned as a value: a false here is a successful call whose "result" is
// false, unlike rtpSenderReplaceTrack, where it becomes an error.
void GstWebRtcEngine::removeTrack(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const bool removed = peer(arguments)->removeTrack(arguments.value(QStringLiteral("senderId")).toString());
    result.success(QVariantMap{{QStringLiteral("result"), removed}});
}

// A missing or unknown track is allowed here, unlike in addTrack: the peer then gets null and has
// the media type to go by.
void GstWebRtcEngine::addTransceiver(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const LocalTrack* track = localTrack(arguments.value(QStringLiteral("trackId")).toString());
    result.success(peer(arguments)->addTransceiver(track, arguments.value(QStringLiteral("mediaType")).toString(),
                                                   arguments.value(QStringLiteral("transceiverInit")).toMap()));
}

void GstWebRtcEngine::getSenders(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    result.success(QVariantMap{{QStringLiteral("senders"), peer(arguments)->senders()}});
}

void GstWebRtcEngine::getReceivers(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    result.success(QVariantMap{{QStringLiteral("receivers"), peer(arguments)->receivers()}});
}

void GstWebRtcEngine::rtpSenderSetParameters(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const bool applied = peer(arguments)->setSenderParameters(arguments.value(QStringLiteral("rtpSenderId")).toString(),
                                                              arguments.value(QStringLiteral("parameters")).toMap());
    result.success(QVariantMap{{QStringLiteral("result"), applied}});
}

// Both ids have to be known. An absent trackId ends in "track not found" and does not reach the
// peer.
void GstWebRtcEngine::rtpSenderReplaceTrack(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const LocalTrack* track = localTrack(arguments.value(QStringLiteral("trackId")).toString());
    if (!track)
        throw std::runtime_error("track not found");
    if (!peer(arguments)->replaceTrack(arguments.value(QStringLiteral("rtpSenderId")).toString(), *track))
        throw std::runtime_error("sender not found");
    result.success();
}

// Sound has one codec here (Opus), so only a video sender's codecs are ordered.
void GstWebRtcEngine::setCodecPreferences(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    // The list keeps the caller's order, which carries the preference. Only the MIME type of each
    // entry is used; clock rates and format parameters are dropped.
    QStringList mimeTypes;
    for (const QVariant& codec : arguments.value(QStringLiteral("codecs")).toList())
        mimeTypes << codec.toMap().value(QStringLiteral("mimeType")).toString();
    peer(arguments)->setCodecPreferences(arguments.value(QStringLiteral("transceiverId")).toString(),
                                         mimeTypes);
    result.success();
}

// The answer is fixed and asks nothing of the installed plugins. Any kind other than "audio", a
// missing one included, gets the video codec. The clock rates are the ones these formats use in
// RTP, where Opus is announced as 48000 Hz with two channels whatever the microphone delivers.
void GstWebRtcEngine::getRtpReceiverCapabilities(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const bool audio = arguments.value(QStringLiteral("kind")) == QStringLiteral("audio");
    const QVariantMap codec = audio ? QVariantMap{{QStringLiteral("mimeType"), QStringLiteral("audio/opus")},
                                                  {QStringLiteral("clockRate"), 48000},
                                                  {QStringLiteral("channels"), 2}}
                                    : QVariantMap{{QStringLiteral("mimeType"), QStringLiteral("video/VP8")},
                                                  {QStringLiteral("clockRate"), 90000}};
    result.success(QVariantMap{{QStringLiteral("codecs"), QVariantList{codec}},
                               {QStringLiteral("headerExtensions"), QVariantList()},
                               {QStringLiteral("fecMechanisms"), QVariantList()}});
}

void GstWebRtcEngine::createDataChannel(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    result.success(peer(arguments)->createDataChannel(arguments.value(QStringLiteral("label")).toString(),
                                                      arguments.value(QStringLiteral("dataChannelDict")).toMap()));
}

// The data travels on as a variant, with the type beside it to tell the peer how to read it. A
// false from the peer is reported as an unknown channel.
void GstWebRtcEngine::dataChannelSend(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    if (!peer(arguments)->sendData(arguments.value(QStringLiteral("dataChannelId")).toString(),
                                   arguments.value(QStringLiteral("type")).toString(),
                                   arguments.value(QStringLiteral("data"))))
        throw std::runtime_error("dataChannel not found");
    result.success();
}

void GstWebRtcEngine::dataChannelGetBufferedAmount(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    // An unknown channel gives an empty value, which is different from an amount of 0: a channel
    // with nothing waiting is answered with 0, not with an error.
    const auto amount = peer(arguments)->bufferedAmount(arguments.value(QStringLiteral("dataChannelId")).toString());
    if (!amount)
        throw std::runtime_error("dataChannel not found");
    result.success(QVariantMap{{QStringLiteral("bufferedAmount"), *amount}});
}

// Makes the records of a stream and its tracks, the common part of getUserMedia and
// getDisplayMedia. Each track is checked and filled before it goes into _tracks, since
// localTrackMap and later users read the finished record. With the counter at 8, a camera and
// microphone request gives stream8, audio9 and video10. A request for neither still succeeds, with
// an empty stream.
QVariantMap GstWebRtcEngine::captureStream(const QVariantMap& constraints, bool display) {
    using Source = LocalTrack::Source;
    const QString streamId = newId("stream");
    QVariantList audio, video;
    QStringList ids;
    const QVariant audioConstraint = constraints.value(QStringLiteral("audio"));
    const QVariant videoConstraint = constraints.value(QStringLiteral("video"));
    // A display's sound is what the computer plays, where the sound server records it; a share
    // that asks for sound without one fails, and the caller shares without sound.
    if (display && wanted(audioConstraint)) {
        LocalTrack track;
        track.id = newId("audio");
        track.kind = QStringLiteral("audio");
        // The test tone needs no sound server, so the search for a monitor source is left out and
        // the request works on a machine without one.
        track.source = _options.testSources ? Source::testTone : Source::systemSound;
        if (track.source == Source::systemSound) {
            track.deviceId = systemSoundMonitor();
            if (track.deviceId.isEmpty())
                throw std::runtime_error("the computer's sound cannot be captured: the sound server offers no monitor source");
        }
        track.label = QStringLiteral("System sound");
        _tracks.insert(track.id, track);
        audio.append(localTrackMap(track));
        ids.append(track.id);
    }
    if (!display && wanted(audioConstraint)) {
        LocalTrack track;
        track.id = newId("audio");
        track.kind = QStringLiteral("audio");
        track.source = _options.testSources ? Source::testTone : Source::microphone;
        // A device that is not named, or is named "default", is replaced by the value _audioInput
        // has at this moment. If that is empty too, the track keeps an empty device id.
        track.deviceId = requestedDevice(audioConstraint);
        if (track.deviceId.isEmpty() || track.deviceId == QLatin1String("default"))
            track.deviceId = _audioInput;
        track.label = track.source == Source::testTone ? QStringLiteral("Test tone") : QStringLiteral("Microphone");
        // Worked out from the track itself, so the source and device must be settled first.
        track.settings = audioCaptureSettings(track, audioConstraint);
        _tracks.insert(track.id, track);
        audio.append(localTrackMap(track));
        ids.append(track.id);
    }
    // A display request gets a video track even when "video" is absent or false; a user request
    // gets one only if it asks.
    if (display || wanted(videoConstraint)) {
        LocalTrack track;
        track.id = newId("video");
        track.kind = QStringLiteral("video");
        // For a plain true this map is empty and the defaults below apply: pointer drawn, no
        // target size, no facing.
        const QVariantMap options = videoConstraint.toMap();
        track.deviceId = requestedDevice(videoConstraint);
        // Test sources are chosen before the display and camera checks, so they need neither an X
        // server nor a camera.
        if (_options.testSources) {
            track.source = Source::testPattern;
        } else if (display) {
            track.source = Source::screen;
            if (qEnvironmentVariableIsEmpty("DISPLAY"))
                throw std::runtime_error("no X11 display to capture");
        } else {
            // A device named by the caller wins over its facing mode. Only without one is a camera
            // looked up by facing, and if that finds none the request fails before a track is
            // stored.
            track.source = Source::camera;
            if (track.deviceId.isEmpty())
                track.deviceId = cameraFacing(options.value(QStringLiteral("facingMode")).toString());
            if (track.deviceId.isEmpty())
                throw std::runtime_error("no camera found");
        }
        track.cursor = options.value(QStringLiteral("cursor"), true).toBool();
        // Absent or unreadable sizes become 0, meaning none was asked for. The settings report a
        // size only when both sides are positive: 1280 by 720 is reported, 1280 by 0 is not,
        // though the track keeps both numbers.
        track.targetWidth = options.value(QStringLiteral("targetWidth")).toInt();
        track.targetHeight = options.value(QStringLiteral("targetHeight")).toInt();
        track.label = display ? QStringLiteral("Screen") : QStringLiteral("Camera");
        // This replaces the whole settings map, so it has to come before the device and facing
        // entries are added below.
        if (track.targetWidth > 0 && track.targetHeight > 0)
            track.settings = {{QStringLiteral("width"), track.targetWidth}, {QStringLiteral("height"), track.targetHeight}};
        if (!display) {
            // As asked: empty for a camera chosen by its facing.
            track.settings.insert(QStringLiteral("deviceId"), requestedDevice(videoConstraint));
            if (options.contains(QStringLiteral("facingMode")))
                track.settings.insert(QStringLiteral("facingMode"), options.value(QStringLiteral("facingMode")));
        }
        _tracks.insert(track.id, track);
        video.append(localTrackMap(track));
        ids.append(track.id);
    }
    // Stored last, so a throw above leaves no stream behind. The order of the ids counts:
    // showLocalStream takes the first video track it meets.
    _streams.insert(streamId, ids);
    return {{QStringLiteral("streamId"), streamId}, {QStringLiteral("audioTracks"), audio}, {QStringLiteral("videoTracks"), video}};
}

void GstWebRtcEngine::getUserMedia(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    result.success(captureStream(arguments.value(QStringLiteral("constraints")).toMap(), false));
}

void GstWebRtcEngine::getDisplayMedia(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    result.success(captureStream(arguments.value(QStringLiteral("constraints")).toMap(), true));
}

// The state is kept in three places. The record in _tracks is what a preview or sender made later
// starts from, running previews are switched directly, and every connection is told because one
// track can be in use on several. An id that nobody knows is not an error.
void GstWebRtcEngine::mediaStreamTrackSetEnable(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const QString trackId = arguments.value(QStringLiteral("trackId")).toString();
    const bool enabled = arguments.value(QStringLiteral("enabled")).toBool();
    if (auto it = _tracks.find(trackId); it != _tracks.end())
        it->enabled = enabled;
    for (auto& [textureId, renderer] : _renderers)
        if (renderer.preview && renderer.preview->trackId() == trackId)
            renderer.preview->setEnabled(enabled);
    for (auto& [id, p] : _peers)
        p->setTrackEnabled(trackId, enabled);
    result.success();
}

// Streams that list the track are left as they are; showLocalStream passes over ids that no longer
// have a record. The count in _captures goes after the previews, because a preview still
// delivering frames would create it again through captureFrame.
void GstWebRtcEngine::trackDispose(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const QString trackId = arguments.value(QStringLiteral("trackId")).toString();
    // A disposed track's capture ends, also where it was only previewed.
    for (auto& [textureId, renderer] : _renderers)
        if (renderer.preview && renderer.preview->trackId() == trackId)
            renderer.preview.reset();
    _tracks.remove(trackId);
    _captures.remove(trackId);
    result.success();
}

// Only the list of ids goes. The tracks live until trackDispose, and a renderer already showing
// the stream keeps its preview.
void GstWebRtcEngine::streamDispose(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    _streams.remove(arguments.value(QStringLiteral("streamId")).toString());
    result.success();
}

void GstWebRtcEngine::setVolume(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const QString trackId = arguments.value(QStringLiteral("trackId")).toString();
    // Limited to 0 to 10, where 1 leaves the sound unchanged: 12 becomes 10 and -1 becomes 0. A
    // missing volume reads as 0, which is silence.
    const double volume = std::clamp(arguments.value(QStringLiteral("volume")).toDouble(), 0.0, 10.0);
    bool found = false;
    if (auto it = _tracks.find(trackId); it != _tracks.end()) {
        it->volume = volume;
        found = true;
    }
    // The call stands before "|| found" on purpose: the other way round, || would skip it once the
    // track was found, and the remaining connections would keep their old volume. A track that
    // only a connection knows counts as found as well.
    for (auto& [id, p] : _peers)
        found = p->setTrackVolume(trackId, volume) || found;
    if (!found)
        throw std::runtime_error("track not found");
    result.success();
}

// The renderer, its texture and its event channel all exist before the id is given out, so the app
// can attach to them as soon as it has the answer. Nothing is shown until
// videoRendererSetSrcObject names a stream.
void GstWebRtcEngine::createVideoRenderer(const QVariantMap&, belmiq::engine::MethodResult result) {
    const qint64 textureId = _nextId++;
    _renderers.emplace(textureId, Renderer{});
    // Ticks only while something is drawn: an idle engine wakes nobody.
    if (!_renderStatsTimer.isActive())
        _renderStatsTimer.start();
    belmiq::engine::TextureRegistry::instance().registerTexture(textureId);
    _events.open(textureChannel(textureId));
    result.success(QVariantMap{{QStringLiteral("textureId"), textureId}});
}

void GstWebRtcEngine::videoRendererSetSrcObject(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const qint64 textureId = arguments.value(QStringLiteral("textureId")).toLongLong();
    const auto it = _renderers.find(textureId);
    if (it == _renderers.end())
        throw std::runtime_error("renderer not found");
    Renderer& renderer = it->second;
    // Resetting everything ends the old preview and also forgets the size and the first-frame
    // mark, so the new source reports its size, rotation and first frame afresh. It comes before
    // the texture is cleared, so the old preview cannot draw over the cleared texture.
    renderer = {};
    renderer.streamId = arguments.value(QStringLiteral("streamId")).toString();
    renderer.ownerTag = arguments.value(QStringLiteral("ownerTag")).toString();
    belmiq::engine::TextureRegistry::instance().clear(textureId);
    // Only local streams are looked up now. For a connection's stream the ids are just stored, and
    // videoFrame matches them when frames arrive, so the stream may be set before it exists. An
    // empty stream id leaves the texture blank.
    if (renderer.ownerTag == QLatin1String("local") && !renderer.streamId.isEmpty())
        showLocalStream(textureId, renderer);
    result.success();
}

// A local stream is drawn from its first video track's own capture.
void GstWebRtcEngine::showLocalStream(qint64 textureId, Renderer& renderer) {
    const auto stream = _streams.constFind(renderer.streamId);
    if (stream == _streams.constEnd())
        throw std::runtime_error("stream not found");
    // Sound tracks and ids whose track has been disposed are passed over. If no video track
    // remains, the renderer simply stays blank and the call succeeds.
    for (const QString& trackId : *stream) {
        const LocalTrack* track = localTrack(trackId);
        if (!track || track->kind != QLatin1String("video"))
            continue;
        renderer.trackId = trackId;
        // The frame callback keeps the texture id and looks the renderer up for each frame, not a
        // reference to it, so a frame that comes after the renderer was disposed is dropped. The
        // second callback feeds the counts that getDesktopCaptureSize reports.
        renderer.preview = std::make_unique<LocalPreview>(
            *track, this,
            [this, textureId, trackId](const QImage& frame, double convertMs) {
                const auto it = _renderers.find(textureId);
                if (it != _renderers.end())
                    renderFrame(textureId, it->second, trackId, frame, convertMs);
            },
            [this, trackId](int width, int height) { captureFrame(trackId, width, height); });
        return;
    }
}

// The renderer goes first, and its preview with it, so no frame is published to a texture already
// unregistered. An unknown id passes through without an error.
void GstWebRtcEngine::videoRendererDispose(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const qint64 textureId = arguments.value(QStringLiteral("textureId")).toLongLong();
    _renderers.erase(textureId);
    if (_renderers.empty())
        _renderStatsTimer.stop();
    belmiq::engine::TextureRegistry::instance().unregisterTexture(textureId);
    _events.close(textureChannel(textureId));
    result.success();
}

// Takes a frame of a connection's track to each renderer that shows it, so one track can fill
// several textures. A renderer with its own preview is fed by that preview alone. For the others
// the ownerTag must name a connection that still exists, and that connection must place the track
// in the renderer's stream.
void GstWebRtcEngine::videoFrame(const QString& trackId, const QImage& frame, double convertMs) {
    for (auto& [textureId, renderer] : _renderers) {
        if (renderer.preview)
            continue;
        const auto owner = _peers.find(renderer.ownerTag);
        if (owner == _peers.end() || owner->second->remoteStreamOf(trackId) != renderer.streamId)
            continue;
        // A stream shows one video track: the first that delivers a frame.
        if (!renderer.trackId.isEmpty() && renderer.trackId != trackId)
            continue;
        renderFrame(textureId, renderer, trackId, frame, convertMs);
    }
}

// Both frame paths end here. The picture is published before any event is sent, so a listener told
// of a new size or a first frame finds the texture already filled. A first frame of 640 by 480
// sends size, rotation and first-frame events in that order; a later one of 1280 by 720 sends only
// the size.
void GstWebRtcEngine::renderFrame(qint64 textureId, Renderer& renderer, const QString& trackId, const QImage& frame,
                                  double convertMs) {
    renderer.trackId = trackId;
    belmiq::engine::TextureRegistry::instance().publish(textureId, frame, convertMs);
    const QString channel = textureChannel(textureId);
    if (frame.size() != renderer.size) {
        // Read before the new size is stored, because an invalid size is the only sign that none
        // has been told yet.
        const bool firstSize = !renderer.size.isValid();
        renderer.size = frame.size();
        _events.send(channel, {{QStringLiteral("event"), QStringLiteral("didTextureChangeVideoSize")},
                               {QStringLiteral("width"), frame.width()},
                               {QStringLiteral("height"), frame.height()}});
        // Frames arrive upright: the rotation is told once, with the first size.
        if (firstSize)
            _events.send(channel, {{QStringLiteral("event"), QStringLiteral("didTextureChangeRotation")},
                                   {QStringLiteral("rotation"), 0}});
    }
    if (!renderer.firstFrameRendered) {
        renderer.firstFrameRendered = true;
        _events.send(channel, {{QStringLiteral("event"), QStringLiteral("didFirstFrameRendered")}});
    }
}

// One report per texture and period, for textures that were fed or drawn in it.
void GstWebRtcEngine::reportRenderStats() {
    for (auto& [textureId, renderer] : _renderers) {
        // No track means that no frame has come and no preview was set up since the source was
        // last changed, so there is nothing to name in a report.
        if (renderer.trackId.isEmpty())
            continue;
        const belmiq::engine::TextureCounters c = belmiq::engine::TextureRegistry::instance().takeCounters(textureId);
        // Either counter is enough for a report. A texture drawn 60 times without a new frame has
        // 0 in and 60 pulls and is still reported, which is how a stalled source shows up.
        if (c.in == 0 && c.pulls == 0)
            continue;
        _events.send(textureChannel(textureId), {{QStringLiteral("event"), QStringLiteral("renderStats")},
                                                 {QStringLiteral("trackId"), renderer.trackId},
                                                 {QStringLiteral("in"), c.in},
                                                 {QStringLiteral("shown"), c.shown},
                                                 {QStringLiteral("skipped"), c.skipped},
                                                 {QStringLiteral("repeated"), c.repeated},
                                                 {QStringLiteral("pulls"), c.pulls},
                                                 {QStringLiteral("pullGapMs"), c.pullGapMs},
                                                 {QStringLiteral("pullSpreadMs"), c.pullSpreadMs},
                                                 {QStringLiteral("convertMs"), c.convertMs}});
    }
}

// The entry appears with the first frame, its count at zero. The test reads the count before
// raising it, so only that frame sets the size: after 1280 by 720 and then 640 by 360, the count
// is 2 and the size still 1280 by 720.
void GstWebRtcEngine::captureFrame(const QString& trackId, int width, int height) {
    CaptureCount& count = _captures[trackId];
    if (count.frames++ == 0) {
        count.firstWidth = width;
        count.firstHeight = height;
    }
}

// The X server's pictures take a while for large windows: the listing runs on a worker with
// its own connection and comes back to the Qt thread. `stale` says an earlier-started listing
// was applied after this one began.
void GstWebRtcEngine::listDesktopSources(const DesktopSourceTypes& types,
                                         std::function<void(QList<DesktopSource>, bool stale)> done) {
    // Screens are read here because Qt's screen objects belong to the interface thread; the worker
    // gets plain copies of names and sizes.
    QList<ScreenEntry> screens;
    if (types.screens)
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append({screen->name(), screen->size()});
    // Numbers follow the order in which listings start, which need not be the order in which they
    // finish.
    const quint64 number = ++_desktopListings;
    // The engine may be destroyed while the worker is busy. The guarded pointer then turns null
    // and the check after the return drops the result, so `done`, whose callers capture the
    // engine, is not run on a dead object.
    QPointer<GstWebRtcEngine> self(this);
    (void)QtConcurrent::run([screens, windows = types.windows, number, self, done = std::move(done)] {
        QList<DesktopSource> found = rtcweave::native::listDesktopSources(screens, windows, QSize(320, 180));
        // The closure is mutable so that the list can be moved out of it; in a constant one the
        // move would quietly become a copy.
        postToQt(self.data(), [self, number, found = std::move(found), done]() mutable {
            if (!self)
                return;
            // True when a listing started later has been applied already. If listings 1 and 2
            // start and 2 returns first, the mark becomes 2; then 1 arrives, is below it and
            // counts as stale, and the maximum keeps the mark at 2.
            const bool stale = number < self->_appliedDesktopListing;
            self->_appliedDesktopListing = std::max(self->_appliedDesktopListing, number);
            done(std::move(found), stale);
        });
    });
}

void GstWebRtcEngine::getDesktopSources(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    listDesktopSources(DesktopSourceTypes::of(arguments.value(QStringLiteral("types")).toStringList()),
                       [this, result](QList<DesktopSource> found, bool stale) {
                           // Built before the list is moved away below.
                           QVariantList sources;
                           for (const DesktopSource& source : found)
                               sources.append(source.toMap());
                           // A stale listing still answers its own caller, who is waiting for a
                           // reply, but it does not replace the newer list that
                           // updateDesktopSources compares against.
                           if (!stale)
                               _desktopSources = std::move(found);
                           result.success(QVariantMap{{QStringLiteral("sources"), sources}});
                       });
}

// Answers at once; what changed since the last listing arrives as source events.
void GstWebRtcEngine::updateDesktopSources(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const DesktopSourceTypes types =
        DesktopSourceTypes::of(arguments.value(QStringLiteral("types")).toStringList());
    listDesktopSources(types, [this, types](QList<DesktopSource> found, bool stale) {
        // A newer listing has been applied. Comparing this older one with it would announce
        // windows opened since as removed.
        if (stale)
            return;
        // Only the types that were listed again can be compared; otherwise a request for windows
        // would report every screen as removed. With screen A and windows 1 and 2 known, a listing
        // of windows that finds 2 and 3 reports 1 as removed and 3 as added, and A, 2 and 3 are
        // remembered.
        QList<DesktopSource> before, kept;
        for (const DesktopSource& source : std::as_const(_desktopSources))
            (types.holds(source) ? before : kept).append(source);
        const DesktopSourceChanges changes = desktopSourceChanges(before, found);
        // Stored only after the comparison, which needs the old list, and before the events, so a
        // later update starts from what these events describe.
        _desktopSources = kept + found;
        // The fields are taken by value, so the event name is added to a copy and the source's own
        // map stays unchanged.
        const auto tell = [this](const QString& event, QVariantMap fields) {
            fields.insert(QStringLiteral("event"), event);
            _events.send(kProcessEvents, fields);
        };
        for (const QString& id : changes.removed)
            tell(QStringLiteral("desktopSourceRemoved"), {{QStringLiteral("id"), id}});
        for (const DesktopSource& source : changes.added)
            tell(QStringLiteral("desktopSourceAdded"), source.toMap());
        for (const DesktopSource& source : changes.renamed)
            tell(QStringLiteral("desktopSourceNameChanged"),
                 {{QStringLiteral("id"), source.id}, {QStringLiteral("name"), source.name}});
        for (const DesktopSource& source : changes.repainted)
            tell(QStringLiteral("desktopSourceThumbnailChanged"),
                 {{QStringLiteral("id"), source.id}, {QStringLiteral("thumbnail"), source.thumbnail}});
    });
    result.success(QVariantMap{{QStringLiteral("result"), true}});
}

// Frames a capture delivered so far and the first one's size; zeros until its source runs.
void GstWebRtcEngine::getDesktopCaptureSize(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const QString trackId = arguments.value(QStringLiteral("trackId")).toString();
    if (!localTrack(trackId))
        throw std::runtime_error("track not found");
    // Reading with value() gives zeros for a track without frames and adds no entry, so asking
    // does not disturb the first-frame test in captureFrame. An unknown track was refused above,
    // so zeros here mean that the track exists but has delivered nothing yet.
    const CaptureCount count = _captures.value(trackId);
    result.success(QVariantMap{{QStringLiteral("frames"), count.frames},
                               {QStringLiteral("firstWidth"), count.firstWidth},
                               {QStringLiteral("firstHeight"), count.firstHeight}});
}

// The screen capturer scales to the requested size and draws the pointer on a window's
// picture as on a screen's; it has no patched capture build.
void GstWebRtcEngine::getDesktopCaptureCapabilities(const QVariantMap&, belmiq::engine::MethodResult result) {
    result.success(QVariantMap{{QStringLiteral("patchedLibwebrtc"), false},
                               {QStringLiteral("wgcWindow"), true},
                               {QStringLiteral("scalesToConstraints"), true}});
}

// Voice isolation is webrtcdsp's noise suppression; the second backend suppresses harder.
void GstWebRtcEngine::setAudioProcessing(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    // Kept in the engine as well as passed to the present connections, so the choice does not
    // depend on a connection being open. A missing "enabled" turns isolation off and a missing
    // backend id reads as 0.
    _isolation = arguments.value(QStringLiteral("enabled")).toBool();
    _isolationBackend = arguments.value(QStringLiteral("backendId")).toInt();
    for (auto& [id, p] : _peers)
        p->setIsolation(_isolation, _isolationBackend);
    result.success();
}

} // namespace rtcweave::native
