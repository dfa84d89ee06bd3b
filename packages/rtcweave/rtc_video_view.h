#pragma once

#include "rtcweave/rtc_video_renderer.h"

#include <QPointer>
#include <QWidget>

namespace rtcweave {

enum class VideoObjectFit { contain, cover };

// Shows a renderer's texture centred in the widget, fitted (contain or cover) and optionally
// mirrored left to right; empty while the renderer has no texture or no stream. Repaints on
// every new frame of its texture and every new value of its renderer.
class RTCVideoView : public QWidget {
    Q_OBJECT
public:
    explicit RTCVideoView(RTCVideoRenderer* renderer, QWidget* parent = nullptr);

    void setObjectFit(VideoObjectFit fit);
    void setMirror(bool mirror);

    // Where the picture is drawn inside a box of `size`, for a renderer value (may reach
    // beyond the box when covering; the view clips it).
    static QRectF pictureRect(const QSizeF& size, const VideoValue& value, VideoObjectFit fit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<RTCVideoRenderer> _renderer;
    VideoObjectFit _fit = VideoObjectFit::contain;
    bool _mirror = false;
};

} // namespace rtcweave
