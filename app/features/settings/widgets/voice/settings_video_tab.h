#pragma once

#include "core/models/screen_share_options.h"
#include "features/settings/widgets/voice/voice_settings_model.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace rtcweave {
class MediaStreamNative;
class MediaStreamTrackNative;
class RTCVideoRenderer;
class RTCVideoView;
} // namespace rtcweave

namespace belmiq {

class SettingsScreen;

// The camera the preview shows in a 400 by 225 box on black with rounded corners, covering the
// box and mirrored; empty while it has no stream.
class CameraPreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreviewBox(QWidget* parent = nullptr);
    ~CameraPreviewBox() override;
    void showStream(std::shared_ptr<rtcweave::MediaStreamNative> stream);
    // Whether a frame of the stream has been drawn.
    bool showsVideo() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<rtcweave::RTCVideoRenderer> _renderer;
    rtcweave::RTCVideoView* _view = nullptr;
};

// The settings dialog's Video tab, its camera section: the camera picker and the camera
// preview. The preview shows the camera published in the voice room while it is on and never
// opens a second capture then; otherwise it captures a camera of its own, which ends with the
// tab (leaving it or closing the dialog).
class SettingsVideoTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsVideoTab(SettingsScreen& screen, QWidget* parent = nullptr);
    ~SettingsVideoTab() override;

    QString cameraDeviceId() const { return _cameraDeviceId; }
    bool previewOn() const { return _previewOn; }
    bool previewIsLive() const { return _previewIsLive; }
    std::shared_ptr<rtcweave::MediaStreamNative> previewStream() const { return _previewStream; }

    // The starting options of the next screen share, as the share section shows them.
    const ScreenShareOptions& screenShareOptions() const { return _shareOptions; }

    QCoro::Task<> applyCameraDevice(QString deviceId);
    QCoro::Task<> startCameraPreview();
    void stopCameraPreview();

private:
    QCoro::Task<> load();
    void build();
    void refresh();
    void fillPicker();
    void showShareOptions();
    void changeShareOptions(const ScreenShareOptions& options);
    void failed(const char* what, const QString& error);
    QCoro::Task<> moveOwnPreview(QString deviceId);
    static void releasePreview(std::shared_ptr<rtcweave::MediaStreamNative> stream);

    SettingsScreen& _screen;
    SettingsVoiceCallbacks _callbacks;
    QString _cameraDeviceId;
    QList<VoiceDeviceChoice> _cameraChoices;
    QList<rtcweave::MediaDeviceInfo> _cameras;
    bool _loading = true;
    bool _previewOn = false;
    bool _previewStarting = false;
    bool _previewIsLive = false;
    std::shared_ptr<rtcweave::MediaStreamNative> _previewStream;
    QComboBox* _picker = nullptr;
    QPushButton* _previewButton = nullptr;
    QStackedWidget* _previewArea = nullptr;
    CameraPreviewBox* _previewBox = nullptr;
    ScreenShareOptions _shareOptions;
    QWidget* _shareSection = nullptr;
    QWidget* _sharePanel = nullptr;
};

} // namespace belmiq
