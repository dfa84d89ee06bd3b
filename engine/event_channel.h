#pragma once

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

namespace belmiq::engine {

// The native side's handle on one listener; silent once the listener cancelled.
class EventSink {
public:
    struct Target {
        std::function<void(const QVariant&)> onEvent;
        std::function<void(const QString&, const QString&, const QVariant&)> onError;
        std::function<void()> onEnd;
        bool active = true;
    };

    explicit EventSink(std::shared_ptr<Target> target);

    void success(const QVariant& event) const;
    void error(const QString& code, const QString& message, const QVariant& details = {}) const;
    void endOfStream() const;

private:
    std::shared_ptr<Target> _target;
};

struct StreamHandler {
    std::function<void(const QVariant& arguments, EventSink sink)> onListen;
    std::function<void(const QVariant& arguments)> onCancel;
};

// The app's end of a named event stream from the native side.
class EventChannel : public QObject {
    Q_OBJECT
public:
    explicit EventChannel(QString name, QObject* parent = nullptr);
    ~EventChannel() override;

    const QString& name() const { return _name; }
    bool isListening() const { return _target != nullptr; }

    // Starts listening; a second call restarts with the new arguments.
    void listen(const QVariant& arguments = {});
    void cancel();

signals:
    void event(const QVariant& event);
    void error(const QString& code, const QString& message, const QVariant& details);
    void done();

private:
    QString _name;
    QVariant _arguments;
    std::shared_ptr<EventSink::Target> _target;
};

} // namespace belmiq::engine
