#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

namespace belmiq {

// Where a view of a received video tells the size it shows it at, in device pixels; an empty
// size: it no longer shows it.
using VideoShownReport = std::function<void(const QObject* view, QSize shown)>;

// The sizes the views of received videos show them at, per track. The server is asked to send
// each track at the largest of its views' sizes, and at 0×0 once no view shows it. A request goes
// out once per change and once per event-loop turn, however many views resize within it.
class ShownVideoSizes : public QObject {
    Q_OBJECT
public:
    using Ask = std::function<void(const QString& trackSid, QSize size)>;
    explicit ShownVideoSizes(Ask ask, QObject* parent = nullptr);

    // `view` shows the track at `shown` device pixels; an empty size: it no longer shows it.
    void show(const QString& trackSid, const QObject* view, QSize shown);
    // A new connection to the server starts from its own choice of size: every shown track is
    // asked for again.
    void askAgain();

private:
    struct Track {
        QHash<const QObject*, QSize> views;
        std::optional<QSize> asked;
    };
    void markChanged(const QString& trackSid);
    void askChanged();

    Ask _ask;
    QHash<QString, Track> _tracks;
    QSet<QString> _changed;
};

} // namespace belmiq
