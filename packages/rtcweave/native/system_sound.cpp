// GStreamer first (see gst_glue.h).
#include "rtcweave/native/gst_glue.h"
#include "rtcweave/native/system_sound.h"

namespace rtcweave::native {

namespace {

// The name pulsesrc takes for `device`: the provider's own name of it, else its node's.
QString deviceName(GstDevice* device, const GstStructure* properties) {
    // Not every provider's device class has this property, and g_object_get warns about one that
    // is missing, so the class is asked first.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
        gchar* name = nullptr;
        g_object_get(device, "internal-name", &name, nullptr);
        const QString text = QString::fromUtf8(name ? name : "");
        g_free(name);
        if (!text.isEmpty())
            return text;
    }
    for (const char* key : {"node.name", "device.name"})
        if (const char* name = gst_structure_get_string(properties, key))
            return QString::fromUtf8(name);
    return {};
}

} // namespace

// Lists the audio sources once, without starting the monitor, and takes the first one whose
// device.class is "monitor" and which yields a name. A monitor without a name does not end the
// search, since the loop runs until the string is filled.
QString systemSoundMonitor() {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    QString found;
    for (GList* item = devices; item && found.isEmpty(); item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        GstStructure* properties = gst_device_get_properties(device);
        if (!properties)
            continue;
        const char* kind = gst_structure_get_string(properties, "device.class");
        if (kind && qstrcmp(kind, "monitor") == 0)
            found = deviceName(device, properties);
        gst_structure_free(properties);
    }
    // The list owns its nodes and a reference to each device, so both are released, and only after
    // the loop has finished with them.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found;
}

} // namespace rtcweave::native
