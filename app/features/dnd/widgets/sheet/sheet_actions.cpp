// The sheet's actions tab: weapon attacks from the inventory, the unarmed strike, custom attack
// lines with extra damage to switch on, and the character's actions with their uses.

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/dnd_theme.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_action_rules.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/sheet/sheet_saver.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/dialog_outcome.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Shared by the damage buttons and by switched-on extra-damage chips. This constructor takes a
// QRgb and ignores its alpha byte.
const QColor kActionRed(0xFF8B1A1A);

// The kinds are values stored in the document, not display text, so they must stay as spelled
// whatever the interface language. Anything not named here gets the general actions title, and the
// editor uses the same mapping for its kind list.
QString kindTitleKey(const QString& kind) {
    if (kind == u"bonusowa")
        return QStringLiteral("dndtab_bonus_actions");
    if (kind == u"reakcja")
        return QStringLiteral("dndtab_reactions");
    if (kind == u"legendarna")
        return QStringLiteral("dndtab_legendary_actions");
    return QStringLiteral("dndtab_actions");
}

// A card that runs its action when clicked anywhere outside its own buttons.
class UseTileCard : public QFrame {
public:
    // An empty action makes a plain card: no hand cursor, and presses and releases are left to
    // QFrame.
    explicit UseTileCard(std::function<void()> onTap)
        : _onTap(std::move(onTap)) {
        if (_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    // Taken, so that the release comes back here and not to what lies beneath.
    void mousePressEvent(QMouseEvent* event) override {
        if (_onTap && event->button() == Qt::LeftButton)
            event->accept();
        else
            QFrame::mousePressEvent(event);
    }
    // Runs the action only when the release is still inside the card, so dragging off before
    // letting go cancels the click.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};

QToolButton* damageButton(const QString& tooltipKey) {
    return tabletopIconButton(QStringLiteral("roll_damage"), QStringLiteral("flame"), l10n::tr(tooltipKey),
                              kActionRed);
}

} // namespace

// The shared card for actions, custom attacks and weapons. onTap decides whether it reacts to
// clicks and shows the die, while dimming is only a look: a dimmed tile with an onTap still runs
// it, which is how a spent action gets to report that no uses are left.
QWidget* CharacterSheetView::useTile(const QString& objectName, std::function<void()> onTap,
                                     const QString& subtitle, const QString& title, bool dimmed,
                                     QWidget* trailing) {
    // Passed as a copy, since onTap is tested again below for the die icon; moving it here could
    // leave that test looking at an emptied function.
    auto* card = new UseTileCard(onTap);
    card->setObjectName(objectName);
    card->setProperty("dimmed", dimmed);
    const DndBorder gold = DndColors::goldBorder();
    // The id selector keeps border and background on the card itself, and HexArgb keeps the gold's
    // transparency, which a plain colour name would drop.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: 6px; }")
                            .arg(objectName, AppColors::cardBackground().name(), QString::number(gold.width),
                                 gold.color.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 6, 8, 6);
    auto* bolt = new QLabel(QStringLiteral("⚡"));
    bolt->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent; border: none;")
                            .arg(dimmed ? AppColors::primaryDark().name() : AppColors::primary().name()));
    row->addWidget(bolt);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("tile_title"));
    heading->setWordWrap(true);
    heading->setStyleSheet(
        QStringLiteral("font-size: 13px; font-weight: 600; background: transparent; border: none;"));
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QString shown = subtitle;
        // Counts UTF-16 units: a 200-unit text keeps its first 180, loses any outer spaces and
        // gains the ellipsis, so at most 181 are shown.
        if (shown.size() > 180)
            shown = shown.left(180).trimmed() + QStringLiteral("…");
        auto* under = new QLabel(shown);
        under->setObjectName(QStringLiteral("tile_subtitle"));
        under->setWordWrap(true);
        under->setStyleSheet(
            QStringLiteral("font-size: 11px; color: %1; background: transparent; border: none;")
                .arg(AppColors::textSecondary().name()));
        texts->addWidget(under);
    }
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing);
    if (onTap)
        row->addWidget(tabletopIcon(QStringLiteral("die"), 16, AppColors::primaryDark()));
    if (dimmed) {
        // The effect applies to the card with everything in it, so the trailing buttons fade as
        // well but stay clickable.
        auto* fade = new QGraphicsOpacityEffect(card);
        fade->setOpacity(0.55);
        card->setGraphicsEffect(fade);
    }
    return card;
}

// Builds the tab from the document in a fixed order: weapons (left out for an NPC), custom
// attacks, actions by kind, then the add button in edit mode. An empty custom attack section still
// appears while editing, and its lines are then editable instead of rollable.
QWidget* CharacterSheetView::actionsTab() {
    const Json& data = doc();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 4, 8);
    column->setSpacing(0);
    if (!sheet::isNpc(data)) {
        column->addWidget(sectionTitle(l10n::tr(QStringLiteral("dndtab_weapons"))));
        column->addWidget(weaponRows());
        column->addSpacing(10);
    }
    const QStringList attacks = sheet::strList(data, "attacks");
    if (!attacks.isEmpty() || _editing) {
        const QString title = l10n::tr(QStringLiteral("dndtab_custom_attacks"));
        column->addWidget(editSectionHeader(title, QStringLiteral("attacks")));
        for (int i = 0; i < attacks.size(); ++i)
            column->addWidget(_editing ? editableLine(title, QStringLiteral("attacks"), i, attacks[i])
                                       : attackRow(attacks[i]));
        column->addSpacing(10);
    }
    const QList<Json> actions = sheet::objectList(data, "actions");
    for (const char* kind : sheet::kActionKinds) {
        // Positions in the whole actions list are kept, not the records, because editing, removing
        // and spending all address an action by that position. If actions 0 and 2 are of one kind
        // and 1 of another, the first kind's section gets rows 0 and 2.
        QList<int> members;
        for (int i = 0; i < actions.size(); ++i)
            if (sheet::actionKind(actions[i]) == QLatin1String(kind))
                members << i;
        if (members.isEmpty())
            continue;
        auto* section = new QWidget;
        section->setObjectName(QStringLiteral("actions_") + QLatin1String(kind));
        auto* rows = new QVBoxLayout(section);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        rows->addWidget(sectionTitle(l10n::tr(kindTitleKey(QLatin1String(kind)))));
        for (int index : members)
            rows->addWidget(actionRow(index, actions[index]));
        column->addWidget(section);
        column->addSpacing(10);
    }
    if (_editing) {
        auto* add = new QPushButton(QStringLiteral("+  ") + l10n::tr(QStringLiteral("dndtab_action_add")));
        add->setObjectName(QStringLiteral("action_add"));
        add->setStyleSheet(outlinedButtonStyle(AppColors::primary()));
        connect(add, &QPushButton::clicked, this,
                [this] { spawn(editAction(std::nullopt), this, QStringLiteral("adding an action")); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    return scrolling(content, QStringLiteral("sheet_tab_actions"));
}

// Shows one action, with a title that depends on which members the record has. A bonus of 5, dice
// of 2d6 and 1 of 3 uses spent give the name followed by the attack word with +5, then 2d6, then
// 2/3.
QWidget* CharacterSheetView::actionRow(int index, const Json& record) {
    const QString name = sheet::textAt(record, "name");
    const QString desc = sheet::textAt(record, "desc");
    const Json* bonusValue = sheet::member(record, "attack_bonus");
    // An absent bonus is kept apart from 0: absent means no attack part at all, while a stored 0
    // is shown as +0 and passed on to the roll.
    const std::optional<qint64> bonus =
        bonusValue ? std::optional(sheet::intOf(bonusValue, 0)) : std::optional<qint64>();
    const Json* diceValue = sheet::member(record, "damage_dice");
    const std::optional<QString> dice = diceValue ? std::optional(jsonTextForm(*diceValue)) : std::nullopt;
    const qint64 max = sheet::intAt(record, "max_uses", 0);
    const qint64 used = sheet::intAt(record, "uses", 0);
    QStringList parts;
    if (bonus)
        parts << l10n::tr(QStringLiteral("dndtab_attack")) + u' ' +
                     (*bonus >= 0 ? QStringLiteral("+") : QString()) + QString::number(*bonus);
    if (dice)
        parts << *dice;
    if (max > 0)
        parts << QStringLiteral("%1/%2").arg(max - used).arg(max);
    const QString title =
        parts.isEmpty() ? name : name + QStringLiteral("  (") + parts.join(QStringLiteral(" • ")) + u')';
    // The count limits only from 1 up; a max_uses of 0 or an absent one means no limit, no counter
    // and no pips.
    const bool dimmed = max >= 1 && used >= max;
    std::function<void()> onTap;
    if (_canEdit && !_editing)
        onTap = [this, index] { spawn(useActionRecord(index), this, QStringLiteral("using an action")); };
    QWidget* trailing = nullptr;
    if (_editing) {
        trailing = new QWidget;
        auto* buttons = new QHBoxLayout(trailing);
        buttons->setContentsMargins(0, 0, 0, 0);
        QToolButton* edit = tabletopIconButton(QStringLiteral("action_edit"), QStringLiteral("edit"),
                                               l10n::tr(QStringLiteral("edit")), AppColors::textSecondary());
        connect(edit, &QToolButton::clicked, this,
                [this, index] { spawn(editAction(index), this, QStringLiteral("editing an action")); });
        QToolButton* remove = tabletopIconButton(QStringLiteral("action_remove"), QStringLiteral("close"),
                                                 l10n::tr(QStringLiteral("remove")), AppColors::danger());
        connect(remove, &QToolButton::clicked, this, [this, index] { removeAction(index); });
        buttons->addWidget(edit);
        buttons->addWidget(remove);
    } else if (_canEdit && bonus && dice) {
        // A tap on an action with a bonus rolls only the attack, as useActionRecord() then leaves
        // the dice out, so this button supplies the damage roll. It calls useAction() directly and
        // does not go through bumpActionUse().
        QToolButton* fire = damageButton(QStringLiteral("dndtab_roll_damage"));
        connect(fire, &QToolButton::clicked, this, [this, name, dice] {
            // The coroutine lambda captures nothing and takes its values as parameters. Parameters
            // are copied into the coroutine's frame, whereas captures would live in the temporary
            // lambda object, which is gone by the time a suspended coroutine resumes. The other
            // spawned lambdas below follow the same pattern.
            spawn(
                [](CharacterSheetView* self, QString label, QString damage) -> QCoro::Task<> {
                    co_await self->useAction(label, std::nullopt, damage, std::nullopt);
                }(this, name, *dice),
                this, QStringLiteral("rolling damage"));
        });
        trailing = fire;
    }
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("action_%1").arg(index));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 6);
    rows->setSpacing(2);
    rows->addWidget(
        useTile(QStringLiteral("action_tile_%1").arg(index), onTap, desc, title, dimmed, trailing));
    // Above 12 uses a counter text is passed along, for instance 17/20 with 3 spent; up to 12 it
    // is empty. Spending adds 1 to the used count and giving back takes 1 away.
    if (max > 0 && !_editing)
        rows->addWidget(usePips(QStringLiteral("action_pips"), max, used,
                                max > 12 ? QStringLiteral("%1/%2").arg(max - used).arg(max) : QString(),
                                [this, index](bool spend) { bumpActionUse(index, spend ? 1 : -1); }));
    return box;
}

// Uses an action once. The count goes up only after useAction() reports success, so a roll that
// did not go through costs nothing; an action already at its maximum stops with a notice before
// any roll.
QCoro::Task<> CharacterSheetView::useActionRecord(int index) {
    StillShown shown(this);
    const QList<Json> actions = sheet::objectList(doc(), "actions");
    // The index was captured when the row was built, so it is checked against the list as it is
    // now.
    if (index < 0 || index >= actions.size())
        co_return;
    const Json record = actions[index];
    const qint64 max = sheet::intAt(record, "max_uses", 0);
    if (max >= 1 && sheet::intAt(record, "uses", 0) >= max) {
        notice(l10n::tr(QStringLiteral("dndtab_no_uses_left")));
        co_return;
    }
    const Json* bonusValue = sheet::member(record, "attack_bonus");
    const std::optional<qint64> bonus =
        bonusValue ? std::optional(sheet::intOf(bonusValue, 0)) : std::optional<qint64>();
    const Json* diceValue = sheet::member(record, "damage_dice");
    std::optional<QString> dice;
    // With a bonus the tap is an attack roll and the damage waits for its own button; without one
    // the dice go along right away.
    if (diceValue && !bonus)
        dice = jsonTextForm(*diceValue);
    const bool ok =
        co_await useAction(sheet::textAt(record, "name"), bonus, dice, sheet::textAt(record, "desc"));
    // The view may have been closed during the wait, so shown is tested before the view is touched
    // again.
    if (ok && shown && max > 0)
        bumpActionUse(index, 1);
}

// A positive delta spends and a negative one gives back. Screen and storage are touched only when
// the rule function reports a change.
void CharacterSheetView::bumpActionUse(int index, qint64 delta) {
    if (!sheet::bumpActionUse(d(), index, delta))
        return;
    refresh();
    persist();
}

// Removing an action moves the later ones to new positions, so the rows must be rebuilt for the
// indexes captured in their handlers to match again.
void CharacterSheetView::removeAction(int index) {
    if (!sheet::removeAction(d(), index))
        return;
    refresh();
    persist();
}

// Adds an action when index is none, otherwise edits the one at that position. An index outside
// the list is treated like a new action: the fields start from an empty object and storeAction()
// gets no position.
QCoro::Task<> CharacterSheetView::editAction(std::optional<int> index) {
    StillShown shown(this);
    const QList<Json> before = sheet::objectList(doc(), "actions");
    const bool existing = index && *index >= 0 && *index < before.size();
    const Json source = existing ? before[*index] : Json::object();
    const sheet::ActionFields start = sheet::actionFields(source);
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(
        QStringLiteral("action_editor"),
        l10n::tr(index ? QStringLiteral("dndtab_action_edit") : QStringLiteral("dndtab_action_add")), column);
    dialog->resize(380, 0);
    auto* form = new QFormLayout;
    const auto field = [&](const char* objectName, const char* labelKey, const QString& value, bool number) {
        auto* line = new QLineEdit(value);
        line->setObjectName(QLatin1String(objectName));
        if (number)
            line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        form->addRow(l10n::tr(QLatin1String(labelKey)), line);
        return line;
    };
    QLineEdit* name = field("action_name", "dndtab_action_name", start.name, false);
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("action_kind"));
    for (const char* each : sheet::kActionKinds)
        kind->addItem(l10n::tr(kindTitleKey(QLatin1String(each))), QLatin1String(each));
    // A kind of the document the editor does not know stays chosen until another is picked.
    if (kind->findData(start.kind) < 0)
        kind->addItem(start.kind, start.kind);
    kind->setCurrentIndex(kind->findData(start.kind));
    form->addRow(QString(), kind);
    QLineEdit* desc = field("action_desc", "dndtab_action_desc", start.desc, false);
    QLineEdit* bonus = field("action_attack_bonus", "dndtab_action_attack_bonus", start.attackBonus, true);
    QLineEdit* damage = field("action_damage", "dndtab_action_damage", start.damage, false);
    QLineEdit* uses = field("action_uses", "dndtab_action_uses", start.uses, true);
    auto* recovery = new QComboBox;
    recovery->setObjectName(QStringLiteral("action_recovery"));
    recovery->addItem(l10n::tr(QStringLiteral("dndtab_recovery_none")), QStringLiteral("none"));
    recovery->addItem(l10n::tr(QStringLiteral("dndsheet_short_rest")), QStringLiteral("short"));
    recovery->addItem(l10n::tr(QStringLiteral("dndsheet_long_rest")), QStringLiteral("long"));
    // findData gives -1 for a recovery that is not in the list, and the maximum turns that into
    // row 0, none.
    recovery->setCurrentIndex(std::max(0, recovery->findData(start.recovery)));
    form->addRow(QString(), recovery);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("action_cancel"));
    auto* save = new QPushButton(l10n::tr(QStringLiteral("save")));
    save->setObjectName(QStringLiteral("action_save"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    std::optional<sheet::ActionFields> chosen;
    // The line edits and boxes belong to the dialog, so they are read only while it still exists
    // and before its deletion is scheduled.
    if (guard) {
        chosen = sheet::ActionFields{
            name->text(), kind->currentData().toString(),    desc->text(), bonus->text(), damage->text(),
            uses->text(), recovery->currentData().toString()};
        dialog->deleteLater();
    }
    if (!shown || answer != QDialog::Accepted || !chosen)
        co_return;
    // The source record goes in together with the typed fields; when no record comes back, nothing
    // is stored and the view stays as it was.
    std::optional<Json> record = sheet::actionRecord(source, *chosen);
    if (!record)
        co_return;
    sheet::storeAction(d(), existing ? index : std::nullopt, std::move(*record));
    refresh();
    persist();
}

// Draws one custom attack line. The text is parsed on each build and also goes into the key of
// every extra, so damages collects the base dice plus the extras whose key is switched on.
QWidget* CharacterSheetView::attackRow(const QString& line) {
    const sheet::AttackLine attack = sheet::parseAttackLine(line);
    QStringList damages;
    if (attack.base)
        damages << *attack.base;
    for (const sheet::AttackExtra& extra : attack.extras)
        if (_activeEffects.contains(sheet::attackExtraKey(line, extra)))
            damages << extra.dice;
    // Shown only when there is something to add up: base 1d8 with one active 1d6 gives "1d8 +
    // 1d6", while a single part leaves the subtitle empty.
    const QString subtitle =
        damages.size() >= 2 ? l10n::trArgs(QStringLiteral("dndtab_damage_label"),
                                           {{QStringLiteral("value"), damages.join(QStringLiteral(" + "))}})
                            : QString();
    QWidget* trailing = nullptr;
    if (!attack.extras.isEmpty()) {
        trailing = new QWidget;
        auto* chips = new QHBoxLayout(trailing);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(4);
        for (const sheet::AttackExtra& extra : attack.extras) {
            const QString key = sheet::attackExtraKey(line, extra);
            auto* chip = new QPushButton(extra.label + QStringLiteral(" (") + extra.dice + u')');
            chip->setObjectName(QStringLiteral("attack_extra"));
            chip->setCheckable(true);
            // Set before the toggled connection is made, so restoring the state does not call
            // toggleEffect(), which would refresh and rebuild the chips over and over.
            chip->setChecked(_activeEffects.contains(key));
            chip->setEnabled(_canEdit);
            chip->setStyleSheet(
                QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; border: 1px solid %1;"
                               " border-radius: 10px; text-align: center; }"
                               " QPushButton:checked { background: %2; color: white; border-color: %2; }")
                    .arg(AppColors::divider().name(), kActionRed.name()));
            connect(chip, &QPushButton::toggled, this, [this, key](bool on) { toggleEffect(key, on); });
            chips->addWidget(chip);
        }
    }
    std::function<void()> onTap;
    if (_canEdit) {
        // Fixed when the row is built, which is why toggling an extra has to refresh the sheet.
        // With no damage at all it is none rather than an empty string.
        const std::optional<QString> dice =
            damages.isEmpty() ? std::nullopt : std::optional(damages.join(QStringLiteral(" + ")));
        onTap = [this, main = attack.main, hit = attack.toHit, dice] {
            spawn(
                [](CharacterSheetView* self, QString label, std::optional<qint64> bonus,
                   std::optional<QString> damage) -> QCoro::Task<> {
                    co_await self->useAction(label, bonus, damage, std::nullopt);
                }(this, main, hit, dice),
                this, QStringLiteral("rolling an attack"));
        };
    }
    return useTile(QStringLiteral("attack_tile"), onTap, subtitle, attack.main, false, trailing);
}

// Records whether an extra counts towards its attack. Only the view's own set changes; nothing is
// persisted here.
void CharacterSheetView::toggleEffect(const QString& key, bool on) {
    if (on)
        _activeEffects.insert(key);
    else
        _activeEffects.remove(key);
    // Rebuilt once the chip's own signal has returned.
    QPointer<CharacterSheetView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->refresh();
        },
        Qt::QueuedConnection);
}

// Gives one tile per weapon attack found in the document, then the unarmed strike, so the box is
// never empty. Weapons have two separate rolls, a tap for the attack and the flame for the damage,
// while the unarmed tap sends both.
QWidget* CharacterSheetView::weaponRows() {
    const Json& data = doc();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("weapon_rows"));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const QString attackWord = l10n::tr(QStringLiteral("dndtab_attack"));
    // Bonus and damage are optional so that one function serves attack-only, damage-only and
    // combined rolls. It captures only the view, so each handler can keep a copy of it after this
    // method returns.
    const auto roll = [this](QString label, std::optional<qint64> bonus, std::optional<QString> damage) {
        spawn(
            [](CharacterSheetView* self, QString label, std::optional<qint64> bonus,
               std::optional<QString> damage) -> QCoro::Task<> {
                co_await self->useAction(label, bonus, damage, std::nullopt);
            }(this, std::move(label), bonus, std::move(damage)),
            this, QStringLiteral("rolling a weapon"));
    };
    const QList<sheet::WeaponAttack> weapons = sheet::weaponAttacks(data);
    for (int i = 0; i < weapons.size(); ++i) {
        const sheet::WeaponAttack& weapon = weapons[i];
        const QString shown = weaponName(*weapon.weapon);
        const QString title = shown + QStringLiteral("  (") + attackWord + u' ' + sheet::modStr(weapon.hit) +
                              QStringLiteral(" • ") + weapon.damage + u')';
        QString subtitle = l10n::tr(weapon.weapon->ranged ? QStringLiteral("dndtab_ranged_weapon")
                                                          : QStringLiteral("dndtab_melee_weapon"));
        if (weapon.equipped)
            subtitle += QStringLiteral(" • ") + l10n::tr(QStringLiteral("dndtab_equipped"));
        std::function<void()> onTap;
        QWidget* trailing = nullptr;
        if (_canEdit) {
            // The name and the hit value are copied, as the weapons list is local and gone when
            // the click comes.
            onTap = [roll, shown, hit = weapon.hit] { roll(shown, hit, std::nullopt); };
            QToolButton* fire = damageButton(QStringLiteral("dndtab_roll_damage"));
            connect(fire, &QToolButton::clicked, this,
                    [roll, shown, damage = weapon.damage] { roll(shown, std::nullopt, damage); });
            trailing = fire;
        }
        // Unequipped weapons are dimmed but can still be rolled when the sheet may be edited.
        rows->addWidget(
            useTile(QStringLiteral("weapon_%1").arg(i), onTap, subtitle, title, !weapon.equipped, trailing));
    }
    const auto [hit, damage] = sheet::unarmedStrike(data);
    const QString unarmed = l10n::tr(QStringLiteral("dndtab_unarmed_attack"));
    const QString title = unarmed + QStringLiteral("  (") + attackWord + u' ' + sheet::modStr(hit) +
                          QStringLiteral(" • ") + QString::number(damage) + u' ' +
                          l10n::tr(QStringLiteral("dndtab_damage_word")) + u')';
    std::function<void()> onTap;
    // The unarmed damage is a fixed number rather than dice, so it goes along as text with the
    // attack and gets no button of its own.
    if (_canEdit)
        onTap = [roll, unarmed, hit, damage] { roll(unarmed, hit, QString::number(damage)); };
    rows->addWidget(useTile(QStringLiteral("weapon_unarmed"), onTap, unarmed, title));
    return box;
}

} // namespace belmiq
