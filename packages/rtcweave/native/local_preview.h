#pragma once

#include "rtcweave/native/engine_context.h"

#include <QImage>

#include <functional>
#include <memory>

typedef struct _GstElement GstElement;

namespace rtcweave::native {

// A captured video track drawn on this computer (a camera or share preview): its own
// pipeline from the source to RGBA frames, handed to `onFrame` on the Qt thread.
class LocalPreview {
public:
    using FrameHandler = std::function<void(const QImage& frame, double convertMs)>;
    using CaptureHandler = std::function<void(int width, int height)>;

    LocalPreview(const LocalTrack& track, QObject* dispatcher, FrameHandler onFrame, CaptureHandler onCapture);
    ~LocalPreview();
    LocalPreview(const LocalPreview&) = delete;
    LocalPreview& operator=(const LocalPreview&) = delete;

    const QString& trackId() const { return _trackId; }
    void setEnabled(bool enabled);

    // What the streaming thread reaches of the preview.
    struct Sink;

private:
    QString _trackId;
    GstElement* _pipeline = nullptr;
    std::shared_ptr<Sink> _sink;
};

} // namespace rtcweave::native
