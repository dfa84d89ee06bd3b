/*
 * Reads the IPv4 packets of the loopback interface on a thread of its own, picks out the UDP
 * datagrams that look like RTP and files their arrivals under source port and SSRC. The queries
 * walk that store under the mutex the reader appends with, and narrow it by port and time.
 * portsOf() turns a process id into the ports to ask for. Spans are on CLOCK_MONOTONIC, the clock
 * that stamps the arrivals.
 */
#include "bench/sound/rtp_pacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace belmiq::bench {

namespace {

constexpr double kRtpTicksPerMs = 48.0;
constexpr int kOpusPayloadMin = 96;
constexpr int kFewestPackets = 50;

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

LoopbackRtpWatch::LoopbackRtpWatch() {
    // SOCK_DGRAM strips the link-layer header, so what is read begins at the IP header.
    _socket = ::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
    if (_socket < 0)
        return;
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_IP);
    address.sll_ifindex = int(if_nametoindex("lo"));
    // Index 0 means that the interface was not found, but to bind it means any interface, so it
    // counts as a failure.
    if (address.sll_ifindex == 0 ||
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(_socket);
        _socket = -1;
        return;
    }
    _reader = std::thread([this] { read(); });
}

LoopbackRtpWatch::~LoopbackRtpWatch() {
    // An idle reader looks at _stop about every 100 ms. The socket is closed after the join, so
    // that the thread does not poll a closed descriptor.
    _stop = true;
    if (_reader.joinable())
        _reader.join();
    if (_socket >= 0)
        ::close(_socket);
}

void LoopbackRtpWatch::read() {
    unsigned char packet[2048];
    while (!_stop) {
        pollfd ready{_socket, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        sockaddr_ll from{};
        socklen_t fromSize = sizeof from;
        const ssize_t size =
            ::recvfrom(_socket, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // Taken before the parsing and the lock, so that waiting for a query does not count as
        // lateness.
        const qint64 now = monotonicNs();
        // Loopback shows each packet leaving and arriving; the arrival is the one kept.
        if (size < 20 || from.sll_pkttype != PACKET_HOST)
            continue;
        // The low four bits count 32-bit words: a first byte of 0x45 gives 5 * 4 = 20 bytes. With
        // 8 of UDP and 12 of RTP, the shortest packet kept has 40.
        const int ipHeader = (packet[0] & 0x0f) * 4;
        if ((packet[0] >> 4) != 4 || packet[9] != IPPROTO_UDP || size < ipHeader + 8 + 12)
            continue;
        const unsigned char* udp = packet + ipHeader;
        const unsigned char* rtp = udp + 8;
        const quint16 sourcePort = quint16((udp[0] << 8) | udp[1]);
        // RTP version 2, not RTCP (RFC 5761), a dynamic payload type.
        if ((rtp[0] >> 6) != 2 || (rtp[1] >= 192 && rtp[1] <= 223) || (rtp[1] & 0x7f) < kOpusPayloadMin)
            continue;
        const quint32 rtpTime =
            (quint32(rtp[4]) << 24) | (quint32(rtp[5]) << 16) | (quint32(rtp[6]) << 8) | rtp[7];
        const quint32 ssrc =
            (quint32(rtp[8]) << 24) | (quint32(rtp[9]) << 16) | (quint32(rtp[10]) << 8) | rtp[11];
        const std::lock_guard lock(_mutex);
        _streams[{sourcePort, ssrc}].push_back({now, rtpTime});
    }
}

QSet<quint16> LoopbackRtpWatch::portsOf(qint64 pid) {
    // Open sockets appear as links such as socket:[12345], whose inode 12345 is also in the
    // kernel's UDP table; matching the two finds the ports.
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget().section(QLatin1Char('/'), -1);
        if (target.startsWith(QLatin1String("socket:[")))
            inodes.insert(target.mid(8).chopped(1));
    }
    QSet<quint16> ports;
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return ports;
    table.readLine();
    while (!table.atEnd()) {
        // The local address is address:port in hexadecimal, so 0100007F:1F90 gives port 8080.
        const QStringList fields = QString::fromLatin1(table.readLine()).simplified().split(QLatin1Char(' '));
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        if (fields.size() > 9 && inodes.contains(fields[9]))
            ports.insert(quint16(fields[1].section(QLatin1Char(':'), 1).toUInt(nullptr, 16)));
    }
    return ports;
}

LoopbackRtpWatch::Pacing LoopbackRtpWatch::pacingFrom(const QSet<quint16>& ports, qint64 fromNs,
                                                      qint64 toNs) const {
    const std::lock_guard lock(_mutex);
    // Stays at zero packets when no stream qualifies. The >= below lets a stream with a jitter of
    // exactly 0 replace it.
    Pacing worst;
    for (const auto& [stream, arrivals] : _streams) {
        if (!ports.contains(stream.first))
            continue;
        Pacing pacing;
        const Arrival* previous = nullptr;
        for (const Arrival& arrival : arrivals) {
            if (arrival.ns < fromNs || arrival.ns > toNs)
                continue;
            ++pacing.packets;
            if (previous) {
                // The signed difference survives the wrap of the 32-bit clock: from 4294967000 to
                // 664 is 960 ticks, 20 ms. If the first such pair arrives 23 ms apart, the jitter
                // becomes 3 / 16 = 0.1875 ms and the lateness 3 ms.
                const double sentApartMs =
                    double(qint32(arrival.rtpTime - previous->rtpTime)) / kRtpTicksPerMs;
                const double cameApartMs = double(arrival.ns - previous->ns) / 1e6;
                pacing.jitterMs += (std::abs(cameApartMs - sentApartMs) - pacing.jitterMs) / 16;
                pacing.worstLateMs = std::max(pacing.worstLateMs, cameApartMs - sentApartMs);
            }
            previous = &arrival;
        }
        // A stream of a few packets (one that ended at once) says nothing of the pacing.
        if (pacing.packets >= kFewestPackets && pacing.jitterMs >= worst.jitterMs)
            worst = pacing;
    }
    return worst;
}

int LoopbackRtpWatch::packetsFrom(const QSet<quint16>& ports, qint64 fromNs, qint64 toNs) const {
    const std::lock_guard lock(_mutex);
    int count = 0;
    for (const auto& [stream, arrivals] : _streams)
        if (ports.contains(stream.first))
            for (const Arrival& arrival : arrivals)
                count += arrival.ns >= fromNs && arrival.ns <= toNs;
    return count;
}

double LoopbackRtpWatch::longestSilenceMs(const QSet<quint16>& ports, qint64 fromNs, qint64 toNs) const {
    const std::lock_guard lock(_mutex);
    // The ends of the span stand in as packets: over 0 to 100 ms, arrivals at 30 and 50 leave gaps
    // of 30, 20 and 50, so the result is 50. Sorting merges the streams, whose arrivals
    // interleave.
    std::vector<qint64> times{fromNs, toNs};
    for (const auto& [stream, arrivals] : _streams)
        if (ports.contains(stream.first))
            for (const Arrival& arrival : arrivals)
                if (arrival.ns > fromNs && arrival.ns < toNs)
                    times.push_back(arrival.ns);
    std::sort(times.begin(), times.end());
    qint64 longest = 0;
    for (std::size_t i = 1; i < times.size(); ++i)
        longest = std::max(longest, times[i] - times[i - 1]);
    return double(longest) / 1e6;
}

} // namespace belmiq::bench
