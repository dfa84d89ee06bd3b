#pragma once

#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/sent_video_codecs.h"

#include <QStringList>
#include <QVariantList>
#include <functional>

namespace rtcweave::native {

// A simulcast sender encodes one picture in several layers, each scaled, encoded and
// payloaded on its own and sent as its own RTP stream in one section, told apart by its rid.
// The top layer is the last; its encoder and payloader are the branch's "enc" and "pay", so the
// section's announced source and the sender's statistics are those of the top layer.

// Whether `rids` can name a simulcast sender's layers: two or more, distinct, each 1 to 16
// letters or digits (they go into the section's attributes).
bool validSimulcastRids(const QStringList& rids);

// The encoding end of a simulcast branch, after its "gain": a tee, then for each of `layerCount`
// layers a scaler, a valve, an encoder and a payloader of `codec`, all into an RTP funnel and the
// caps filter "rtpcaps".
QString simulcastEncodingDescription(const SentVideoCodec& codec, int layerCount);

// After the branch's RTP source is set: each lower layer gets a source of its own, each layer's
// payloader writes its rid, and the section announces the rids and their simulcast. `rids` are
// valid ones, lowest layer first.
void configureSimulcastLayers(GstElement* branch, const QStringList& rids);

// webrtcbin announces only the source of the caps in front of a section, the top layer's; a
// receiver's webrtcbin then takes a lower layer's stream for another section's (and fails on it).
// The offer's section that announces `branch`'s top layer announces each lower layer's source
// alike.
QString withLayerSources(const QString& sdp, GstElement* branch);

// Each layer of `branch` encodes `codec` from its next frame: its encoder and payloader are
// replaced while nothing passes its valve, keeping the layer's bitrate, RTP source and rid. Once
// every layer has its new pair and the branch's caps name the codec, `swapped` runs, on one of
// the branch's streaming threads.
void encodeLayersIn(GstElement* branch, const SentVideoCodec& codec, std::function<void()> swapped);

// A receiver's request for a key frame of a lower layer that the connection `webrtc` of
// `pipeline` takes reaches that layer's encoder, as the top layer's does.
void routeLayerKeyFrameRequests(GstElement* webrtc, GstElement* pipeline);

// Whether `branch` is a simulcast sender's.
bool isSimulcastBranch(GstElement* branch);

// Each encoding (lowest first) sets its layer: its size is the capture's divided by
// `scaleResolutionDownBy` (by default the top layer keeps the capture's size and each layer
// below halves it), its encoder aims at `maxBitrate`, and it is sent only while `active`.
void applySimulcastEncodings(GstElement* branch, const QVariantList& encodings);

} // namespace rtcweave::native
