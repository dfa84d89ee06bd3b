#pragma once

#include "features/channels/widgets/channel_list_rows.h"

#include <QAbstractListModel>

namespace belmiq {

// The column's lines as a list model. Rows with the same keys in the same order are updated in
// place, so a reload that changes only marks repaints without resetting the view.
class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SemanticIdRole = Qt::UserRole + 1, KeyRole };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<ChannelListRow> rows);
    const QList<ChannelListRow>& rows() const { return _rows; }
    const ChannelListRow& rowAt(int row) const { return _rows[row]; }
    // The row of a key, or -1.
    int indexOfKey(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ChannelListRow> _rows;
};

} // namespace belmiq
