#pragma once

#include <QRect>
#include <QString>
#include <Qt>
#include <optional>

class QWidget;

namespace belmiq::testing {

// Where a row of one of the app's painted lists stands now: the widget that takes the pointer
// over it (a scroll area's viewport) and the row's box in that widget's coordinates. The lists
// known: the shared RowListView, the channel column's rows and the chat's message list, whose
// row keys are message ids, and the trees of the app's dialogs (the share sheet's destinations),
// whose rows carry their key in kTreeRowKeyRole. None while the row is not placed on screen.
struct ShownRow {
    QWidget* surface = nullptr;
    QRect box;
};

inline constexpr int kTreeRowKeyRole = Qt::UserRole + 1;

std::optional<ShownRow> shownRowOf(QWidget& list, const QString& key);

} // namespace belmiq::testing
