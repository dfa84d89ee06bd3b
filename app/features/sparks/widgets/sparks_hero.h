#pragma once

#include "features/sparks/widgets/sparks_icons.h"
#include "shared/widgets/people_icons.h"

#include <QWidget>
#include <variant>

class QLabel;

namespace belmiq {

class ClockAnimation;
class SparksShine;

// A number that counts to its value in 900 ms (ease-out), and from the shown number on later
// changes: white, 40 px, tabular figures so the width stays put.
class SparksCount : public QWidget {
    Q_OBJECT
public:
    explicit SparksCount(qint64 value = 0, double textSize = 40, QWidget* parent = nullptr);

    void setValue(qint64 value);
    qint64 value() const { return _to; }
    qint64 shown() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _textSize;
    double _from = 0;
    qint64 _to = 0;
    ClockAnimation* _run;
};

// The coloured header card of the wallet screens: a glowing spark, the counting balance, a
// caption and an optional extra line, under a sheen that crosses the card every four seconds.
class SparksHero : public QWidget {
    Q_OBJECT
public:
    SparksHero(qint64 balance, const QString& caption, QWidget* extra = nullptr, QWidget* parent = nullptr);

    void setBalance(qint64 balance);
    SparksCount* count() const { return _count; }
    double phase() const;
    // Where the sheen's bright band crosses, as a fraction of the card's width (0.5 is the
    // middle); outside 0..1 it is off the card.
    static double sheenCentre(double phase) { return 0.5 + (2 * phase - 1); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SparksCount* _count;
    SparksShine* _shine;
    QWidget* _sheen;
    QWidget* _spark = nullptr;
};

// A small heading of the wallet screens: an icon and a title, with room above and below.
class SparksSection : public QWidget {
    Q_OBJECT
public:
    using Icon = std::variant<PeopleIcon, SparksIcon>;
    SparksSection(const QString& title, Icon icon, QWidget* parent = nullptr);

    QString title() const { return _title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _title;
    Icon _icon;
};

void paintSparksIconOf(QPainter& painter, const SparksSection::Icon& icon, const QRectF& box,
                       const QColor& color);

} // namespace belmiq
