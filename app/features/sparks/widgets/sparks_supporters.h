#pragma once

#include "shared/utils/sparks_levels.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace belmiq {

class ClockAnimation;

// One public supporter of a community.
struct SparksSupporter {
    QString name; // the caller writes "Anonymous" when no name is known
    QString avatarUrl;
    qint64 total = 0;
};

// One person's level in one community and the way to the next: a line of text and a bar that
// fills to the progress in 800 ms.
class LevelProgress : public QWidget {
    Q_OBJECT
public:
    LevelProgress(qint64 total, QList<SparksLevel> ladder, QWidget* parent = nullptr);

    // The text at the end of the first line: "{left} to {name}" or "Top level reached".
    QString nextText() const;
    QColor barColor() const;
    double target() const;
    // The filled fraction shown now.
    double shownFraction() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 _total;
    QList<SparksLevel> _ladder;
    ClockAnimation* _fill;
};

// A community's supporters: the first three on a podium (second, first, third), then numbered
// rows from #4 on, each with the level its total reaches on the ladder.
class SupportersBoard : public QWidget {
    Q_OBJECT
public:
    SupportersBoard(QList<SparksSupporter> supporters, QList<SparksLevel> ladder, QWidget* parent = nullptr);

    // The podium's places from left to right (1 for first place).
    QList<int> podiumOrder() const;
    int rowCount() const;
};

} // namespace belmiq
