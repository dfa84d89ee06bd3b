#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace rtcweave {
class MediaStreamNative;
class RTCVideoRenderer;
class RTCVideoView;
} // namespace rtcweave

namespace belmiq {

// A participant's live camera, drawn from the engine's texture of its stream, covering the view
// (mirrored for the user's own). It stays hidden until the first frame is there, so what lies
// below (the avatar) shows meanwhile; without an engine it never shows. The texture is released
// in the background when the view goes.
class VoiceCameraView : public QWidget {
    Q_OBJECT
public:
    VoiceCameraView(std::shared_ptr<rtcweave::MediaStreamNative> stream, bool mirror,
                    QWidget* parent = nullptr);
    ~VoiceCameraView() override;

    const std::shared_ptr<rtcweave::MediaStreamNative>& stream() const { return _stream; }
    bool showsVideo() const;

signals:
    void videoShownChanged(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();

    std::shared_ptr<rtcweave::MediaStreamNative> _stream;
    QPointer<rtcweave::RTCVideoRenderer> _renderer;
    rtcweave::RTCVideoView* _view = nullptr;
};

} // namespace belmiq
