#pragma once

#include "shared/avatar/user_avatar.h"
#include "shared/utils/sparks_levels.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace belmiq {

class ClockAnimation;

// One public supporter of a community.
struct SparksSupporter {
    SparksSupporter(QString name, QString avatarUrl, qint64 total, QString userId = {},
                    std::optional<QString> hatId = std::nullopt)
        : name(std::move(name))
        , avatarUrl(std::move(avatarUrl))
        , total(total)
        , userId(std::move(userId))
        , hatId(std::move(hatId)) {}

    QString name; // the caller writes "Anonymous" when no name is known
    QString avatarUrl;
    qint64 total = 0;
    QString userId;               // whose worn weapon the avatar holds
    std::optional<QString> hatId; // the hat the profile says they wear
};

// A supporter's round avatar (the picture, else the name's first grapheme) in a ring of the given
// colour, wearing their hat and weapon with room for them on every side.
class SupporterAvatar : public QWidget {
public:
    SupporterAvatar(const SparksSupporter& who, QColor ring, double radius, QWidget* parent = nullptr);
    // Where the picture's circle is, inside the ring.
    QRectF circle() const { return _circle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UserAvatarSpec _spec;
    QColor _ring;
    QRectF _circle;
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
