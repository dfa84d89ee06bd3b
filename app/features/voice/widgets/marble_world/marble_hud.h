#pragma once

// The heads-up pieces laid over a full-screen marble map: the translucent panel framing a group
// of controls, its small icon button, and the margins the display keeps clear of the map.

#include "features/voice/widgets/marble_world/marble_glyphs.h"

#include <QMargins>
#include <QToolButton>
#include <QWidget>
#include <functional>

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

// A 36 x 36 icon button with a 20 px glyph.
QToolButton* marbleHudIconButton(QWidget* parent, const QString& key, MarbleGlyph glyph,
                                 const QString& tooltip, const QColor& color, std::function<void()> onPress);

} // namespace belmiq
