/*
 * Serves the built rows to a list view and chooses, on each refresh, between a full reset and a
 * plain change notice. The keys alone decide this, so a changed title, count or flag reaches the
 * view through dataChanged. data and flags read the stored rows directly and give an empty answer
 * for an index outside them.
 */
#include "features/channels/widgets/channel_list_model.h"

#include "core/testing/semantic_ids.h"

#include <algorithm>

namespace belmiq {

void ChannelListModel::setRows(QList<ChannelListRow> rows) {
    // This form of std::equal takes both ends, so lists of different length compare as unequal.
    const bool sameKeys = std::equal(rows.begin(), rows.end(), _rows.begin(), _rows.end(),
                                     [](const ChannelListRow& a, const ChannelListRow& b) { return a.key == b.key; });
    if (!sameKeys) {
        beginResetModel();
        _rows = std::move(rows);
        endResetModel();
        return;
    }
    _rows = std::move(rows);
    // Two empty lists also have equal keys, and then there is no last row to name in the signal.
    if (!_rows.isEmpty())
        emit dataChanged(index(0), index(int(_rows.size()) - 1));
}

int ChannelListModel::indexOfKey(const QString& key) const {
    for (qsizetype i = 0; i < _rows.size(); ++i)
        if (_rows[i].key == key)
            return int(i);
    return -1;
}

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const ChannelListRow& row = _rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::ToolTipRole:
        return row.kind == ChannelListRow::Kind::channel || row.kind == ChannelListRow::Kind::thread ? row.title
                                                                                                    : QVariant();
    case SemanticIdRole:
        return row.kind == ChannelListRow::Kind::channel ? SemanticIds::channelRow(row.channel.id) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return row.kind == ChannelListRow::Kind::channel ? SemanticIds::channelRow(row.channel.id) : QVariant();
    case KeyRole:
        return row.key;
    default:
        return {};
    }
}

Qt::ItemFlags ChannelListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return Qt::NoItemFlags;
    const ChannelListRow& row = _rows[index.row()];
    // Rows that cannot be selected stay enabled, so the view does not treat them as disabled.
    return row.isSelectable() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

} // namespace belmiq
