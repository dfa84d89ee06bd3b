#pragma once

#include "rtcweave/native/audio_timing.h"
#include "rtcweave/native/engine_context.h"

#include <QString>
#include <QVariantMap>

// GStreamer's types stay opaque here.
struct _GstElement;

namespace rtcweave::native {

// The device named by {deviceId} or {optional: [{sourceId}]}; empty for the default.
QString requestedDevice(const QVariant& constraint);
// A local track as the bridge's replies carry it.
QVariantMap localTrackMap(const LocalTrack& track);

// What ends a playing branch: the engine's configured sink, or the sound server's sink for an
// output device the user chose (its "device" set on the element named "playout").
QString playoutDescription(const QString& configuredSink, const QString& outputDevice);
// Also gives the sink the buffer of kPlayoutBufferUs.
void configurePlayout(_GstElement* bin, const QString& outputDevice);
// Moves a running playout to `outputDevice` (empty: the default): the sink is restarted while
// the audio in front of it is held back, so the stream goes on without a gap in its timing.
void restartPlayout(_GstElement* bin, const QString& outputDevice);

// Reads a sound server's source in periods of kCaptureSegmentUs; any other element is left alone.
void holdCaptureShort(_GstElement* source);

// Starts a sending branch's capture source ("src") again on the track's device, keeping the
// rest of the branch (encoder, RTP source) as it runs.
void restartCapture(_GstElement* bin, const LocalTrack& track);

// The voice processing a captured microphone asks for ("dsp", webrtcdsp) as the capture
// constraints give it; isolation forces noise suppression on. Read by webrtcdsp when it starts.
struct AudioProcessing {
    bool noiseSuppression = false;
    bool autoGainControl = false;
    bool highpassFilter = false;
    // Against what the engine plays (EchoReference); the canceller needs its probe as well.
    bool echoCancellation = false;
    static AudioProcessing fromConstraints(const QVariant& audioConstraint);
    // The track settings' names for these ("noiseSuppression", ...).
    void writeTo(QVariantMap& settings) const;
    static AudioProcessing of(const QVariantMap& settings);
};
void configureProcessing(_GstElement* dsp, const AudioProcessing& processing);
// A sending branch's processing ("dsp") before the branch starts; with echo cancellation the
// canceller also hears what the engine plays, fed at the element in front of it ("meter").
void configureSendProcessing(_GstElement* bin, const AudioProcessing& processing);

// An audio sender's Opus encoder ("enc") from an RTP encoding: "maxBitrate" in bit/s and
// "dtx" ("enabled" or "disabled"); what the encoding leaves out stays.
void applyAudioEncoding(_GstElement* bin, const QVariantMap& encoding);

// A video sender's one encoder ("enc") sends the full picture: it aims at the largest
// "maxBitrate" among the active encodings; without one it keeps its rate.
void applyVideoEncodings(_GstElement* bin, const QVariantList& encodings);

} // namespace rtcweave::native
