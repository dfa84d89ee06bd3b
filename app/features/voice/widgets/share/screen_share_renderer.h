#pragma once

#include "core/livekit/shown_video_sizes.h"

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
// high-density screen instead of being stretched from its logical size. It tells `reportShown`
// the size it shows the picture at, so a received share is sent at that size.
class ScreenShareRenderer : public QWidget {
    Q_OBJECT
public:
    ScreenShareRenderer(std::shared_ptr<rtcweave::MediaStreamNative> stream, VideoShownReport reportShown,
                        QWidget* parent = nullptr);
    ~ScreenShareRenderer() override;

    const std::shared_ptr<rtcweave::MediaStreamNative>& stream() const { return _stream; }
    rtcweave::RTCVideoRenderer* renderer() const { return _renderer; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reportShownSize();

    VideoShownReport _reportShown;
    std::shared_ptr<rtcweave::MediaStreamNative> _stream;
    rtcweave::RTCVideoRenderer* _renderer;
    rtcweave::RTCVideoView* _view;
};

} // namespace belmiq
