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

} // namespace rtcweave::native
