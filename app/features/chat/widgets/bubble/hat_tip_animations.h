#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace belmiq {

class ClockAnimation;

// The hat tips under way in one list of tip lines, by row key: a line tips its hat once when it
// is first shown, and again when it is tapped or the pointer enters it.
class HatTipAnimations : public QObject {
    Q_OBJECT
public:
    explicit HatTipAnimations(QObject* parent = nullptr);

    // Tips now, from the start of the run.
    void play(const QString& key);
    // Tips the first time a line is asked for; later calls do nothing.
    void playOnce(const QString& key);
    // 0 at rest, 1 at the tip's peak.
    double strength(const QString& key) const;

signals:
    void ticked(const QString& key);

private:
    QHash<QString, ClockAnimation*> _running;
    QSet<QString> _played;
};

} // namespace belmiq
