#pragma once

#include "core/utils/json.h"
#include "features/dnd/services/srd_service.h"

#include <QDialog>
#include <QHash>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QLabel;

namespace belmiq {

// What the picker gives: an SRD list entry or a 5etools monster object.
using PickedMonster = std::variant<SrdMonsterRef, Json>;

// The 5etools rating of a monster: `cr`, or the `cr` entry of an object; "?" when none.
QString fiveToolsRating(const Json& monster);

// Picks a monster from the SRD list or from one 5etools bestiary, filtered by a search text.
class MonsterPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit MonsterPickerDialog(QWidget* parent = nullptr);

    std::optional<PickedMonster> picked() const { return _picked; }
    void setFiveToolsMode(bool fiveTools);
    void chooseSource(const QString& source);
    QString source() const { return _source; }
    bool isFiveToolsMode() const { return _fiveTools; }

private:
    QCoro::Task<> load();
    void refill();

    QLineEdit* _search;
    QPushButton* _srdChip;
    QPushButton* _ftChip;
    QComboBox* _sources;
    QListWidget* _list;
    QLabel* _message;
    QStackedWidget* _body;
    bool _fiveTools = false;
    std::optional<QList<SrdMonsterRef>> _srd;
    std::optional<QHash<QString, QString>> _index;
    QStringList _indexOrder;
    QString _source = QStringLiteral("MM");
    std::optional<QList<Json>> _monsters;
    std::optional<QString> _failure;
    std::optional<PickedMonster> _picked;
};

QCoro::Task<std::optional<PickedMonster>> pickMonster(QWidget* parent);

} // namespace belmiq
