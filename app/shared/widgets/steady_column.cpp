#include "shared/widgets/steady_column.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace belmiq {

SteadyColumn::SteadyColumn(QScrollArea& scroll)
    : _viewport(scroll.viewport()), _top(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed)),
      _body(new QVBoxLayout) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addItem(_top);
    outer->addLayout(_body);
    outer->addStretch();
    scroll.setWidgetResizable(true);
    // A column never scrolls sideways; a passing horizontal bar would also change the height.
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.setWidget(this);
    _viewport->installEventFilter(this);
}

void SteadyColumn::recentre() {
    // After the layouts took in what was just shown or hidden: only then does the size hint hold it.
    QTimer::singleShot(0, this, &SteadyColumn::centreNow);
}

void SteadyColumn::centreNow() {
    setTop(std::max(0, (_viewport->height() - _body->sizeHint().height()) / 2));
}

void SteadyColumn::setTop(int top) {
    if (top == _top->sizeHint().height())
        return;
    _top->changeSize(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout()->invalidate();
    layout()->activate();
}

bool SteadyColumn::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        const int room = std::max(0, _viewport->height() - _body->sizeHint().height());
        if (_top->sizeHint().height() > room)
            setTop(room);
    }
    return handled;
}

bool SteadyColumn::eventFilter(QObject* watched, QEvent* event) {
    // A scroll bar coming or going changes only the width: that moves nothing.
    if (watched == _viewport && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->oldSize().height() != _viewport->height())
        recentre();
    return QWidget::eventFilter(watched, event);
}

} // namespace belmiq
