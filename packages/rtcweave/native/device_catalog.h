#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace rtcweave::native {

// One capture or playback device as the engine lists it.
struct DeviceEntry {
    QString deviceId;
    QString kind; // "audioinput", "audiooutput" or "videoinput"
    QString label;
    bool operator==(const DeviceEntry&) const = default;
};

// The machine's audio and video devices and their changes (plugged, unplugged, renamed).
// The engine reads the list and tells the bridge when it changed; tests script one of their own.
class DeviceCatalog {
public:
    virtual ~DeviceCatalog() = default;
    virtual QList<DeviceEntry> devices() = 0;
    // `changed` runs on the Qt thread after every change, until the catalog is gone.
    virtual void watch(std::function<void()> changed) = 0;
};

// GStreamer's device monitor over every audio source and sink and every video source.
// GStreamer must be initialised before its first use.
class GstDeviceCatalog final : public DeviceCatalog {
public:
    // `dispatcher` is the Qt-thread object that change reports are posted to.
    explicit GstDeviceCatalog(QObject* dispatcher);
    ~GstDeviceCatalog() override;

    QList<DeviceEntry> devices() override;
    void watch(std::function<void()> changed) override;

private:
    struct Monitor;
    QObject* _dispatcher;
    std::unique_ptr<Monitor> _monitor;
};

// A catalog whose devices a test sets: each `setDevices` is reported as one change.
class ScriptedDeviceCatalog final : public DeviceCatalog {
public:
    explicit ScriptedDeviceCatalog(QList<DeviceEntry> devices = {}) : _devices(std::move(devices)) {}

    QList<DeviceEntry> devices() override { return _devices; }
    void watch(std::function<void()> changed) override { _changed = std::move(changed); }
    void setDevices(QList<DeviceEntry> devices) {
        _devices = std::move(devices);
        if (_changed)
            _changed();
    }

private:
    QList<DeviceEntry> _devices;
    std::function<void()> _changed;
};

} // namespace rtcweave::native
