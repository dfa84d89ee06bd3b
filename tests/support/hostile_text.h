#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace belmiq::testing {

// Names, titles and texts a member or a server could choose that look like markup: bold, a
// picture from a local file, a link into the app, and a 50 KB table nest that stalls a rich
// text layout.
QStringList hostileTexts();

// Renders `screen` and checks that its visible labels showing `text` show it as written, and that
// at least one of them does: a plain label holds it (or, elided, its start), a rich one escaped it.
// Returns a failure message, or an empty string.
QString shownAsWritten(QWidget& screen, const QString& text);

} // namespace belmiq::testing
