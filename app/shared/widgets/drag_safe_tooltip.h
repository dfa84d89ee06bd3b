#pragma once

#include <QObject>

class QWidget;

namespace belmiq {

// Lets only a resting pointer open the tooltip of the widget it watches: while a button is
// held (a press, a long press, a drag) the tooltip stays shut, and a press closes an open one,
// so dragging the widget never pops it. The text stays the widget's own toolTip().
class DragSafeTooltip : public QObject {
    Q_OBJECT
public:
    // Owned by `child`.
    explicit DragSafeTooltip(QWidget* child);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace belmiq
