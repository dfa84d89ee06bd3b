#pragma once

#include <QEvent>
#include <QWidget>

namespace belmiq::testing {

// How many paint events a widget and everything inside it got since this began to count.
class SubtreePaints : public QObject {
public:
    explicit SubtreePaints(QWidget& root) {
        root.installEventFilter(this);
        for (QWidget* child : root.findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace belmiq::testing
