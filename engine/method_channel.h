#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace belmiq::engine {

struct MethodCall {
    QString method;
    QVariant arguments;
};

// What came back from the native side for one call.
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;

    static MethodReply success(const QVariant& value);
    static MethodReply error(const QString& code, const QString& message, const QVariant& details = {});
    static MethodReply notImplemented();

    bool isSuccess() const { return kind == Kind::Success; }
};

using MethodReplyCallback = std::function<void(const MethodReply&)>;

// Handed to a native handler; it answers once, at once or later. When every copy
// is gone without an answer the caller gets "not implemented", so no caller waits forever.
class MethodResult {
public:
    explicit MethodResult(MethodReplyCallback deliver);

    void success(const QVariant& value = {}) const;
    void error(const QString& code, const QString& message, const QVariant& details = {}) const;
    void notImplemented() const;

private:
    struct State;
    void answer(const MethodReply& reply) const;
    std::shared_ptr<State> _state;
};

using MethodCallHandler = std::function<void(const MethodCall&, MethodResult)>;

// The app's end of a named channel to the native side.
class MethodChannel {
public:
    explicit MethodChannel(QString name);

    const QString& name() const { return _name; }

    // Delivers the call on the next turn of the event loop. The reply is dropped
    // when `context` is destroyed first.
    void invokeMethod(const QString& method, const QVariant& arguments, QObject* context,
                      MethodReplyCallback onReply) const;

private:
    QString _name;
};

} // namespace belmiq::engine
