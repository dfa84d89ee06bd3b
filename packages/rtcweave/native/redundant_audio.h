#pragma once

#include <QtGlobal>

#include <memory>

// GStreamer's types stay opaque here: its headers clash with Qt's keywords in batched sources.
struct _GObject;
struct _GstElement;

namespace rtcweave::native {

// Redundant audio (RFC 2198) as webrtcbin carries it once a section's negotiation lists RED:
// webrtcbin makes the RED encoder with no redundancy and leaves recovered packets unplayed.
// Each RED encoder of `webrtc` repeats the packet before in every packet, received packets
// recovered from that copy are played in place of the lost ones (kept for a second, so a loss
// reported late is still found), and, with `lossEvery` above 0, every lossEvery-th packet
// leaving a sent section's encoder is dropped to stand in for a lossy network.
void keepRedundantAudio(_GstElement* webrtc, int lossEvery = 0);

// Counts the packets of a received branch that arrive as lost (none recovered them), read from any thread.
struct LostPackets;
std::shared_ptr<LostPackets> countLostPackets(_GstElement* bin);
qint64 lostPacketCount(const LostPackets& lost);

// A receiving audio transceiver answers an offer of RED with RED.
void acceptRedundantAudio(_GObject* transceiver);

} // namespace rtcweave::native
