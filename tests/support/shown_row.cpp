/*
 * Asks each known list type for the row's rectangle in its own way, then puts every result through
 * one visibility check.
 */
#include "tests/support/shown_row.h"

#include "features/channels/widgets/channel_rows_view.h"
#include "features/chat/widgets/message_list_view.h"
#include "shared/widgets/row_list_view.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace belmiq::testing {

std::optional<ShownRow> shownRowOf(QWidget& list, const QString& key) {
    ShownRow row;
    if (auto* rows = qobject_cast<RowListView*>(&list)) {
        row = {rows->viewport(), rows->rowRect(key)};
    } else if (auto* channels = qobject_cast<ChannelRowsView*>(&list)) {
        row = {channels->viewport(), channels->rowRect(key)};
    } else if (auto* messages = qobject_cast<MessageListView*>(&list)) {
        row = {messages, messages->rowRect(key).value_or(QRect())};
    } else if (auto* tree = qobject_cast<QTreeWidget*>(&list)) {
        row.surface = tree->viewport();
        // Of several matches that are not hidden the last one wins; no match leaves the box null.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, kTreeRowKeyRole).toString() == key && !(*it)->isHidden())
                row.box = tree->visualItemRect(*it);
    } else {
        return std::nullopt;
    }
    // Placed, and at least partly in view.
    row.box = row.box.intersected(row.surface->rect());
    // The caller gets the clipped box: in a surface 200 high, a row 40 high at y 180 comes back 20
    // high, and one at y 200 is empty.
    if (row.box.isEmpty())
        return std::nullopt;
    return row;
}

} // namespace belmiq::testing
