#pragma once

#include "shared/utils/sparks_levels.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace belmiq {

class ClockAnimation;

// The tiny chip after a member's name: the level's glyph on a tinted gradient, glowing from
// level 5 up. Painted by the row that shows it.
class SparksLevelIcon {
public:
    static QSizeF size(double height = 16);
    static void paint(QPainter& painter, const QPointF& topLeft, const SparksLevel& level,
                      double height = 16);
    // "Supporter level: {name}".
    static QString tooltip(const SparksLevel& level);
};

// The endless four-second phase of the top badges' pulse, 0..1, on the app's clock.
class SparksShine : public QObject {
    Q_OBJECT
public:
    explicit SparksShine(QObject* parent = nullptr);
    double phase() const;

signals:
    void ticked(double phase);

private:
    ClockAnimation* _run;
};

// The level pill of the wallet screens: glyph and name; levels 5 to 8 pulse their glow twice in
// every four seconds.
class SparksLevelBadge : public QWidget {
    Q_OBJECT
public:
    SparksLevelBadge(SparksLevel level, bool compact = false, bool onDark = false, QWidget* parent = nullptr);

    bool isAnimated() const { return _shine != nullptr; }
    // The glow's opacity at a phase of the pulse: 0.25 + 0.2 |sin(2 pi t)|.
    static double glowOpacity(double phase);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SparksLevel _level;
    bool _compact;
    bool _onDark;
    SparksShine* _shine = nullptr;
};

} // namespace belmiq
