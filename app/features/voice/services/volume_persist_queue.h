#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace belmiq {

// Saves per-user volumes 500 ms after their last change, each user on a timer of its own, so
// a slider dragged through many values writes only the last one.
class VolumePersistQueue : public QObject {
public:
    static constexpr qint64 kDelayMs = 500;
    using Writer = std::function<void(const QString& userId, double volume)>;

    explicit VolumePersistQueue(Writer writer, QObject* parent = nullptr);
    ~VolumePersistQueue() override;

    void schedule(const QString& userId, double volume);
    // Writes every pending value now (the session's teardown).
    void flush();
    bool pending(const QString& userId) const { return _pending.contains(userId); }

private:
    void write(const QString& userId);

    Writer _writer;
    QHash<QString, double> _pending;
    QHash<QString, int> _timers;
};

} // namespace belmiq
