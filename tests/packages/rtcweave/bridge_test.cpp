/*
 * Checks what the rtcweave wrappers send to the engine and what they make of its replies, errors
 * and events, with FakeEngine standing in for the engine. A test scripts an answer under a method
 * name, runs the wrapper's call with run or failureOf, and reads back the arguments that arrived.
 * Events go the other way: emitEvent pushes a map on a named channel and the test looks at
 * handlers and state. An answer has to be scripted before the call that needs it. The media device
 * instance and the log sink outlive a test, so handlers set on them are taken off again.
 */
#include "bridge_calls.h"
#include "fake_engine.h"

#include "rtcweave/data_channel_native.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native_audio.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/rtc_weave_event_channel.h"
#include "rtcweave/web_rtc.h"

#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace rtcweave;
using rtcweave::testing::FakeEngine;
using rtcweave::testing::failureOf;
using rtcweave::testing::run;

namespace {

// The reply is scripted before create runs, which gives the handle the id pc7. Tests depend on
// that id: it ends the name of the connection's event channel and goes out as peerConnectionId.
std::shared_ptr<RTCPeerConnectionNative> connection(FakeEngine& engine) {
    engine.reply("createPeerConnection", QVariantMap{{"peerConnectionId", "pc7"}});
    return run(RTCPeerConnectionNative::create({}));
}

// This test and the next expect the first call on a new engine to initialise, so that state must
// not carry over from an earlier engine.
TEST(WebRtcChannel, TheFirstCallIsPrecededByOneInitialisation) {
    FakeEngine engine;
    engine.reply("getSources", QVariantMap{{"sources", QVariantList()}});
    run(MediaDeviceNative::instance().enumerateDevices());
    run(MediaDeviceNative::instance().enumerateDevices());
    EXPECT_EQ(engine.initializeCount, 1);
    // The list holds the two getSources calls alone: initialize is counted apart and does not show
    // up in methods().
    EXPECT_EQ(engine.methods(), (QStringList{"getSources", "getSources"}));
}

// A failed initialisation must not be remembered as done. The first call fails and the second
// tries again, which makes a count of 2; a remembered result would leave it at 1.
TEST(WebRtcChannel, AFailedInitialisationIsWrappedAndTriedAgain) {
    FakeEngine engine;
    engine.fail("initialize", "initFailed", QString("no engine"));
    // The label is that of the call asked for, getSources, although the step that failed was
    // initialize.
    EXPECT_EQ(failureOf(MediaDeviceNative::instance().enumerateDevices()), "Unable to getSources: no engine");
    engine.reply("initialize", QVariant());
    engine.reply("getSources", QVariantMap{{"sources", QVariantList()}});
    run(MediaDeviceNative::instance().enumerateDevices());
    EXPECT_EQ(engine.initializeCount, 2);
}

TEST(WebRtcChannel, ErrorRepliesReadUnableToLabel) {
    FakeEngine engine;
    const auto pc = connection(engine);
    engine.fail("createOffer", "offerFailed", QString("no transceivers"));
    EXPECT_EQ(failureOf(pc->createOffer()), "Unable to RTCPeerConnection::createOffer: no transceivers");
    // An error without a message still gives a full text, with the word null in the message's
    // place.
    engine.fail("createOffer", "offerFailed", std::nullopt);
    EXPECT_EQ(failureOf(pc->createOffer()), "Unable to RTCPeerConnection::createOffer: null");
    engine.fail("restartIce", "x", QString("no"));
    EXPECT_EQ(failureOf(pc->restartIce()), "Unable to RTCPeerConnection::resartIce: no");
    // A reply without a field it needs is not an error reply and is not wrapped.
    engine.reply("createOffer", QVariantMap{{"type", "offer"}});
    EXPECT_EQ(failureOf(pc->createOffer()).startsWith("Unable"), false);
}

TEST(WebRtcChannel, AnEventChannelErrorIsLoggedAndLaterEventsStillArrive) {
    FakeEngine engine;
    QStringList logged;
    setBridgeLogSink([&](const QString& line) { logged << line; });
    int changes = 0;
    MediaDeviceNative::instance().onDeviceChange = [&] { ++changes; };
    engine.reply("getSources", QVariantMap{{"sources", QVariantList()}});
    // The list is not looked at. The call is here because the first call initialises the bridge,
    // and the events below are sent after that.
    run(MediaDeviceNative::instance().enumerateDevices());
    engine.emitError(kEventChannel, "boom", "engine fault");
    engine.emitEvent(kEventChannel, QVariantMap{{"event", "onLogData"}, {"data", "x"}});
    // An event name that is not a string must neither throw out of the channel nor stop the event
    // after it.
    engine.emitEvent(kEventChannel, QVariantMap{{"event", 3}});
    engine.emitEvent(kEventChannel, QVariantMap{{"event", "onDeviceChange"}});
    EXPECT_EQ(changes, 1);
    // One error and three events went in, and two lines are expected. The first must carry the
    // engine's error; the text of the second is left open.
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].contains("engine fault"));
    // Both lambdas capture locals of this test by reference, so they are removed before those
    // locals go away.
    MediaDeviceNative::instance().onDeviceChange = nullptr;
    setBridgeLogSink({});
}

// The caller passes no constraints to either call, so what is read back here are the defaults that
// the wrapper adds.
TEST(PeerConnectionHandle, CreationAndOfferSendTheDefaultConstraints) {
    FakeEngine engine;
    const auto pc = connection(engine);
    EXPECT_EQ(pc->id(), "pc7");
    const QVariantMap constraints = engine.lastArguments("createPeerConnection").value("constraints").toMap();
    EXPECT_EQ(constraints.value("optional").toList().first().toMap().value("DtlsSrtpKeyAgreement"), QVariant(true));
    engine.reply("createOffer", QVariantMap{{"sdp", "v=0\r\n"}, {"type", "offer"}});
    const SessionDescription offer = run(pc->createOffer());
    EXPECT_EQ(offer.type, "offer");
    const QVariantMap sent = engine.lastArguments("createOffer");
    EXPECT_EQ(sent.value("peerConnectionId"), "pc7");
    EXPECT_EQ(sent.value("constraints").toMap().value("mandatory").toMap().value("OfferToReceiveVideo"), QVariant(true));
}

TEST(PeerConnectionHandle, EventsUpdateStateStreamsAndHandlers) {
    FakeEngine engine;
    const QString channel = "RtcWeave/peerConnectionEventpc7";
    // The channel is opened before the connection exists, because creating the handle is enough to
    // subscribe it; the test makes no separate call for that.
    engine.openChannel(channel);
    const auto pc = connection(engine);
    QList<PeerConnectionState> states;
    QStringList removed;
    pc->onConnectionState = [&](PeerConnectionState s) { states << s; };
    pc->onRemoveTrack = [&](const StreamPtr&, const TrackPtr& t) { removed << t->id; };
    engine.emitEvent(channel, QVariantMap{{"event", "peerConnectionState"}, {"state", "failed"}});
    // A state name the wrapper does not know is reported as closed, which is why the expected list
    // is failed, then closed.
    engine.emitEvent(channel, QVariantMap{{"event", "peerConnectionState"}, {"state", "weird"}});
    const auto track = [](const char* id) {
        return QVariantMap{{"id", id}, {"label", "l"}, {"kind", "audio"}, {"enabled", true}};
    };
    engine.emitEvent(channel, QVariantMap{{"event", "onAddTrack"}, {"streamId", "s1"}, {"track", track("a1")}});
    // A second audio track for the same stream takes the place of the first. Stream s1 stays one
    // stream holding a2, and a1 goes to onRemoveTrack though the engine sent no removal for it.
    engine.emitEvent(channel, QVariantMap{{"event", "onAddTrack"}, {"streamId", "s1"}, {"track", track("a2")}});
    // A removal with an id that no stream holds does not reach the handler.
    engine.emitEvent(channel, QVariantMap{{"event", "onRemoveTrack"}, {"trackId", "unknown"}});
    EXPECT_EQ(states, (QList<PeerConnectionState>{PeerConnectionState::failed, PeerConnectionState::closed}));
    ASSERT_EQ(pc->remoteStreams().size(), 1);
    // Remote streams carry the connection's id as their owner, where a captured stream carries
    // "local".
    EXPECT_EQ(pc->remoteStreams().first()->ownerTag, "pc7");
    EXPECT_EQ(pc->remoteStreams().first()->audioTracks.first()->id, "a2");
    EXPECT_EQ(removed, QStringList{"a1"});
    engine.reply("peerConnectionDispose", QVariant());
    run(pc->dispose());
    // After dispose an event on the old channel must change nothing, so the count stays at the two
    // states seen before.
    engine.emitEvent(channel, QVariantMap{{"event", "peerConnectionState"}, {"state", "connected"}});
    EXPECT_EQ(states.size(), 2);
}

// The engine may send a timestamp as a whole number or as a fraction: 12 and 12.5 both have to
// come out as doubles, 12.0 and 12.5.
TEST(PeerConnectionHandle, StatsTimestampsReadAsEitherKindOfNumber) {
    FakeEngine engine;
    const auto pc = connection(engine);
    engine.reply("getStats", QVariantMap{{"stats", QVariantList{
        QVariantMap{{"id", "a"}, {"type", "inbound-rtp"}, {"timestamp", 12}, {"values", QVariantMap{{"packetsReceived", 3}}}},
        QVariantMap{{"id", "b"}, {"type", "outbound-rtp"}, {"timestamp", 12.5}, {"values", QVariantMap()}}}}});
    const QList<StatsReport> reports = run(pc->getStats());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].timestamp, 12.0);
    EXPECT_EQ(reports[1].timestamp, 12.5);
    // No track was asked for, so the key may be missing or null. The check fails just when a real
    // value was sent.
    EXPECT_FALSE(engine.lastArguments("getStats").value("trackId").isValid() &&
                 !engine.lastArguments("getStats").value("trackId").isNull());
    // A null reply means no reports here and is not treated as a failure.
    engine.reply("getStats", QVariant());
    EXPECT_TRUE(run(pc->getStats()).isEmpty());
}

// A refusal is a normal reply with the result false, not an error. The caller's sender object is
// changed in place, and it loses its track after the engine has agreed.
TEST(PeerConnectionHandle, RemoveTrackKeepsTheTrackWhenRefused) {
    FakeEngine engine;
    const auto pc = connection(engine);
    auto sender = std::make_shared<RTCRtpSenderNative>();
    sender->senderId = "s1";
    sender->track = std::make_shared<MediaStreamTrackNative>();
    engine.reply("removeTrack", QVariantMap{{"result", false}});
    EXPECT_FALSE(run(pc->removeTrack(sender)));
    EXPECT_TRUE(sender->track);
    engine.reply("removeTrack", QVariantMap{{"result", true}});
    EXPECT_TRUE(run(pc->removeTrack(sender)));
    EXPECT_FALSE(sender->track);
}

TEST(MediaDevices, DisplayCaptureExtrasGoIntoTheVideoMap) {
    FakeEngine engine;
    const QVariantMap stream{{"streamId", "s"}, {"audioTracks", QVariantList()}, {"videoTracks", QVariantList()}};
    engine.reply("getDisplayMedia", stream);
    // The extras are shared state read by getDisplayMedia, so they are set before the call and not
    // passed to it.
    DisplayCaptureExtras::current() = {true, "motion", 1920, 1080};
    run(MediaDeviceNative::instance().getDisplayMedia({{"video", QVariantMap{{"deviceId", "screen:0"}}}}));
    EXPECT_EQ(engine.lastArguments("getDisplayMedia").value("constraints").toMap().value("video").toMap(),
              (QVariantMap{{"deviceId", "screen:0"}, {"cursor", true}, {"contentHint", "motion"},
                           {"targetWidth", 1920}, {"targetHeight", 1080}}));
    // A target size needs both sides. With width 0 and height 1080 neither key is sent, while the
    // cursor and the content hint still are.
    DisplayCaptureExtras::current() = {false, "detail", 0, 1080};
    run(MediaDeviceNative::instance().getDisplayMedia({{"video", QVariantMap()}, {"audio", false}}));
    EXPECT_EQ(engine.lastArguments("getDisplayMedia").value("constraints").toMap().value("video").toMap(),
              (QVariantMap{{"cursor", false}, {"contentHint", "detail"}}));
    // A video value of plain true has no map to hold the extras, so it goes out unchanged.
    run(MediaDeviceNative::instance().getDisplayMedia({{"video", true}}));
    EXPECT_EQ(engine.lastArguments("getDisplayMedia").value("constraints").toMap().value("video"), QVariant(true));
}

// The same reply, without a list of video tracks, is good enough for getUserMedia but makes
// getDisplayMedia fail.
TEST(MediaDevices, MissingTrackListsAndEmptyReplies) {
    FakeEngine engine;
    const QVariantMap audioOnly{{"streamId", "s"},
                                {"audioTracks", QVariantList{QVariantMap{{"id", "a"}, {"label", "m"}, {"kind", "audio"}, {"enabled", true}}}}};
    engine.reply("getUserMedia", audioOnly);
    const StreamPtr stream = run(MediaDeviceNative::instance().getUserMedia({{"audio", true}}));
    EXPECT_EQ(stream->ownerTag, "local");
    EXPECT_EQ(stream->audioTracks.size(), 1);
    engine.reply("getDisplayMedia", audioOnly);
    // Checks that some failure came back, since the marker text for success starts with "<no"; the
    // wording is left open.
    EXPECT_FALSE(failureOf(MediaDeviceNative::instance().getDisplayMedia({})).startsWith("<no"));
    engine.reply("getUserMedia", QVariant());
    // A null reply has a text of its own, without the "Unable to" prefix that an error reply gets
    // two lines further on.
    EXPECT_EQ(failureOf(MediaDeviceNative::instance().getUserMedia({})), "getUserMedia return null, something wrong");
    engine.fail("getUserMedia", "e", QString("denied"));
    EXPECT_EQ(failureOf(MediaDeviceNative::instance().getUserMedia({})), "Unable to getUserMedia: denied");

    // The stream from the first call is still held here. The track reads as muted at once, before
    // the engine has been told.
    stream->audioTracks.first()->setEnabled(false);
    EXPECT_TRUE(stream->audioTracks.first()->muted());
    // The setter does not wait for the engine; the call still reaches it (and ends) on the next turn.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return engine.methods().contains("mediaStreamTrackSetEnable"); }));
    EXPECT_EQ(engine.lastArguments("mediaStreamTrackSetEnable"),
              (QVariantMap{{"trackId", "a"}, {"enabled", false}, {"peerConnectionId", "local"}}));
}

// A retransmit count of 0 is a real setting and has to be sent, whereas -1 means unset and leaves
// its key out. Dropping the 0 as if it were unset would turn the channel into a reliable one.
TEST(DataChannels, ALossyChannelStaysLossy) {
    EXPECT_EQ((DataChannelInit{false, -1, 0}.toMap()),
              (QVariantMap{{"ordered", false}, {"maxRetransmits", 0}, {"protocol", "sctp"}, {"negotiated", false}, {"id", 0}}));
    EXPECT_EQ((DataChannelInit{}.toMap()),
              (QVariantMap{{"ordered", true}, {"protocol", "sctp"}, {"negotiated", false}, {"id", 0}}));
}

TEST(DataChannels, EventsReachHandlersAndClosingEndsTheSubscription) {
    FakeEngine engine;
    const QString channelName = "RtcWeave/dataChannelEventpc1dc4";
    engine.openChannel(channelName);
    // The first and last arguments, pc1 and dc4, form the end of the event channel's name, so they
    // have to match the channel opened above.
    RTCDataChannelNative channel("pc1", "lossy", 1, "dc4");
    QStringList seen;
    channel.onMessage = [&](const DataChannelMessage& m) { seen << "handler:" + QString::fromUtf8(m.binary()); };
    QObject::connect(&channel, &RTCDataChannelNative::messageReceived,
                     [&](const DataChannelMessage& m) { seen << (m.isBinary() ? "stream:bytes" : "stream:text"); });
    // A start value of -1 shows that the handler has not run, as the amount sent below is 1000.
    qint64 low = -1;
    channel.onBufferedAmountLow = [&](qint64 amount) { low = amount; };
    engine.emitEvent(channelName, QVariantMap{{"event", "dataChannelReceiveMessage"}, {"id", 9}, {"type", "binary"}, {"data", QByteArray("hi")}});
    engine.emitEvent(channelName, QVariantMap{{"event", "dataChannelBufferedAmountChange"}, {"bufferedAmount", 1000}});
    EXPECT_EQ(low, -1);
    // The same amount is sent twice. Without a threshold it calls nothing; with 4096 set, 1000
    // lies below it and the handler gets 1000.
    channel.bufferedAmountLowThreshold = 4096;
    engine.emitEvent(channelName, QVariantMap{{"event", "dataChannelBufferedAmountChange"}, {"bufferedAmount", 1000}});
    // For one message the handler runs before the signal, so the order of the two entries matters.
    EXPECT_EQ(seen, (QStringList{"handler:hi", "stream:bytes"}));
    EXPECT_EQ(low, 1000);
    // The id follows the engine's event, which carried 9, while the weave id stays the one given
    // at construction.
    EXPECT_EQ(channel.id(), 9);
    EXPECT_EQ(channel.weaveId(), "dc4");
    // An unknown state counts as closed, and reaching closed also ends the subscription.
    engine.emitEvent(channelName, QVariantMap{{"event", "dataChannelStateChanged"}, {"id", 9}, {"state", "whatever"}});
    EXPECT_EQ(channel.state(), DataChannelState::closed);
    EXPECT_FALSE(channel.isSubscribed());
}

TEST(TrackGainAndIsolation, WhatReachesTheEngine) {
    FakeEngine engine;
    engine.reply("setVolume", QVariant());
    engine.reply("audioProcessing/setEnabled", QVariant());
    auto video = std::make_shared<MediaStreamTrackNative>();
    video->kind = "video";
    run(NativeAudioManagement::setVolume(video, 0.0));
    // setVolume returns without a call for a video track. The reply is scripted, so the empty list
    // does not come from a failed call.
    EXPECT_TRUE(engine.calls.isEmpty());
    auto mic = std::make_shared<MediaStreamTrackNative>();
    mic->id = "a1";
    mic->kind = "audio";
    mic->peerConnectionId = "local";
    run(NativeAudioManagement::setVolume(mic, 0.5));
    EXPECT_EQ(engine.lastArguments("setVolume"),
              (QVariantMap{{"trackId", "a1"}, {"volume", 0.5}, {"peerConnectionId", "local"}}));
    run(QuietmereNativeAudio::enable(quietmere::QuietmereBackend::rnnoise));
    EXPECT_EQ(engine.lastArguments("audioProcessing/setEnabled"), (QVariantMap{{"enabled", true}, {"backendId", 0}}));
    // Disabling takes no backend but still sends the key, with the same 0 that rnnoise gave.
    run(QuietmereNativeAudio::disable());
    EXPECT_EQ(engine.lastArguments("audioProcessing/setEnabled"), (QVariantMap{{"enabled", false}, {"backendId", 0}}));
}

TEST(BackgroundEffects, AnythingButTheBooleanTrueIsNo) {
    FakeEngine engine;
    // Nothing is scripted for this method yet, and the answer is a plain no instead of a failure.
    EXPECT_FALSE(run(BelmiqVideoEffects::isSupported()));
    // The text "true" is not the boolean, so it counts as no.
    engine.reply("videoTrack/setBackgroundEffect", QString("true"));
    EXPECT_FALSE(run(BelmiqVideoEffects::apply("v1", std::nullopt, "blur", 8)));
    engine.reply("videoTrack/setBackgroundEffect", true);
    EXPECT_TRUE(run(BelmiqVideoEffects::apply("v1", std::nullopt, "blur", 8)));
    // Without an image the key is left out altogether, not sent as null.
    EXPECT_FALSE(engine.lastArguments("videoTrack/setBackgroundEffect").contains("image"));
    // The engine would still answer true here, so the no comes from the wrapper's own check of the
    // empty track id.
    EXPECT_FALSE(run(BelmiqVideoEffects::apply("", std::nullopt, "blur", 8)));
    engine.fail("videoTrack/backgroundEffectSupported", "e", QString("x"));
    EXPECT_FALSE(run(BelmiqVideoEffects::isSupported()));
    // The exception leaves the call itself, which is why no run is wrapped around it.
    EXPECT_THROW(CameraUtils::setZoom(2), BridgeError);
}

} // namespace
