#pragma once

#include "rtcweave/media_stream_native.h"
#include "rtcweave/rtc_weave_event_channel.h"

#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace rtcweave {

// The picture a renderer shows, as the engine reported it.
struct VideoValue {
    double width = 0;
    double height = 0;
    int rotation = 0; // degrees: 0, 90, 180 or 270
    bool renderVideo = false;

    // Width over height as shown: a quarter turn swaps them; 1 while a side is unknown.
    double aspectRatio() const;
    bool operator==(const VideoValue&) const = default;
};

// One texture of the engine that a video view composes: created on initialize, showing the
// stream set as srcObject, following the engine's size, rotation and first-frame reports.
// Notifies valueChanged on every new value. UI thread only.
class RTCVideoRenderer : public QObject {
    Q_OBJECT
public:
    explicit RTCVideoRenderer(QObject* parent = nullptr);
    ~RTCVideoRenderer() override;

    // Concurrent and later calls share the first one; after a failure the next call tries again.
    QCoro::Task<> initialize();
    std::optional<qint64> textureId() const { return _textureId; }
    bool disposed() const { return _disposed; }
    const VideoValue& value() const { return _value; }

    const StreamPtr& srcObject() const { return _srcObject; }
    // Returns before the engine has attached the stream; throws BridgeError on a disposed or
    // uninitialised renderer.
    void setSrcObject(StreamPtr stream);
    void setOnResize(std::function<void()> onResize) { _onResize = std::move(onResize); }

    // Ends the texture and drops every listener of valueChanged.
    QCoro::Task<> dispose();

signals:
    void valueChanged();
    void initialisationSettled();

private:
    enum class Initialisation { none, pending, done };
    QCoro::Task<> createTexture();
    QCoro::Task<> attach(StreamPtr stream, QVariantMap arguments);
    void onTextureEvent(const QString& event, const QVariantMap& map);
    void setValue(VideoValue value);
    bool rendersVideo() const { return _textureId.has_value() && _srcObject != nullptr; }

    std::optional<qint64> _textureId;
    StreamPtr _srcObject;
    bool _disposed = false;
    Initialisation _initialisation = Initialisation::none;
    std::optional<std::string> _initialisationFailure;
    std::unique_ptr<ObjectEventSubscription> _subscription;
    std::function<void()> _onResize;
    VideoValue _value;
};

// Every renderStats report of every renderer, delivered later on the UI thread.
class VideoRenderStats : public QObject {
    Q_OBJECT
public:
    static VideoRenderStats& instance();
    void add(const QVariantMap& report);

signals:
    void reported(const QVariantMap& report);

private:
    VideoRenderStats() = default;
};

} // namespace rtcweave
