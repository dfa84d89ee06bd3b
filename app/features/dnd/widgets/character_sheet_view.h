#pragma once

#include "core/utils/json.h"
#include "features/dnd/models/tabletop_records.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QSet>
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

struct DiceExpressionRoll;
namespace sheet {
struct D20Roll;
}

class SheetSaver;
class StorageService;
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
    SheetSaver* saver() const;
    // The tabs shown, as their objectNames.
    QStringList tabNames() const;

    // Every die of the sheet; a uniform roll 1..sides from a fresh generator unless replaced.
    using DieRoller = std::function<qint64(qint64 sides)>;
    void setDieRoller(DieRoller roller) { _rollDie = std::move(roller); }
    // Dice expressions (healing potions): the total and its breakdown.
    using ExprRoller = std::function<std::pair<qint64, QString>(const QString& expression)>;
    void setExprRoller(ExprRoller roller);

    // Where a new portrait is uploaded; the app's storage unless replaced.
    void setStorage(StorageService* storage) { _storage = storage; }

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
    QCoro::Task<> chooseSubclass(QString classIndex, qint64 classLevel);
    QCoro::Task<> refreshDomainSpells(qint64 classLevel);
    QCoro::Task<qint64> lookupHitDie(QString className);
    void changeQty(int position, qint64 change);
    void toggleEquipped(int position);
    QCoro::Task<> useItem(int position, QString name);
    QCoro::Task<> addItem();
    QCoro::Task<> importItems();
    QCoro::Task<> browseItems();
    QCoro::Task<> fetchItemMeta(QString name);
    QCoro::Task<> editCoin(QString code);

    // Opens the roll dialog for an attack and/or damage and sends the result; false when the
    // dialog was cancelled.
    QCoro::Task<bool> useAction(QString label, std::optional<qint64> attackBonus,
                                std::optional<QString> damageDice, std::optional<QString> desc);
    QCoro::Task<> useFeature(QString entry);
    QCoro::Task<> showFeatureDetails(QString name, QString desc);
    void setFeatureUsed(const QString& name, qint64 used);
    QCoro::Task<> useActionRecord(int index);
    void bumpActionUse(int index, qint64 delta);
    void removeAction(int index);
    QCoro::Task<> editAction(std::optional<int> index);
    void toggleEffect(const QString& key, bool on);
    QCoro::Task<> castSpell(QString entry);
    QCoro::Task<> addSpells();
    QCoro::Task<> pickAvatar();
    QCoro::Task<> placeAvatar(QByteArray bytes, std::optional<QString> mimeType, QString fileName);
    QCoro::Task<> showArt();
    QString avatarUrl() const { return _avatarUrl; }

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
    // With the dialog's result-only choice: the text without its parenthesised details, public.
    QString applyResultOnly(bool resultOnly, QString text);
    // The d20s of an attack, played as dice while the sheet is shown.
    sheet::D20Roll rollAttackDice(const QString& label, int mode);

    QWidget* header(bool narrow, bool hpInHeader);
    QWidget* leftColumn(bool narrow);
    QWidget* portrait();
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
    QWidget* featureUses(const QString& name);
    QWidget* actionsTab();
    QWidget* actionRow(int index, const Json& record);
    QWidget* attackRow(const QString& line);
    QWidget* weaponRows();
    // One pip per use (at most 12), the remaining ones filled; `text` after them.
    QWidget* usePips(const QString& objectName, qint64 max, qint64 used, const QString& text,
                     std::function<void(bool spend)> tap);
    QWidget* useTile(const QString& objectName, std::function<void()> onTap, const QString& subtitle,
                     const QString& title, bool dimmed = false, QWidget* trailing = nullptr);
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
    bool _uploadingAvatar = false;
    StorageService* _storage = nullptr;
    std::optional<bool> _railOpen;
    bool _builtNarrow = false;
    int _currentTab = 0;
    QHash<QString, int> _scrolls;
    DieRoller _rollDie;
    std::function<DiceExpressionRoll(const QString&)> _rollExpr;
    // The switched-on extra damage of custom attacks, for as long as the sheet is open.
    QSet<QString> _activeEffects;
    QVBoxLayout* _root;
    QWidget* _content = nullptr;
    QTabWidget* _tabs = nullptr;
};

// Opens the sheet in a dialog over `parent`'s window: the whole window below 600 px wide,
// else up to 860 x 640.
CharacterSheetView* openCharacterSheet(QWidget* parent, const Character& character, bool canEdit,
                                       bool startEditing, std::optional<QString> gmUserId);

} // namespace belmiq
