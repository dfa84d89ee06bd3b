#pragma once

#include "core/utils/json.h"
#include "features/dnd/models/tabletop_records.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class QDialog;
class QLabel;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace belmiq {

class SheetSaver;
class TabletopProviders;
struct Skill5e;

// The full character sheet of a game channel's character, for its owner or the game master:
// a working copy of the sheet document that every control edits and that saves itself
// (debounced), the header, the left column of vital numbers and the tabs. Rolls go to the
// character's channel as chat messages.
class CharacterSheetView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowWidth = 520;

    CharacterSheetView(Character character, bool canEdit, bool startEditing, std::optional<QString> gmUserId,
                       TabletopProviders& providers, QWidget* parent = nullptr);
    ~CharacterSheetView() override;

    const Json& doc() const;
    const Character& character() const { return _character; }
    QString name() const { return _name; }
    bool canEdit() const { return _canEdit; }
    bool editing() const { return _editing; }
    bool narrow() const;
    bool railShown() const;
    SheetSaver* saver() const { return _saver; }
    // The tabs shown, as their objectNames.
    QStringList tabNames() const;

    // Every die of the sheet; a uniform roll 1..sides from a fresh generator unless replaced.
    using DieRoller = std::function<qint64(qint64 sides)>;
    void setDieRoller(DieRoller roller) { _rollDie = std::move(roller); }
    // Dice expressions (healing potions): the total and its breakdown.
    using ExprRoller = std::function<std::pair<qint64, QString>(const QString& expression)>;
    void setExprRoller(ExprRoller roller) { _rollExpr = std::move(roller); }

    void toggleEditMode();
    void toggleRail();

    // Operations of the controls, public for the sheet's dialogs and tests.
    void persist();
    QCoro::Task<std::optional<QString>> prompt(QString title, QString initial, bool multiline = false,
                                               bool number = false);
    // The prompt on the numeric keyboard; none when cancelled or not a whole number.
    QCoro::Task<std::optional<qint64>> promptInteger(QString title, qint64 current);
    QCoro::Task<> editStringField(QString label, QString key, bool multiline = false);
    QCoro::Task<> editIntField(QString label, QString key, qint64 fallback, qint64 max, qint64 min);
    QCoro::Task<> editName();
    QCoro::Task<> editAbility(QString id);
    void toggleSkill(const QString& id, bool wasProficient);
    void toggleCondition(const QString& id, bool wasActive);
    QCoro::Task<> addListEntry(QString title, QString key);
    QCoro::Task<> editListEntry(QString title, QString key, int index);
    void removeListEntry(const QString& key, int index);
    QCoro::Task<> pickSrdEntries(QString title, QString key);

    QCoro::Task<> sendRoll(QString text);
    QCoro::Task<> shareToChat(QString text);
    QCoro::Task<> rollToChat(QString label, qint64 modifier);
    QCoro::Task<std::optional<qint64>> configuredD20(QString label, qint64 modifier);

    void setHp(std::optional<qint64> current, std::optional<qint64> temp);
    QCoro::Task<> hpDialog();
    QCoro::Task<> editHpMax();
    QCoro::Task<bool> confirm(QString title, QString body);
    QCoro::Task<> shortRest();
    QCoro::Task<> longRest();
    QCoro::Task<> spendHitDie();
    QCoro::Task<> rollDeathSave();
    void setResourceUsed(int position, qint64 used);
    // One level more, up to the highest level.
    QCoro::Task<> levelUp();
    QCoro::Task<> abilityScoreIncrease();
    QCoro::Task<qint64> lookupHitDie(QString className);
    void changeQty(int position, qint64 change);
    void toggleEquipped(int position);
    QCoro::Task<> useItem(int position, QString name);
    QCoro::Task<> addItem();
    QCoro::Task<> importItems();
    QCoro::Task<> editCoin(QString code);

signals:
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Json& d();
    void refresh();
    void takeRemoteCopy();
    void notice(const QString& text);
    void showRollResult(QString text);

    QWidget* header(bool narrow, bool hpInHeader);
    QWidget* leftColumn(bool narrow);
    QWidget* hpBlock();
    QWidget* deathSavesBlock();
    QWidget* hitDiceBlock();
    QWidget* restButtons();
    QWidget* resourcesBlock();
    QWidget* mainTab();
    QWidget* inventoryTab();
    QWidget* itemRow(int position, const QString& name, qint64 count);
    QWidget* spellsTab();
    QWidget* featuresTab();
    QWidget* effectsTab();
    QWidget* bioTab();
    QWidget* sectionTitle(const QString& title, QWidget* trailing = nullptr);
    QWidget* statRow(const QString& label, const QString& value);
    QWidget* editSectionHeader(const QString& title, const QString& key);
    QWidget* editableLine(const QString& title, const QString& key, int index, const QString& text);
    void addChipSection(QVBoxLayout* column, const QString& title, const QString& key);
    QWidget* conditionCell(const QString& id, bool active, const QString& prefix);
    QScrollArea* scrolling(QWidget* content, const QString& name);
    // A dialog over the sheet's window with its title in bold at the top of `column`.
    QDialog* titledDialog(const QString& objectName, const QString& title, QVBoxLayout*& column);

    Character _character;
    bool _canEdit;
    std::optional<QString> _gmUserId;
    TabletopProviders& _providers;
    QPointer<SheetSaver> _saver;
    bool _editing;
    QString _name;
    QString _avatarUrl;
    std::optional<bool> _railOpen;
    bool _builtNarrow = false;
    int _currentTab = 0;
    QHash<QString, int> _scrolls;
    DieRoller _rollDie;
    ExprRoller _rollExpr;
    QVBoxLayout* _root;
    QWidget* _content = nullptr;
    QTabWidget* _tabs = nullptr;
};

// Opens the sheet in a dialog over `parent`'s window: the whole window below 600 px wide,
// else up to 860 x 640.
CharacterSheetView* openCharacterSheet(QWidget* parent, const Character& character, bool canEdit,
                                       bool startEditing, std::optional<QString> gmUserId);

} // namespace belmiq
