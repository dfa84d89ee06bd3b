#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace belmiq {

// Paces the question whether a server that does not answer is a suspended hosted server: one
// check at a time per server, none after an answer (or a "not found") until reset, and after
// any other failure the next one 30 s later.
class HostingCheckGate {
public:
    static constexpr qint64 kRetryAfterMs = 30000;

    bool mayAsk(const QString& serverId, qint64 nowMs) const;
    void setInFlight(const QString& serverId, bool inFlight);
    // `notFound`: the core hosts no such server, which is an answer too.
    void failed(const QString& serverId, qint64 nowMs, bool notFound);
    void answered(const QString& serverId);
    // Forgets the answers and retry times; a check in flight stays marked until it ends.
    void reset();

private:
    QSet<QString> _answered;
    QSet<QString> _inFlight;
    QHash<QString, qint64> _retryAtMs;
};

} // namespace belmiq
