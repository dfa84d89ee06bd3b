/*
 * Wraps a widget in a frameless scroll area that resizes it with the viewport and owns it.
 */
#include "shared/widgets/plain_scroll_area.h"

#include <QScrollArea>

namespace belmiq {

QScrollArea* plainScrollArea(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

} // namespace belmiq
