#pragma once

// GStreamer first: GLib's headers use names that Qt's keywords would replace.
#include <gst/gst.h>

namespace rtcweave::native {

// Where a connection's ICE agent gathers its host candidates.
enum class IceHosts {
    // Every interface of the machine.
    anyInterface,
    // 127.0.0.1 alone: both ends run on this machine (tests, the devserver's media double).
    loopbackOnly,
};

// A new webrtcbin (floating reference; nullptr when webrtcbin is not installed) whose ICE agent
// never asks the network's routers to open ports: libnice's UPnP, on by default, multicasts an
// SSDP search at every gathering and maps ports without the user having asked for it.
GstElement* newWebrtcBin(const char* name, IceHosts hosts);

// Stops a pipeline that holds webrtcbins, for good. webrtcbin keeps its data channels' SCTP
// elements out of its own state changes until DTLS is up, then starts them from a DTLS thread:
// one started while the pipeline stops goes on running, its streaming thread waiting for data
// that never comes, and disposing the pipeline then waits for that thread forever. Every
// element still running once the pipeline has stopped is stopped as well.
void stopPipeline(GstElement* pipeline);

} // namespace rtcweave::native
