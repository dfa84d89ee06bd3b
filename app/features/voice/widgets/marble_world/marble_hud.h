#pragma once

// The heads-up pieces laid over a full-screen marble map: the translucent panel framing a group
// of controls, its small icon button, a place in a bar for a control lent by the view's owner,
// and the margins the display keeps clear of the map.

#include "features/voice/widgets/marble_world/marble_glyphs.h"

#include <QMargins>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>

class QLabel;

namespace belmiq {

struct MarbleHud {
    static QMargins clearInsets(int top = 60) { return QMargins(8, top, 8, 104); }
};

// A child inside `padding` on a rounded translucent fill with a thin brass border and a shadow.
class MarbleHudPanel : public QWidget {
    Q_OBJECT
public:
    explicit MarbleHudPanel(QWidget* parent = nullptr, QMargins padding = QMargins(10, 10, 10, 10),
                            double radius = 14);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
};

// The round clock of the voice-room conquest game: a ring of the round's time left, empty with an
// hourglass while battles hold the round, a check mark once the player has moved.
class MarbleRoundRing : public QWidget {
    Q_OBJECT
public:
    explicit MarbleRoundRing(QWidget* parent = nullptr);
    void set(double fraction, bool moved, bool waiting);
    double value() const { return m_waiting ? 0.0 : std::clamp(m_fraction, 0.0, 1.0); }
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0;
    bool m_moved = false;
    bool m_waiting = false;
};

// The two lines beside the ring: the round (or that the player moved), and what comes next.
class MarbleRoundStatus : public QWidget {
    Q_OBJECT
public:
    explicit MarbleRoundStatus(QWidget* parent = nullptr);
    void set(int round, std::chrono::microseconds left, bool moved, bool waiting);
    // Whole seconds rounded up; a negative time is 0.
    static QString clockText(std::chrono::microseconds left);

private:
    QLabel* m_first;
    QLabel* m_second;
};

// A place in a heads-up bar for a control lent by the view's owner (the voice room's view picker).
// Letting go gives it back, hidden, to the parent it came from, unless another bar has taken it
// since; the bar going away never takes the control with it.
class MarbleHudLentSlot : public QWidget {
    Q_OBJECT
public:
    explicit MarbleHudLentSlot(QWidget* parent = nullptr);
    ~MarbleHudLentSlot() override;
    // None lets the held control go.
    void hold(QWidget* control);
    QWidget* held() const { return m_held; }

private:
    void giveBack();

    QPointer<QWidget> m_held;
    QPointer<QWidget> m_home;
};

// A 36 x 36 icon button with a 20 px glyph in the theme colour `color` gives, redrawn when the
// theme changes.
QToolButton* marbleHudIconButton(QWidget* parent, const QString& key, MarbleGlyph glyph,
                                 const QString& tooltip, QColor (*color)(), std::function<void()> onPress);

} // namespace belmiq
