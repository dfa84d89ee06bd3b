/*
 * Carries a viewer's watching quality to the sharer. On the viewing side the reporter feeds each
 * status into the collector and hands text lines and JSON summaries to the send callback under two
 * topics. On the sharing side the inbox splits packets by the same topics: lines are escaped and
 * logged, summaries are parsed, reduced to known fields and kept per sender. toJson() and
 * sanitiseViewerMetrics() must agree on key names and types, or a field is dropped silently on
 * arrival.
 */
#include "features/voice/services/share/screen_share_viewer_reports.h"

#include "core/livekit/room_media_session.h"
#include "core/livekit/screen_share_log.h"
#include "core/utils/platform_name.h"

#include <cmath>

namespace belmiq {

void ViewerMetricsCollector::add(const ScreenShareViewerStatus& status) {
    ++_statuses;
    // Width and height come from the same status, the one with the largest area; on a tie the
    // earlier stays. The product is 64-bit so large sizes can't overflow an int.
    if (qint64(status.width) * status.height > qint64(_width) * _height) {
        _width = status.width;
        _height = status.height;
    }
    _fps.add(status.fps);
    _kbps.add(status.kbps);
    _climbing += status.climbing;
    if (status.smoothness) {
        _spread.add(status.smoothness->gapSpreadMs);
        _freezes += status.smoothness->freezes;
        _frozenMs += status.smoothness->frozenMs;
        _dropped += status.smoothness->dropped;
    }
    _plis += status.plis;
    _received += status.packetsReceived;
    _lost += status.packetsLost;
}

Json ViewerMetricsCollector::toJson() const {
    Json json = Json::object();
    json["seconds"] = _statuses;
    json["width"] = _width;
    json["height"] = _height;
    if (_fps.count)
        json["fps"] = _fps.toJson(0);
    if (_kbps.count)
        json["kbps"] = _kbps.toJson(0);
    if (_spread.count)
        json["spread_ms"] = _spread.toJson(1);
    json["climbing_samples"] = _climbing;
    json["freezes"] = _freezes;
    // Rounded to an integer because sanitiseViewerMetrics() drops a fractional frozen_ms.
    json["frozen_ms"] = std::llround(_frozenMs);
    json["dropped"] = _dropped;
    // Loss is a share of received plus lost packets: 990 and 10 give 1.0. With no packets it is
    // 0.0 rather than a division by zero.
    const qint64 sent = _received + _lost;
    json["loss_pct"] = sent > 0 ? screenShareRounded(100.0 * double(_lost) / double(sent), 1) : 0.0;
    json["plis"] = _plis;
    // Lower case, since the sharer's side accepts only a to z here.
    json["platform"] = platformName().toLower().toStdString();
    return json;
}

void ScreenShareViewerReporter::add(const ScreenShareViewerStatus& status) {
    _collector.add(status);
    // The rhythm runs on across the tracks of one watch.
    const int n = ++_statuses;
    if (n % 5 == 0)
        _send(QString::fromLatin1(kScreenShareViewerTopic), status.report().toUtf8());
    if (n % 15 == 0)
        sendSummary();
}

// Resets the collector but not the reporter's own count: if a track ends after 7 statuses, the
// next track's first periodic summary comes at its 8th.
void ScreenShareViewerReporter::finish() {
    sendSummary();
    _collector = {};
}

// The collector isn't cleared here, so a summary covers the track from its start and replaces the
// one before it in the inbox.
void ScreenShareViewerReporter::sendSummary() {
    if (_collector.statuses() < 1)
        return;
    _send(QString::fromLatin1(kScreenShareMetricsTopic),
          QByteArray::fromStdString(_collector.toJson().dump()));
}

// The limit is checked on the escaped text before each character, so a last escape may run past
// it: at 511 of 512, a six-character escape still goes in whole.
QString ScreenShareViewerInbox::logSafe(const QString& text, qsizetype maxChars) {
    QString safe;
    safe.reserve(std::min(text.size(), maxChars) + 8);
    for (const QChar c : text) {
        if (safe.size() >= maxChars) {
            safe += QStringLiteral("…");
            break;
        }
        // Escaping the backslash itself keeps a typed \n apart from a real line break.
        if (c == u'\\')
            safe += QStringLiteral("\\\\");
        else if (c == u'\n')
            safe += QStringLiteral("\\n");
        else if (c == u'\r')
            safe += QStringLiteral("\\r");
        else if (c == u'\t')
            safe += QStringLiteral("\\t");
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                 c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            safe += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            safe += c;
    }
    return safe;
}

void ScreenShareViewerInbox::take(const RoomDataPacket& packet, bool sharing) {
    if (packet.topic == QLatin1String(kScreenShareViewerTopic)) {
        if (!screenShareLogEnabled())
            return;
        const QString sender = packet.senderIdentity.isEmpty() ? QStringLiteral("?") : packet.senderIdentity;
        screenShareLog(QStringLiteral("[ScreenShare] viewer ") + logSafe(sender, 128) + QStringLiteral(": ") +
                       logSafe(QString::fromUtf8(packet.payload), kMaxStatusChars));
        return;
    }
    if (packet.topic != QLatin1String(kScreenShareMetricsTopic))
        return;
    // The identity is the key a summary is kept under, so one without a sender can't be stored.
    // The size is checked before the text is parsed.
    if (packet.senderIdentity.isEmpty() || !sharing || packet.payload.size() > kMaxSummaryBytes)
        return;
    const auto known = std::find_if(_viewers.begin(), _viewers.end(), [&](const auto& viewer) {
        return viewer.first == packet.senderIdentity;
    });
    // A full list still takes updates from identities it holds; only a new one is turned away,
    // until clear().
    if (known == _viewers.end() && _viewers.size() >= kMaxViewers)
        return;
    // With exceptions off, malformed text gives a discarded value, which sanitiseViewerMetrics()
    // refuses as not an object.
    const Json parsed = Json::parse(QString::fromUtf8(packet.payload).toStdString(), nullptr, false);
    const std::optional<Json> summary = sanitiseViewerMetrics(parsed);
    if (!summary)
        return;
    if (known != _viewers.end())
        known->second = *summary;
    else
        _viewers.append({packet.senderIdentity, *summary});
}

std::optional<Json> sanitiseViewerMetrics(const Json& summary) {
    if (!summary.is_object())
        return std::nullopt;
    Json clean = Json::object();
    // Counts are whole and never negative; a wrong type drops just that field.
    for (const char* key :
         {"seconds", "width", "height", "climbing_samples", "freezes", "freezes_without_loss", "frozen_ms",
          "dropped", "plis", "skipped", "repeated", "shown"}) {
        const auto it = summary.find(key);
        if (it != summary.end() && it->is_number_integer() && it->get<qint64>() >= 0 &&
            it->get<qint64>() <= 1'000'000'000)
            clean[key] = *it;
    }
    for (const char* key : {"loss_pct", "pixel_ratio"}) {
        const auto it = summary.find(key);
        if (it != summary.end() && it->is_number() && std::isfinite(it->get<double>()) &&
            it->get<double>() >= 0 && it->get<double>() <= 1e6)
            clean[key] = *it;
    }
    for (const char* key : {"fps", "kbps", "spread_ms", "pull_gap_ms", "convert_ms"}) {
        const auto it = summary.find(key);
        if (it == summary.end() || !it->is_object())
            continue;
        Json series = Json::object();
        for (const char* part : {"mean", "min", "max"}) {
            const auto value = it->find(part);
            if (value != it->end() && value->is_number() && std::isfinite(value->get<double>()))
                series[part] = *value;
        }
        // A series without a valid mean is dropped whole, even with min and max present.
        if (series.contains("mean"))
            clean[key] = series;
    }
    if (const auto route = summary.find("route"); route != summary.end() && route->is_object()) {
        Json routes = Json::object();
        for (const char* name : {"udp", "tcp", "relay-udp", "relay-tcp", "relay-tls"})
            if (const auto count = route->find(name);
                count != route->end() && count->is_number_integer() && count->get<qint64>() >= 0)
                routes[name] = *count;
        if (!routes.empty())
            clean["route"] = routes;
    }
    if (const auto platform = summary.find("platform");
        platform != summary.end() && platform->is_string() && platform->get<std::string>().size() <= 16) {
        const std::string value = platform->get<std::string>();
        if (std::all_of(value.begin(), value.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            clean["platform"] = value;
    }
    // No result makes take() leave a viewer's earlier summary in place.
    if (clean.empty())
        return std::nullopt;
    return clean;
}

} // namespace belmiq
