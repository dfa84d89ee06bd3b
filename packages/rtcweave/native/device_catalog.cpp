#include "rtcweave/native/gst_glue.h"

#include "rtcweave/native/device_catalog.h"

namespace rtcweave::native {

namespace {

// The id a device is chosen by: what its source or sink element's "device" property takes.
QString deviceIdOf(GstDevice* device, const QString& fallback) {
    GstStructure* properties = gst_device_get_properties(device);
    const char* id = nullptr;
    for (const char* key : {"node.name", "device.name", "api.v4l2.path", "device.path"})
        if (!id && properties)
            id = gst_structure_get_string(properties, key);
    const QString text = id ? QString::fromUtf8(id) : fallback;
    if (properties)
        gst_structure_free(properties);
    return text;
}

DeviceEntry entryOf(GstDevice* device) {
    gchar* name = gst_device_get_display_name(device);
    gchar* deviceClass = gst_device_get_device_class(device);
    const QString cls = QString::fromUtf8(deviceClass);
    const QString label = QString::fromUtf8(name);
    const QString kind = cls.startsWith(QLatin1String("Video")) ? QStringLiteral("videoinput")
                         : cls.contains(QLatin1String("Sink"))  ? QStringLiteral("audiooutput")
                                                                : QStringLiteral("audioinput");
    g_free(name);
    g_free(deviceClass);
    return {deviceIdOf(device, label), kind, label};
}

} // namespace

struct GstDeviceCatalog::Monitor {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    bool started = false;
    // Read by the bus handler on GStreamer's thread; replaced only before the monitor starts.
    QObject* dispatcher = nullptr;
    std::function<void()> changed;
    // Held only here: a report posted before the monitor went is dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    Monitor() {
        gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
        gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
        gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    }
    ~Monitor() {
        alive.reset();
        if (started)
            gst_device_monitor_stop(monitor);
        GstBus* bus = gst_device_monitor_get_bus(monitor);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(monitor);
    }

    static GstBusSyncReply onMessage(GstBus*, GstMessage* message, gpointer data) {
        const auto* self = static_cast<Monitor*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_DEVICE_ADDED:
        case GST_MESSAGE_DEVICE_REMOVED:
        case GST_MESSAGE_DEVICE_CHANGED:
            postToQt(self->dispatcher, [weak = std::weak_ptr<bool>(self->alive), self] {
                if (weak.lock() && self->changed)
                    self->changed();
            });
            break;
        default:
            break;
        }
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
};

GstDeviceCatalog::GstDeviceCatalog(QObject* dispatcher) : _dispatcher(dispatcher) {}

GstDeviceCatalog::~GstDeviceCatalog() = default;

QList<DeviceEntry> GstDeviceCatalog::devices() {
    if (!_monitor)
        _monitor = std::make_unique<Monitor>();
    QList<DeviceEntry> entries;
    GList* devices = gst_device_monitor_get_devices(_monitor->monitor);
    for (GList* item = devices; item; item = item->next)
        entries.append(entryOf(GST_DEVICE(item->data)));
    g_list_free_full(devices, gst_object_unref);
    return entries;
}

void GstDeviceCatalog::watch(std::function<void()> changed) {
    if (!_monitor)
        _monitor = std::make_unique<Monitor>();
    _monitor->changed = std::move(changed);
    if (_monitor->started)
        return;
    _monitor->dispatcher = _dispatcher;
    GstBus* bus = gst_device_monitor_get_bus(_monitor->monitor);
    gst_bus_set_sync_handler(bus, Monitor::onMessage, _monitor.get(), nullptr);
    gst_object_unref(bus);
    // A machine without any device provider (no sound server, no cameras) simply reports nothing.
    _monitor->started = gst_device_monitor_start(_monitor->monitor);
}

} // namespace rtcweave::native
