/*
 * Shows the running combat of a channel as a row of participant chips and lets players and the
 * game master roll initiative, advance the turn, remove participants and end the combat. The free
 * functions work out the next encounter or the rolls still due without changing their input. The
 * button handlers read the current encounter afresh, check the role and index where these matter,
 * and hand the result to the encounter service. They do not redraw anything themselves: the bar is
 * rebuilt by refresh when the encounter or characters provider reports a change. Rolls pass
 * through roll, which marks each participant as busy before rollSequence starts and leaves it to
 * that coroutine to clear the mark.
 */
#include "features/dnd/widgets/initiative_bar.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/message_service.h"
#include "core/theme/follow_palette.h"
#include "core/utils/spawn.h"
#include "features/dnd/dnd_theme.h"
#include "features/dnd/providers/tabletop_providers.h"
#include "features/dnd/utils/dice_expression.h"
#include "features/dnd/widgets/dice_animation.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>

namespace belmiq {

namespace {

// Participants whose roll is under way, by channel and character: a second press while the
// first roll is still being written rolls nobody twice.
QSet<QString>& rollsUnderWay() {
    // One set for the whole process, so two bars on the same channel, or a bar built again during
    // a roll, see the same marks.
    static QSet<QString> underWay;
    return underWay;
}

QString rollKey(const QString& channelId, const QString& characterId) {
    // The line break keeps the two ids apart: without it, "a" with "bc" and "ab" with "c" would
    // give the same key.
    return channelId + u'\n' + characterId;
}

// Rolls for the participants one after another, waiting for each write before the next die. The
// arguments are taken by value because the coroutine outlives the call that started it. The view
// is a guarded pointer: if the bar is destroyed midway, only the animations stop, and the
// remaining rolls are still written and announced. The service is a plain pointer and must outlive
// the sequence.
QCoro::Task<> rollSequence(QString channelId, QList<PendingRoll> pending, QPointer<QWidget> view,
                           EncounterService* encounters) {
    const RandomSource random = freshDiceRandom();
    for (const PendingRoll& roll : pending) {
        const qint64 die = rollDie(random, 20);
        const qint64 total = die + roll.modifier;
        if (view)
            showDiceRollAnimation(
                view, l10n::trArgs(QStringLiteral("dndinit_roll_label"), {{"name", roll.participant.name}}),
                {die}, 20);
        const bool stored =
            co_await encounters->setInitiative(channelId, roll.participant.characterId, total);
        // Announced only once it counts: a refused or failed write would tell the table a number it never
        // sees.
        if (stored)
            co_await MessageService::instance().sendMessage(
                channelId, initiativeAnnouncement(roll.participant.name, die, roll.modifier));
        // Cleared whether or not the write succeeded, so that a refused roll can be tried again.
        rollsUnderWay().remove(rollKey(channelId, roll.participant.characterId));
    }
}

} // namespace

// The modifier comes from the character list, not from the participant. A participant without a
// listed character rolls with 0.
qint64 dexModFor(const EncounterParticipant& participant, const QList<Character>& characters) {
    for (const Character& character : characters)
        if (character.id == participant.characterId)
            return character.abilityMod();
    return 0;
}

// Collects the participants that have no initiative yet, in encounter order. Without an owner that
// is everyone still to roll; with one, only the participants whose listed character belongs to
// that user.
QList<PendingRoll> pendingRolls(const Encounter& encounter, const QList<Character>& characters,
                                const std::optional<QString>& ownerId) {
    QList<PendingRoll> pending;
    for (const EncounterParticipant& participant : encounter.participants) {
        if (participant.initiative)
            continue;
        // No owner filter: a participant whose character is not in the list is still included,
        // with modifier 0. Under the filter below it would be left out, since its owner cannot be
        // determined.
        if (!ownerId) {
            pending.append({participant, dexModFor(participant, characters)});
            continue;
        }
        for (const Character& character : characters)
            if (character.id == participant.characterId) {
                if (character.ownerUserId == *ownerId)
                    pending.append({participant, character.abilityMod()});
                break;
            }
    }
    return pending;
}

// Moves to the next participant, or back to the first with the round raised by one. With three
// participants in round 2, index 1 becomes 2 in the same round, and index 2 becomes 0 in round 3.
Encounter advanceTurn(const Encounter& encounter) {
    if (encounter.activeIndex + 1 < encounter.participants.size())
        return encounter.copyWith(encounter.activeIndex + 1);
    return encounter.copyWith(0, encounter.round + 1);
}

// Takes one participant out while keeping the turn with whoever has it. An index out of range
// gives the encounter back unchanged; no result means that nobody is left, which removeParticipant
// turns into the end of the combat.
std::optional<Encounter> withoutParticipant(const Encounter& encounter, int index) {
    QList<EncounterParticipant> rest = encounter.participants;
    if (index < 0 || index >= rest.size())
        return encounter;
    rest.removeAt(index);
    if (rest.isEmpty())
        return std::nullopt;
    // Removing someone ahead of the active participant shifts that one down a place. With A, B, C,
    // D and C active (2), removing A gives 1, still C; removing C leaves 2, which is now D.
    qint64 active = index < encounter.activeIndex ? encounter.activeIndex - 1 : encounter.activeIndex;
    // Reached when the active participant was last in the list and is the one removed: the turn
    // wraps to the first, but no new round is counted.
    if (active >= rest.size())
        active = 0;
    return encounter.copyWith(active, std::nullopt, rest);
}

// Sign and amount are passed separately so the text can show a true minus sign. A die of 7 with
// modifier -2 gives total 5, sign "−" and amount 2; a modifier of 0 reads as "+" and 0.
QString initiativeAnnouncement(const QString& name, qint64 die, qint64 modifier) {
    return l10n::trArgs(QStringLiteral("dndinit_roll_result"),
                        {{"name", name},
                         {"total", QString::number(die + modifier)},
                         {"die", QString::number(die)},
                         {"sign", modifier >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")},
                         {"mod", QString::number(modifier < 0 ? -modifier : modifier)}});
}

InitiativeBar::InitiativeBar(Channel channel, TabletopProviders& providers, QWidget* parent)
    : QWidget(parent)
    , _channel(std::move(channel))
    , _providers(providers) {
    setObjectName(QStringLiteral("initiative_bar"));
    setAttribute(Qt::WA_StyledBackground);
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(12, 6, 12, 6);
    _layout->setSpacing(8);
    providers.watch(_channel.id, this);
    // Characters are followed as well as the encounter, because modifiers and the roll button
    // depend on them. Each provider is connected before ensure is called, so a change it reports
    // during that call already reaches refresh.
    for (ProviderBase* provider : {static_cast<ProviderBase*>(&providers.encounter(_channel.id)),
                                   static_cast<ProviderBase*>(&providers.characters(_channel.id))}) {
        connect(provider, &ProviderBase::changed, this, &InitiativeBar::refresh);
        provider->ensure();
    }
    // The bar copies theme colours into style sheets and icons: a new palette builds it again.
    followPalette(this, [this] {
        // Without this a visible bar would compare equal in refresh and keep its old colours.
        _signature.clear();
        refresh();
    });
}

QString InitiativeBar::userId() const {
    return TokenManager::instance().currentUserId().value_or(QString());
}

bool InitiativeBar::isDm() const {
    return _channel.isDm(userId());
}

std::optional<Encounter> InitiativeBar::encounter() const {
    // The provider's value is an optional around an optional: no value at all and a value holding
    // no encounter both come out as none.
    const auto& value = _providers.encounter(_channel.id).value();
    return value ? *value : std::nullopt;
}

QList<Character> InitiativeBar::characters() const {
    return _providers.characters(_channel.id).value().value_or(QList<Character>());
}

// Rebuilds the whole row from the providers' current values, but only if something it shows has
// changed. Provider changes that leave the signature alone keep the existing widgets, and with
// them the scroll position of the chips.
void InitiativeBar::refresh() {
    const std::optional<Encounter> shown = encounter();
    const QList<Character> listed = characters();
    const bool visible = shown && shown->started && !shown->participants.isEmpty();
    // The number of the user's own pending rolls is part of the signature because the character
    // list can change while the encounter stays the same, and that list decides whether the roll
    // button appears.
    const QString signature = visible ? QString::fromUtf8(serializeJson(shown->toJson())) +
                                            QString::number(pendingRolls(*shown, listed, userId()).size())
                                      : QString();
    setVisible(visible);
    // While no combat is shown, both the signature and the layout are empty, so repeated changes
    // end here.
    if (signature == _signature && (_layout->count() > 0) == visible)
        return;
    _signature = signature;
    clearLayout(_layout);
    if (!visible)
        return;
    setStyleSheet(QStringLiteral("#initiative_bar { background: %1; border-bottom: 1px solid %2; }")
                      .arg(AppColors::panelBackground().name(), AppColors::divider().name()));
    const bool rolled = shown->allRolled();
    _layout->addWidget(tabletopIcon(QStringLiteral("swords"), 18, AppColors::primary()));
    auto* badge = new QLabel(
        rolled ? l10n::trArgs(QStringLiteral("dndinit_round"), {{"n", QString::number(shown->round)}})
               : l10n::tr(QStringLiteral("dndinit_initiative_label")));
    badge->setObjectName(QStringLiteral("initiative_label"));
    badge->setStyleSheet(goldBadgeStyle(DndColors::parchment()));
    _layout->addWidget(badge);
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    // No chip is marked active until everyone has rolled, even though the encounter already
    // carries an active index.
    for (int i = 0; i < shown->participants.size(); ++i)
        chipRow->addWidget(chip(*shown, i, rolled && i == shown->activeIndex));
    chipRow->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("initiative_chips"));
    scroll->setWidget(chips);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Measured after all chips are in the row, as the size hint depends on them. The fixed height
    // keeps the scroll area from stretching the bar vertically.
    scroll->setFixedHeight(chips->sizeHint().height() + 4);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _layout->addWidget(scroll, 1);
    // Placed before the game master check so that players get this button, and so does a game
    // master who owns a participating character.
    if (!pendingRolls(*shown, listed, userId()).isEmpty()) {
        auto* mine = new QPushButton(l10n::tr(QStringLiteral("dndinit_roll_initiative")));
        mine->setObjectName(QStringLiteral("initiative_roll_mine"));
        mine->setIcon(tabletopIconSet(QStringLiteral("die"), AppColors::onFill(AppColors::primary()), 16));
        mine->setCursor(Qt::PointingHandCursor);
        mine->setStyleSheet(primaryButtonStyle());
        connect(mine, &QPushButton::clicked, this, &InitiativeBar::rollMine);
        _layout->addWidget(mine);
    }
    if (!isDm())
        return;
    if (!rolled) {
        QToolButton* all = tabletopIconButton(QStringLiteral("initiative_roll_all"), QStringLiteral("die"),
                                              l10n::tr(QStringLiteral("dndinit_roll_all")));
        connect(all, &QToolButton::clicked, this, &InitiativeBar::rollAll);
        _layout->addWidget(all);
    }
    QToolButton* next = tabletopIconButton(QStringLiteral("initiative_next_turn"), QStringLiteral("skip"),
                                           l10n::tr(QStringLiteral("dndinit_next_turn")));
    // Turns start only once every initiative is known; nextTurn checks the same condition again.
    next->setEnabled(rolled);
    connect(next, &QToolButton::clicked, this, &InitiativeBar::nextTurn);
    _layout->addWidget(next);
    QToolButton* end = tabletopIconButton(QStringLiteral("initiative_end_combat"), QStringLiteral("close"),
                                          l10n::tr(QStringLiteral("dndinit_end_combat")));
    connect(end, &QToolButton::clicked, this, &InitiativeBar::endCombat);
    _layout->addWidget(end);
}

// Builds the chip of one participant. Its handlers keep the index rather than the participant, and
// the methods they call look it up in the encounter current at that moment.
QWidget* InitiativeBar::chip(const Encounter& encounter, int index, bool active) {
    const EncounterParticipant& participant = encounter.participants[index];
    auto* chip = new TabletopChip;
    chip->setObjectName(QStringLiteral("initiative_chip_%1").arg(index));
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setProperty("active", active);
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.18f);
    QColor border = active ? AppColors::primary() : AppColors::primaryDark();
    if (!active)
        border.setAlphaF(0.4f);
    // The selector names this chip's object name, so the border and fill do not spread to the
    // labels inside it. The name must therefore be unique per chip and match the one set above.
    chip->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: 14px; }")
            .arg(chip->objectName(), active ? fill.name(QColor::HexArgb) : QStringLiteral("transparent"),
                 active ? QStringLiteral("1.4") : QStringLiteral("1"), border.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(4, 3, 8, 3);
    row->setSpacing(6);
    row->addWidget(new TabletopAvatar(participant.name, participant.avatarUrl, participant.isNpc, 20));
    auto* name = new QLabel(participant.name);
    name->setStyleSheet(QStringLiteral("color: %1; font-weight: %2; background: transparent; border: none;")
                            .arg((active ? AppColors::onSurface() : DndColors::parchment()).name(),
                                 active ? QStringLiteral("bold") : QStringLiteral("normal")));
    row->addWidget(name);
    auto* value =
        new QLabel(participant.initiative ? QString::number(*participant.initiative) : QStringLiteral("?"));
    value->setObjectName(QStringLiteral("initiative_value"));
    value->setStyleSheet(
        goldBadgeStyle(participant.initiative ? AppColors::primary() : AppColors::textSecondary()));
    row->addWidget(value);
    // Only the game master's chips react: a tap rolls for a participant still without a value, a
    // long press asks to remove one.
    if (isDm()) {
        chip->setCursor(Qt::PointingHandCursor);
        if (!participant.initiative)
            connect(chip, &TabletopChip::tapped, this, [this, index] { rollFor(index); });
        connect(chip, &TabletopChip::longPressed, this, [this, index] { removeParticipant(index); });
    }
    return chip;
}

// Drops the participants whose roll is still under way and starts one sequence for the rest. If a
// player's own roll is running when the game master rolls for all, that character is skipped and
// the others go ahead.
void InitiativeBar::roll(QList<PendingRoll> pending) {
    QList<PendingRoll> fresh;
    for (const PendingRoll& roll : pending) {
        const QString key = rollKey(_channel.id, roll.participant.characterId);
        if (rollsUnderWay().contains(key))
            continue;
        // Marked here, before the sequence starts, so that a second press finds the key already
        // set. It also drops a character listed twice in the same batch.
        rollsUnderWay().insert(key);
        fresh << roll;
    }
    if (fresh.isEmpty())
        return;
    spawn(rollSequence(_channel.id, fresh, this, &_providers.encounterService()), nullptr,
          QStringLiteral("rolling initiative"));
}

void InitiativeBar::rollMine() {
    if (const std::optional<Encounter> shown = encounter())
        roll(pendingRolls(*shown, characters(), userId()));
}

void InitiativeBar::rollAll() {
    // No owner is given, so this covers every participant without a value, including those played
    // by others.
    if (const std::optional<Encounter> shown = encounter(); shown && isDm())
        roll(pendingRolls(*shown, characters(), std::nullopt));
}

void InitiativeBar::rollFor(int index) {
    const std::optional<Encounter> shown = encounter();
    // The encounter may have changed since the chip was built, so the index is checked again, and
    // a value stored meanwhile is not rolled over.
    if (!shown || !isDm() || index < 0 || index >= shown->participants.size() ||
        shown->participants[index].initiative)
        return;
    roll({{shown->participants[index], dexModFor(shown->participants[index], characters())}});
}

void InitiativeBar::nextTurn() {
    const std::optional<Encounter> shown = encounter();
    if (!shown || !isDm() || !shown->allRolled())
        return;
    // Sends the advanced encounter as a whole; the bar shows the new turn when the encounter
    // provider reports it.
    spawn<bool>(_providers.encounterService().putEncounter(_channel.id, advanceTurn(*shown)), nullptr,
                QStringLiteral("advancing the turn"), [](bool) {});
}

void InitiativeBar::endCombat() {
    if (!isDm())
        return;
    spawn<bool>(_providers.encounterService().deleteEncounter(_channel.id), nullptr,
                QStringLiteral("ending the combat"), [](bool) {});
}

void InitiativeBar::removeParticipant(int index) {
    const std::optional<Encounter> shown = encounter();
    if (!shown || !isDm() || index < 0 || index >= shown->participants.size())
        return;
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would live in the lambda object, which is gone once this
    // method returns. The question and the removal use the same copied encounter, so the name
    // asked about is the one at that index.
    const auto confirmAndRemove = [](QPointer<InitiativeBar> bar, QString channelId, Encounter from, int at,
                                     EncounterService* service) -> QCoro::Task<> {
        ConfirmQuestion question;
        question.name = QStringLiteral("initiative_remove");
        question.title =
            l10n::trArgs(QStringLiteral("dndinit_remove_confirm"), {{"name", from.participants[at].name}});
        question.cancelText = l10n::tr(QStringLiteral("cancel"));
        question.confirmText = l10n::tr(QStringLiteral("remove"));
        question.destructive = true;
        const bool yes = co_await ConfirmDialog::ask(bar, question);
        // The bar can be destroyed while the dialog is open; in that case nothing is removed, even
        // after a yes.
        if (!yes || !bar)
            co_return;
        // Removing the last participant deletes the encounter instead of storing one with an empty
        // list.
        const std::optional<Encounter> rest = withoutParticipant(from, at);
        if (rest)
            co_await service->putEncounter(channelId, *rest);
        else
            co_await service->deleteEncounter(channelId);
    };
    spawn(confirmAndRemove(this, _channel.id, *shown, index, &_providers.encounterService()), nullptr,
          QStringLiteral("removing a participant"));
}

} // namespace belmiq
