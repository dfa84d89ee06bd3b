/*
 * Ties a media stream to an engine texture and keeps the picture's size, rotation and render flag
 * in one VideoValue. initialize() has to create the texture before setSrcObject can be called.
 * Texture events then change a copy of the value, which setValue stores and announces. The
 * coroutines hold a QPointer to the renderer, because it may be deleted while they wait for the
 * engine.
 */
#include "rtcweave/rtc_video_renderer.h"

#include "rtcweave/map_reader.h"
#include "rtcweave/web_rtc.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

namespace rtcweave {

// A quarter turn swaps the sides: 640 by 480 gives 1.33 at rotation 0 and 0.75 at 90. Before a
// size is known the result is 1, which also avoids dividing by zero.
double VideoValue::aspectRatio() const {
    if (width == 0 || height == 0)
        return 1;
    return rotation == 90 || rotation == 270 ? height / width : width / height;
}

RTCVideoRenderer::RTCVideoRenderer(QObject* parent)
    : QObject(parent) {}

RTCVideoRenderer::~RTCVideoRenderer() = default;

QCoro::Task<> RTCVideoRenderer::initialize() {
    if (_initialisation == Initialisation::done)
        co_return;
    // A call made while another is still creating the texture waits for that one's outcome instead
    // of creating a second texture.
    if (_initialisation == Initialisation::pending) {
        QPointer<RTCVideoRenderer> self(this);
        co_await qCoro(this, &RTCVideoRenderer::initialisationSettled);
        // The waiting caller gets the same failure text as the first one, but always as a
        // BridgeError.
        if (self && self->_initialisationFailure)
            throw BridgeError(*self->_initialisationFailure);
        co_return;
    }
    _initialisation = Initialisation::pending;
    _initialisationFailure.reset();
    QPointer<RTCVideoRenderer> self(this);
    // The exception is held back until the state is settled and the waiting callers are woken,
    // then thrown on with its own type.
    std::exception_ptr failure;
    try {
        auto creating = createTexture();
        co_await creating;
    } catch (const std::exception& error) {
        failure = std::current_exception();
        if (self)
            self->_initialisationFailure = error.what();
    }
    if (!self)
        co_return;
    // After a failure the state goes back to none, so a later call can try again.
    _initialisation = failure ? Initialisation::none : Initialisation::done;
    emit initialisationSettled();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> RTCVideoRenderer::createTexture() {
    QPointer<RTCVideoRenderer> self(this);
    auto calling = WebRTC::invokeMethod(QStringLiteral("createVideoRenderer"), QVariantMap{});
    const QVariant reply = co_await calling;
    if (!self)
        co_return;
    _textureId = MapReader::of(reply, QStringLiteral("createVideoRenderer")).optionalInteger(QStringLiteral("textureId"));
    // The texture's number names its event channel: texture 5 is heard on RtcWeave/Texture5.
    if (_textureId)
        _subscription = std::make_unique<ObjectEventSubscription>(
            QStringLiteral("RtcWeave/Texture") + QString::number(*_textureId),
            [this](const QString& event, const QVariantMap& map) { onTextureEvent(event, map); });
}

// A null stream detaches the current one by sending empty ids. The new source is stored at once,
// before the engine has answered.
void RTCVideoRenderer::setSrcObject(StreamPtr stream) {
    if (_disposed)
        throw BridgeError("Can't set srcObject: The RTCVideoRenderer is disposed");
    if (!_textureId)
        throw BridgeError("Call initialize before setting the stream");
    _srcObject = stream;
    QVariantMap arguments{{QStringLiteral("textureId"), *_textureId},
                          {QStringLiteral("streamId"), stream ? stream->id : QString()},
                          {QStringLiteral("ownerTag"), stream ? stream->ownerTag : QString()}};
    // Started at once, so quick changes reach the engine in call order.
    attach(std::move(stream), std::move(arguments));
}

QCoro::Task<> RTCVideoRenderer::attach(StreamPtr stream, QVariantMap arguments) {
    QPointer<RTCVideoRenderer> self(this);
    try {
        auto calling = WebRTC::invokeMethod(QStringLiteral("videoRendererSetSrcObject"), std::move(arguments));
        co_await calling;
    } catch (const PlatformError& error) {
        bridgeLog(QStringLiteral("Got exception for RTCVideoRenderer::setSrcObject: ") +
                  (error.message ? *error.message : QStringLiteral("null")));
        co_return;
    } catch (const std::exception& error) {
        // Nobody waits for this call, so the failure can only be reported.
        bridgeLog(QStringLiteral("[rtcweave] RTCVideoRenderer::setSrcObject failed: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    // self has to be tested first, since _disposed is a member of the object that may be gone.
    if (!self || _disposed)
        co_return;
    // With no stream left, size and rotation go back to their defaults too.
    if (!stream) {
        setValue({});
        co_return;
    }
    // Copied after the wait, so sizes and rotations that arrived in the meantime are kept.
    VideoValue value = _value;
    value.renderVideo = rendersVideo();
    setValue(value);
}

void RTCVideoRenderer::onTextureEvent(const QString& event, const QVariantMap& map) {
    if (_disposed)
        return;
    const MapReader r(map, event);
    VideoValue value = _value;
    if (event == QLatin1String("didTextureChangeRotation")) {
        // A missing rotation counts as 0.
        value.rotation = int(r.optionalInteger(QStringLiteral("rotation")).value_or(0));
    } else if (event == QLatin1String("didTextureChangeVideoSize")) {
        value.width = r.number(QStringLiteral("width"));
        value.height = r.number(QStringLiteral("height"));
    } else if (event == QLatin1String("didFirstFrameRendered")) {
        // The first frame changes no dimensions, so this branch returns before _onResize is
        // called.
        value.renderVideo = rendersVideo();
        setValue(value);
        return;
    } else {
        // Statistics go to the shared collector and leave the value alone; unknown events are
        // dropped.
        if (event == QLatin1String("renderStats"))
            VideoRenderStats::instance().add(map);
        return;
    }
    value.renderVideo = rendersVideo();
    setValue(value);
    if (_onResize)
        _onResize();
}

void RTCVideoRenderer::setValue(VideoValue value) {
    _value = value;
    emit valueChanged();
}

QCoro::Task<> RTCVideoRenderer::dispose() {
    if (_disposed)
        co_return;
    // Cancelled before the engine is asked, so no texture event is handled while the request is
    // under way.
    if (_subscription) {
        _subscription->cancel();
        _subscription.reset();
    }
    if (_textureId) {
        QPointer<RTCVideoRenderer> self(this);
        std::optional<QString> failure;
        try {
            auto calling = WebRTC::invokeMethod(QStringLiteral("videoRendererDispose"),
                                                QVariantMap{{QStringLiteral("textureId"), *_textureId}});
            co_await calling;
        } catch (const PlatformError& error) {
            failure = error.message ? *error.message : QStringLiteral("null");
        }
        // Thrown before the texture id is cleared and _disposed is set, so after a failure
        // dispose() can be called again.
        if (failure)
            throw BridgeError((QStringLiteral("Failed to RTCVideoRenderer::dispose: ") + *failure).toStdString());
        if (!self)
            co_return;
        _textureId.reset();
        _disposed = true;
    }
    // Cuts off every listener of valueChanged, whoever connected it.
    disconnect(this, &RTCVideoRenderer::valueChanged, nullptr, nullptr);
}

VideoRenderStats& VideoRenderStats::instance() {
    static VideoRenderStats stats;
    return stats;
}

void VideoRenderStats::add(const QVariantMap& report) {
    // The report is copied into a queued call, so add() returns at once and the signal is emitted
    // later, in the thread this object belongs to.
    QMetaObject::invokeMethod(this, [this, report] { emit reported(report); }, Qt::QueuedConnection);
}

} // namespace rtcweave
