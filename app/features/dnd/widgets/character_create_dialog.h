#pragma once

#include "features/dnd/models/character_builder.h"
#include "features/dnd/models/tabletop_records.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

// The step wizard that builds a new fifth-edition character for a game channel: name, race,
// class, background, skills and languages, abilities, equipment and, for six classes, spells.
// It creates the character once on the last step and closes with it.
class CharacterCreateDialog : public QDialog {
    Q_OBJECT
public:
    explicit CharacterCreateDialog(QString channelId, QWidget* parent = nullptr);

    const WizardPicks& picks() const { return _p; }
    WizardPicks& picks() { return _p; }
    int step() const { return _step; }
    std::optional<Character> created() const { return _created; }
    std::optional<QString> nameError() const { return _nameError; }
    bool submitting() const { return _submitting; }
    // Spell index to description, for the spells of the class's list that have arrived.
    const QHash<QString, QString>& spellDescriptions() const { return _spellDesc; }

    // The die of the ability roll; a fresh uniform generator unless replaced.
    void setDieRoller(std::function<qint64(qint64)> roller) { _rollDie = std::move(roller); }

    // The forward button and Back.
    void next();
    void back();
    void refresh();

private:
    QCoro::Task<> loadSrd();
    QCoro::Task<> loadBackgrounds();
    QCoro::Task<> loadLanguages();
    QCoro::Task<> loadSpells();
    QCoro::Task<> submit();

    QWidget* stepBody();
    QWidget* nameStep();
    QWidget* srdStep(QWidget* (CharacterCreateDialog::*builder)());
    QWidget* raceStep();
    QWidget* classStep();
    QWidget* backgroundStep();
    QWidget* skillsStep();
    QWidget* abilitiesStep();
    QWidget* equipmentStep();
    QWidget* spellsStep();
    QString stepTitle() const;
    QPushButton* optionTile(const QString& objectName, const QString& label, bool selected,
                            std::function<void()> tap);
    QWidget* pickHint(const QString& text);
    void benefitSection(QVBoxLayout* column, const QString& title, const QString& text);
    QString abilityResult(const QString& id) const;
    QString hpAcSummary() const;

    QString _channelId;
    WizardPicks _p;
    int _step = 0;
    std::optional<QString> _nameError;
    bool _submitting = false;
    bool _srdLoading = true;
    std::optional<QString> _srdError;
    QList<SrdRace> _races;
    QList<SrdClass> _classList;
    QList<SrdSubrace> _subraces;
    std::optional<QString> _spellsError;
    QHash<QString, QString> _spellDesc;
    std::optional<QList<SrdBackground>> _backgrounds;
    bool _bgLoading = false;
    std::optional<QString> _bgError;
    QString _bgSearch;
    std::optional<QStringList> _allLanguages;
    std::optional<Character> _created;
    std::function<qint64(qint64)> _rollDie;

    QLabel* _title;
    QLabel* _counter;
    QVBoxLayout* _bodySlot;
    QWidget* _body = nullptr;
    QPushButton* _cancel;
    QPushButton* _back;
    QPushButton* _next;
};

// Shows the wizard for the channel; the created character, or none when dismissed.
QCoro::Task<std::optional<Character>> showCharacterCreateDialog(QWidget* parent, QString channelId);

} // namespace belmiq
