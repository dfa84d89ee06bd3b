#pragma once

#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace belmiq::testing {

// Where a row of one of the app's painted lists stands now: the widget that takes the pointer
// over it (a scroll area's viewport) and the row's box in that widget's coordinates. The lists
// known: the shared RowListView, the channel column's rows and the chat's message list, whose
// row keys are message ids. None while the row is not placed on screen.
struct ShownRow {
    QWidget* surface = nullptr;
    QRect box;
};

std::optional<ShownRow> shownRowOf(QWidget& list, const QString& key);

} // namespace belmiq::testing
