#pragma once

#include "core/theme/shadow_painter.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace belmiq {

// The shadows of a widget that sits in a layout, painted by a sibling stacked under it and as
// large as the widget plus the shadows' reach, so that they may fall over the layout's margins
// instead of being cut at the widget's edge. It follows the widget's parent, geometry and
// visibility, never takes the pointer and goes with the widget.
class CastShadow : public QWidget {
    Q_OBJECT
public:
    CastShadow(QWidget& caster, qreal cornerRadius, QList<BoxShadow> shadows);

    void setShadows(QList<BoxShadow> shadows);
    // For a caster that draws its box inside its own edges: the box is its geometry less `inset`.
    void setCasterInset(const QMargins& inset);
    const QList<BoxShadow>& shadows() const { return _shadows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> _caster;
    qreal _cornerRadius;
    QList<BoxShadow> _shadows;
    QMargins _inset;
    int _reach = 0;
};

} // namespace belmiq
