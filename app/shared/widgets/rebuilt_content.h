#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QLayout;
class QWidget;

namespace belmiq {

// A plain, transparent label in the app font at `size`, wrapping.
QLabel* plainLabel(const QString& text, double size, const QColor& colour,
                   QFont::Weight weight = QFont::Normal);

// For a view that rebuilds its content: hides `old` now and deletes it once the event under way
// is done (a click on one of its buttons may be), and puts a new, empty part in its place at the
// end of `host`. Show the new part once it is filled, so that all of it appears at once.
QWidget* replaceContentLater(QWidget* old, QLayout& host);

} // namespace belmiq
