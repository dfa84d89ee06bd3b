#pragma once

#include "core/models/channel.h"
#include "features/dnd/models/tabletop_records.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QHBoxLayout;

namespace belmiq {

class TabletopProviders;

// A participant still to roll initiative, with the dexterity modifier of its character.
struct PendingRoll {
    EncounterParticipant participant;
    qint64 modifier = 0;
};

// The modifier of the participant's character (0 when it is not listed).
qint64 dexModFor(const EncounterParticipant& participant, const QList<Character>& characters);
// Participants without initiative; with `ownerId`, only those whose listed character it owns.
QList<PendingRoll> pendingRolls(const Encounter& encounter, const QList<Character>& characters,
                                const std::optional<QString>& ownerId);
// The next participant's turn; after the last one the first, in the next round.
Encounter advanceTurn(const Encounter& encounter);
// The encounter without the participant at `index`; none when nobody is left (the encounter ends).
std::optional<Encounter> withoutParticipant(const Encounter& encounter, int index);
// The chat line of one initiative roll.
QString initiativeAnnouncement(const QString& name, qint64 die, qint64 modifier);

// The strip above a game channel's chat while its combat runs: the participants in turn order
// with their initiative, the players' roll button and the game master's turn controls.
class InitiativeBar : public QWidget {
    Q_OBJECT
public:
    InitiativeBar(Channel channel, TabletopProviders& providers, QWidget* parent = nullptr);

    // The same as the buttons: roll the user's own, roll all missing (game master), next turn.
    void rollMine();
    void rollAll();
    void nextTurn();
    void endCombat();
    // The game master's actions on one chip.
    void rollFor(int index);
    void removeParticipant(int index);

private:
    void refresh();
    QWidget* chip(const Encounter& encounter, int index, bool active);
    void roll(QList<PendingRoll> pending);
    QString userId() const;
    bool isDm() const;
    std::optional<Encounter> encounter() const;
    QList<Character> characters() const;

    Channel _channel;
    TabletopProviders& _providers;
    QHBoxLayout* _layout;
    QString _signature;
};

} // namespace belmiq
