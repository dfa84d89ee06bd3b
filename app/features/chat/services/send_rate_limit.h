#pragma once

#include <QList>

namespace belmiq {

// At most kMaxSends sends within any kWindowMs on the app's monotonic clock. A send that is
// let through counts whatever it turns out to be.
class SendRateLimit {
public:
    static constexpr int kMaxSends = 10;
    static constexpr qint64 kWindowMs = 10000;

    // True, and counted, when fewer than kMaxSends sends lie within the window; a send exactly
    // kWindowMs old still counts.
    bool admit();

private:
    QList<qint64> _recentSends; // oldest first
};

} // namespace belmiq
