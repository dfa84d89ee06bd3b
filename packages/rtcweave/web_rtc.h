#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

namespace rtcweave {

inline constexpr char kMethodChannel[] = "RtcWeave.Method";
inline constexpr char kEventChannel[] = "RtcWeave.Event";

// The native side answered a call with an error.
class PlatformError : public std::runtime_error {
public:
    PlatformError(QString code, std::optional<QString> message);
    QString code;
    // None when the native side sent no message.
    std::optional<QString> message;
};

// The native side has no handler for the method.
class MissingPluginError : public std::runtime_error {
public:
    explicit MissingPluginError(const QString& method);
};

// A reply or event without a field it needs, or with a field of another type.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation's failure as its caller sees it ("Unable to ...", "... return null ...").
class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one method channel to the native engine, initialised once per process.
class WebRTC {
public:
    // Initialises on first use (and after a failed initialisation), then calls the method.
    static QCoro::Task<QVariant> invokeMethod(QString method, std::optional<QVariantMap> arguments = std::nullopt);
    static QCoro::Task<> initialize(QVariantMap options);
    static bool initialized();
    // Whether a native engine serves the bridge's method channel (the runner registers one);
    // without it every call ends in MissingPluginError.
    static bool hasEngine();
    // Lets a test start again from an uninitialised bridge.
    static void resetForTesting();
};

// invokeMethod whose error replies read "Unable to <label>: <message>".
QCoro::Task<QVariant> invokeWrapped(QString label, QString method, std::optional<QVariantMap> arguments = std::nullopt);

// The raw call on the method channel: the reply's value, or PlatformError / MissingPluginError.
QCoro::Task<QVariant> callMethodChannel(QString method, QVariant arguments);

} // namespace rtcweave
