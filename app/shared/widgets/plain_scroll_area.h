#pragma once

class QScrollArea;
class QWidget;

namespace belmiq {

// A frameless scroll area that resizes `content` to its width: how screens and dialogs hold a
// column that may grow taller than the window.
QScrollArea* plainScrollArea(QWidget* content);

} // namespace belmiq
