#pragma once

#include "features/dnd/services/srd_service.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QLineEdit;

namespace belmiq {

// Picks any number of spells from one class's reference list or from one source book of the
// wider spell data, filtered by name, level and class; ticks survive every reload.
class SpellPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit SpellPickerDialog(const QString& classIndex, QWidget* parent = nullptr);

    // The ticked spells of the list shown, in its order.
    QList<SrdSpellRef> result() const;
    const std::optional<QList<SrdSpellRef>>& spells() const { return _spells; }
    QCoro::Task<> load();

    void setFiveTools(bool on);
    void setClassFilter(const QString& classIndex);
    void setLevelFilter(std::optional<qint64> level);

signals:
    void changed();

private:
    void redraw();
    QList<SrdSpellRef> filtered() const;

    std::optional<QList<SrdSpellRef>> _spells;
    std::optional<QString> _error;
    QString _query;
    QSet<QString> _selected;
    QString _classFilter;
    std::optional<qint64> _levelFilter;
    bool _useFiveTools = false;
    std::optional<QHash<QString, QString>> _ftIndex;
    QString _ftSource = QStringLiteral("PHB");
    QString _ftClassFilter;
    quint64 _generation = 0;
    QLineEdit* _search = nullptr;
    QWidget* _controls = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _column = nullptr;
};

// Opens the picker modally; none when it is closed without adding.
QCoro::Task<std::optional<QList<SrdSpellRef>>> pickSpells(QWidget* context, QString classIndex);

} // namespace belmiq
