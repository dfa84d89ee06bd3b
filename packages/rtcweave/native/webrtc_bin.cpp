/*
 * Makes webrtcbin elements with UPnP switched off in their ICE agent, and stops pipelines for
 * good. The ICE settings go in right after the element is made, before the caller gets it and can
 * start it.
 */
#include "rtcweave/native/webrtc_bin.h"

namespace rtcweave::native {

namespace {

// libnice's own agent behind webrtcbin's ICE object, when the ICE object is libnice's.
void turnUpnpOff(GObject* ice) {
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        return;
    GObject* agent = nullptr;
    // g_object_get hands back a reference of its own, which the unref at the end gives up.
    g_object_get(ice, "agent", &agent, nullptr);
    if (!agent)
        return;
    // Looked up first, because GLib logs a warning when an unknown property is set.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp"))
        g_object_set(agent, "upnp", FALSE, nullptr);
    g_object_unref(agent);
}

} // namespace

GstElement* newWebrtcBin(const char* name, IceHosts hosts) {
    GstElement* webrtc = gst_element_factory_make("webrtcbin", name);
    if (!webrtc)
        return nullptr;
    GstObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return webrtc;
    turnUpnpOff(G_OBJECT(ice));
    // Once libnice has been given an address, it gathers from the given ones instead of looking up
    // the machine's interfaces.
    if (hosts == IceHosts::loopbackOnly) {
        gboolean added = FALSE;
        g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
    }
    gst_object_unref(ice);
    return webrtc;
}

void stopPipeline(GstElement* pipeline) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    const auto stop = [](const GValue* item, gpointer) {
        gst_element_set_state(GST_ELEMENT(g_value_get_object(item)), GST_STATE_NULL);
    };
    // RESYNC means the bin's contents changed during the walk, so it starts over; an element
    // already at NULL can be set to NULL again without effect.
    while (gst_iterator_foreach(elements, stop, nullptr) == GST_ITERATOR_RESYNC)
        gst_iterator_resync(elements);
    gst_iterator_free(elements);
}

} // namespace rtcweave::native
