#pragma once

#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace rtcweave::testing {

// A scriptable stand-in for the native engine: records every call on `RtcWeave.Method`
// and answers from a table of replies; lets the test push events on any channel.
class FakeEngine {
public:
    using Answer = std::function<void(const QVariantMap& arguments, belmiq::engine::MethodResult result)>;

    FakeEngine();
    ~FakeEngine();

    void reply(const QString& method, const QVariant& value);
    void fail(const QString& method, const QString& code, std::optional<QString> message);
    void answer(const QString& method, Answer answer);

    // Calls after `initialize`, in order.
    QList<belmiq::engine::MethodCall> calls;
    int initializeCount = 0;
    QVariantMap lastArguments(const QString& method) const;
    QStringList methods() const;

    // Makes `channel` listenable and delivers to its listener.
    void openChannel(const QString& channel);
    void emitEvent(const QString& channel, const QVariant& event);
    void emitError(const QString& channel, const QString& code, const QString& message);

private:
    static std::optional<belmiq::engine::EventSink>& processSink();
    QHash<QString, Answer> _answers;
    QHash<QString, std::optional<belmiq::engine::EventSink>> _sinks;
};

} // namespace rtcweave::testing
