#pragma once

#include "core/utils/json.h"
#include "features/voice/services/share/screen_share_metrics.h"
#include "features/voice/services/share/screen_share_viewer_status.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace belmiq {

struct RoomDataPacket;

inline constexpr auto kScreenShareViewerTopic = "belmiq.screen_share_viewer";
inline constexpr auto kScreenShareMetricsTopic = "belmiq.screen_share_metrics";

// A viewer's running summary of one watched share, sent to the sharer.
class ViewerMetricsCollector {
public:
    void add(const ScreenShareViewerStatus& status);
    int statuses() const { return _statuses; }
    Json toJson() const;

private:
    int _statuses = 0;
    int _width = 0, _height = 0;
    MetricSeries _fps, _kbps, _spread;
    int _climbing = 0, _freezes = 0, _dropped = 0, _plis = 0;
    double _frozenMs = 0;
    qint64 _received = 0, _lost = 0;
};

// The viewer's side: every 5th status goes to the sharer as a line, every 15th (and the last
// at close or when the watched track changes) as the summary of the track's statuses.
class ScreenShareViewerReporter {
public:
    using Send = std::function<void(const QString& topic, const QByteArray& payload)>;
    explicit ScreenShareViewerReporter(Send send)
        : _send(std::move(send)) {}

    void add(const ScreenShareViewerStatus& status);
    // The watched track changed or the viewer closed: the summary so far, when there is one.
    void finish();

private:
    void sendSummary();
    Send _send;
    ViewerMetricsCollector _collector;
    int _statuses = 0;
};

// The sharer's side: status lines go to the share log, summaries are kept for up to 8 viewers.
class ScreenShareViewerInbox {
public:
    static constexpr int kMaxViewers = 8;
    static constexpr qsizetype kMaxSummaryBytes = 4096;
    // Longest status line that reaches the share log; a viewer's text is its own.
    static constexpr qsizetype kMaxStatusChars = 512;

    // `sharing`: a share runs, so summaries are taken.
    void take(const RoomDataPacket& packet, bool sharing);
    void clear() { _viewers.clear(); }
    const QList<QPair<QString, Json>>& viewers() const { return _viewers; }

    // A remote text made safe for a log line: control characters escaped, bounded.
    static QString logSafe(const QString& text, qsizetype maxChars);

private:
    QList<QPair<QString, Json>> _viewers;
};

// The known fields of a viewer's summary with their types; anything else is dropped.
std::optional<Json> sanitiseViewerMetrics(const Json& summary);

} // namespace belmiq
