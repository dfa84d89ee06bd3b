#pragma once

#include <QWidget>
#include <memory>

namespace rtcweave {
class MediaStreamNative;
class RTCVideoRenderer;
class RTCVideoView;
} // namespace rtcweave

namespace belmiq {

// Draws a share's video fitted inside the widget, letterboxed. The frame is drawn at the screen's
// physical pixels (the view paints at the device pixel ratio), so shared text stays sharp on a
// high-density screen instead of being stretched from its logical size.
class ScreenShareRenderer : public QWidget {
    Q_OBJECT
public:
    explicit ScreenShareRenderer(std::shared_ptr<rtcweave::MediaStreamNative> stream,
                                 QWidget* parent = nullptr);
    ~ScreenShareRenderer() override;

    const std::shared_ptr<rtcweave::MediaStreamNative>& stream() const { return _stream; }
    rtcweave::RTCVideoRenderer* renderer() const { return _renderer; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<rtcweave::MediaStreamNative> _stream;
    rtcweave::RTCVideoRenderer* _renderer;
    rtcweave::RTCVideoView* _view;
};

} // namespace belmiq
