#pragma once

#include "features/dnd/models/rule_tables.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;

namespace belmiq {

// What the player chose before a roll of the character sheet.
struct RollConfig {
    int mode = 0; // 1 advantage, 0 normal, -1 disadvantage
    qint64 bonus = 0;
    RollVisibility visibility = RollVisibility::everyone;
    bool asCharacter = true;
    bool resultOnly = false;
};

// "+3" and "-2" read as 3 and -2; anything else (letters, fractions, nothing) as 0.
qint64 parseSignedBonus(const QString& text);
// "1d20 + 5", "1d20 − 1".
QString d20Formula(qint64 modifier);

// The two choices every opening of the dialog shares for the run.
struct RollDialogMemory {
    static bool rollAsCharacter;
    static bool resultOnly;
};

class RollDialog : public QDialog {
    Q_OBJECT
public:
    RollDialog(QString characterName, RollVisibility visibility, qint64 modifier, QString title,
               std::optional<QString> warning, bool damage, std::optional<QString> formula,
               QWidget* parent = nullptr);

    std::optional<RollConfig> result() const { return _result; }
    void submit(int mode);

private:
    RollVisibility _visibility;
    QLineEdit* _bonus;
    std::optional<RollConfig> _result;
};

// Opens the dialog modally; none when it is dismissed without choosing.
QCoro::Task<std::optional<RollConfig>> showRollDialog(QWidget* context, QString characterName,
                                                      RollVisibility visibility, qint64 modifier,
                                                      QString title, std::optional<QString> warning,
                                                      bool damage = false,
                                                      std::optional<QString> formula = std::nullopt);

} // namespace belmiq
