#pragma once

#include "features/voice/services/share/screen_share_viewer_status.h"

#include <QWidget>
#include <optional>

namespace belmiq {

// How a watched share arrives: its size, rate and bitrate, that it is still improving, and a
// second line when frames come unevenly or freeze. Shows nothing before the first status.
class ScreenShareQualityBadge : public QWidget {
    Q_OBJECT
public:
    explicit ScreenShareQualityBadge(QWidget* parent = nullptr);
    void setStatus(const std::optional<ScreenShareViewerStatus>& status);

    // The first line, with the improving label in front while climbing.
    static QString firstLine(const ScreenShareViewerStatus& status);
    // The line of an uneven status.
    static QString unevenLine(const ScreenShareViewerStatus& status);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ScreenShareViewerStatus> _status;
};

} // namespace belmiq
