#pragma once

#include "core/models/channel.h"
#include "features/dnd/models/tabletop_records.h"
#include "features/dnd/widgets/monster_picker_dialog.h"

#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace belmiq {

class DiceBox;
class ProfileService;
class TabletopProviders;
class TabletopAvatar;

// The views of the character creation wizard and the full character sheet, which the panel
// opens; until they are built the panel asks for a name and shows the summary instead.
struct CharacterViewSeams {
    // Shows the wizard for the channel; the created character, or none when dismissed.
    std::function<QCoro::Task<std::optional<Character>>(QWidget* parent, QString channelId)> createCharacter;
    // Opens the sheet of a character (canEdit, startEditing, the game master's id).
    std::function<void(QWidget* parent, const Character& character, bool canEdit, bool startEditing,
                       std::optional<QString> dmUserId)>
        openSheet;
};

// The level a character has earned with `xp`: the highest whose threshold it reaches.
qint64 earnedLevel(qint64 xp);
// Whether a player character's xp has outgrown its level.
bool showsLevelUp(const Character& character);
// The sheet dialog: the whole screen below 600 px wide, else up to 860 x 640 with 16 margins.
QSize sheetDialogSize(const QSize& screen);
bool sheetFillsScreen(const QSize& screen);

// The characters tab of a game channel's sidebar: the channel's characters in three sections,
// the dice box and the create and combat buttons, with the actions the user's role allows.
class GameChannelPanel : public QWidget {
    Q_OBJECT
public:
    GameChannelPanel(Channel channel, TabletopProviders& providers, ProfileService& profiles,
                     CharacterViewSeams seams = {}, QWidget* parent = nullptr);

    const Channel& channel() const { return _channel; }
    bool isDm() const;
    bool canEdit(const Character& character) const;
    std::optional<QSet<QString>> selection() const { return _selection; }
    QHash<QString, QString> ownerNames() const { return _ownerNames; }
    DiceBox* diceBox() const { return _diceBox; }

    // The header's switches, the tiles' actions and the footer's buttons.
    void togglePlayersMayCreate();
    void toggleSelection();
    void toggleSelected(const QString& characterId);
    void openCharacter(const Character& character, bool startEditing = false);
    QStringList menuEntries(const Character& character) const;
    void runMenuEntry(const Character& character, const QString& entry);
    void setVisibility(const Character& character, const QString& visibility);
    QCoro::Task<> create();
    QCoro::Task<> addMonster();
    // The character of a monster the picker gave.
    QCoro::Task<> createMonster(PickedMonster picked);
    QCoro::Task<> assignOwner(Character character);
    QCoro::Task<> showCharacterImage(Character character);
    QCoro::Task<> confirmDelete(Character character);
    QCoro::Task<> grantXp(Character character);
    // With the amount already asked for.
    QCoro::Task<> grantXpAmount(Character character, qint64 amount);
    QCoro::Task<> startEncounter();

signals:
    void rebuilt();

private:
    void refresh();
    void rebuildHeader();
    void rebuildList(const std::optional<QList<Character>>& characters, const QString& error);
    void rebuildDiceBox(const std::optional<QList<Character>>& characters);
    void rebuildFooter(const std::optional<QList<Character>>& characters);
    QWidget* tile(const Character& character);
    QWidget* stateRows(const Character& character);
    void resolveOwner(const QString& userId);
    void openMiniSheet(const Character& character);
    QString userId() const;
    QList<Character> listed() const;

    Channel _channel;
    TabletopProviders& _providers;
    ProfileService& _profiles;
    CharacterViewSeams _seams;
    std::optional<QSet<QString>> _selection;
    QHash<QString, QString> _ownerNames;
    QVBoxLayout* _header;
    QVBoxLayout* _list;
    QVBoxLayout* _diceSlot;
    QVBoxLayout* _footer;
    DiceBox* _diceBox = nullptr;
    QStringList _diceNames;
    bool _diceBuilt = false;
};

} // namespace belmiq
