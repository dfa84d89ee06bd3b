#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QPainterPath;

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
    // Makes `slot` (a child of `host`, or null) show `stream`, or nothing without one; returns
    // whether it changed. Each build of a room hands new stream objects: the same track's stream
    // keeps the picture that shows.
    static bool replace(VoiceCameraView*& slot, std::shared_ptr<rtcweave::MediaStreamNative> stream, bool mirror,
                        QWidget* host);
    // Lays the picture into `clip` (the parent's coordinates): covering its bounds, cut to its shape.
    void placeIn(const QPainterPath& clip);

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

// What a widget with a live camera draws over the picture (outline, label, marks): a see-through
// layer above the camera that the host keeps on top and as large as itself.
class VoiceCameraOverlay : public QWidget {
public:
    VoiceCameraOverlay(std::function<void(QPainter&)> paint, QWidget* host);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&)> _paint;
};

} // namespace belmiq
