#pragma once

#include "core/utils/json.h"
#include "features/dnd/services/srd_service.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

namespace belmiq {

// The texts an item's reference record gives to the browser's columns and the info dialog.
QString itemTypeText(const Json& record);
QString itemCostText(const Json& record);
QString itemWeightText(const Json& record);
QString itemArmorClassText(const Json& record);
QColor itemRarityColor(const QString& rarity);
// The reference key of an inventory name: a key with "/" as it is, else the name's slug.
QString itemLookupKey(const QString& nameOrIndex);

// The reference equipment and magic items in a table with a search and a mundane/magic filter;
// a row picked closes it with the item's name.
class ItemBrowserDialog : public QDialog {
    Q_OBJECT
public:
    explicit ItemBrowserDialog(QWidget* parent = nullptr);

    std::optional<QString> picked() const { return _picked; }
    const std::optional<QList<SrdMonsterRef>>& items() const { return _items; }
    void setMagicFilter(std::optional<bool> magic);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> load();
    void redraw();
    void fillVisibleRows();
    QCoro::Task<> fillRow(QWidget* row, QString index);

    std::optional<QList<SrdMonsterRef>> _items;
    std::optional<QString> _error;
    QString _query;
    std::optional<bool> _magicFilter;
    std::optional<QString> _picked;
    QVBoxLayout* _column = nullptr;
    QWidget* _body = nullptr;
    QWidget* _chips = nullptr;
    QScrollArea* _area = nullptr;
};

// None when the browser is dismissed.
QCoro::Task<std::optional<QString>> showItemBrowser(QWidget* context);
// One item's reference record; completes when the dialog closes.
QCoro::Task<> showItemInfo(QWidget* context, QString nameOrIndex);

} // namespace belmiq
