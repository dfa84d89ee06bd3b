#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace belmiq::bench {

// How evenly a process sends its RTP: every UDP datagram on the loopback interface is seen as it
// arrives (a packet socket, so it needs CAP_NET_RAW; without it available() is false), and the
// RTP ones (SRTP leaves the header in the clear) are kept per stream with their arrival time.
class LoopbackRtpWatch {
public:
    struct Pacing {
        int packets = 0;
        // RFC 3550 interarrival jitter at the end, in ms, on the 48 kHz clock of Opus.
        double jitterMs = 0;
        // The most two packets came further apart than the RTP clock says they were sent.
        double worstLateMs = 0;
    };

    LoopbackRtpWatch();
    ~LoopbackRtpWatch();

    LoopbackRtpWatch(const LoopbackRtpWatch&) = delete;
    LoopbackRtpWatch& operator=(const LoopbackRtpWatch&) = delete;

    bool available() const { return _socket >= 0; }
    // The loopback UDP ports that the sockets of process `pid` are bound to.
    static QSet<quint16> portsOf(qint64 pid);
    // The RTP streams sent from `ports` between two monotonic times (ns), taken together: the
    // worst stream counts.
    Pacing pacingFrom(const QSet<quint16>& ports, qint64 fromNs, qint64 toNs) const;
    // Audio packets sent from `ports` between two monotonic times (ns).
    int packetsFrom(const QSet<quint16>& ports, qint64 fromNs, qint64 toNs) const;
    // The longest time between two packets from `ports` between two monotonic times (ns), in ms;
    // the whole span when none came.
    double longestSilenceMs(const QSet<quint16>& ports, qint64 fromNs, qint64 toNs) const;

private:
    struct Arrival {
        qint64 ns;
        quint32 rtpTime;
    };
    // Source port and SSRC.
    using Stream = std::pair<quint16, quint32>;

    void read();

    int _socket = -1;
    std::atomic<bool> _stop{false};
    std::thread _reader;
    mutable std::mutex _mutex;
    std::map<Stream, std::vector<Arrival>> _streams;
};

} // namespace belmiq::bench
