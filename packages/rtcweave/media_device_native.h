#pragma once

#include "rtcweave/media_stream_native.h"

#include <QObject>

#include <functional>
#include <optional>

namespace rtcweave {

struct MediaDeviceInfo {
    QString deviceId;
    std::optional<QString> groupId;
    std::optional<QString> kind;
    QString label;
};

// Extension settings of display capture, written by the share code before every capture.
struct DisplayCaptureExtras {
    bool cursor = true;
    QString contentHint = QStringLiteral("detail");
    qint64 targetWidth = 0;
    qint64 targetHeight = 0;

    static DisplayCaptureExtras& current();
};

// Capture, the device list and device choice.
class MediaDeviceNative : public QObject {
    Q_OBJECT
public:
    static MediaDeviceNative& instance();

    QCoro::Task<StreamPtr> getUserMedia(QVariantMap constraints);
    QCoro::Task<StreamPtr> getDisplayMedia(QVariantMap constraints);
    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices();
    QCoro::Task<MediaDeviceInfo> selectAudioOutput(QString deviceId);
    // Starts a captured track again on the device (or camera facing) that `constraints` name,
    // keeping its id and its senders; the track's settings follow.
    QCoro::Task<> restartTrack(TrackPtr track, QVariantMap constraints);
    // Every received audio track starts playing again, on the output selected last.
    QCoro::Task<> restartAudioPlayout();

    void handleEvent(const QString& event, const QVariantMap& map);

    std::function<void()> onDeviceChange;

signals:
    // A device was plugged in, unplugged or changed.
    void devicesChanged();

private:
    MediaDeviceNative();
};

// getDisplayMedia's video constraints with the extras applied (a `video` that is not a map stays).
QVariantMap withDisplayCaptureExtras(QVariantMap constraints, const DisplayCaptureExtras& extras);

} // namespace rtcweave
