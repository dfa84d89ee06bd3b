// The sheet's spells tab: known and subclass spells by level, the slots of each level as pips,
// and which spells are prepared.

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_action_rules.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/utils/dice_expression.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/roll_dialog.h"
#include "features/dnd/widgets/sheet/sheet_saver.h"
#include "features/dnd/widgets/spell_info_dialog.h"
#include "features/dnd/widgets/spell_picker_dialog.h"
#include "features/dnd/widgets/tabletop_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// What a spell's reference record adds to its cast; a record of an unexpected shape adds what
// was read before the odd field.
struct SpellCastReference {
    // The defaults describe a spell with no reference record: no attack roll, no save and no
    // damage, which makes castSpell send the plain cast message.
    bool attack = false;
    std::optional<QString> saveNote;
    std::optional<QString> formula;
};

// Turns a reference record into the parts castSpell announces. A missing record, or one that is
// not an object, gives the defaults; the save and damage figures are worked out from the caster's
// own sheet in `data`.
SpellCastReference readCastReference(const std::optional<Json>& record, const std::optional<QString>& slot,
                                     const Json& data) {
    SpellCastReference found;
    if (!record || !record->is_object())
        return found;
    // Only the presence of the field counts, not its value.
    found.attack = sheet::member(*record, "attack_type") != nullptr;
    if (const Json* dc = sheet::member(*record, "dc"); dc && dc->is_object()) {
        const Json type = sheet::objectAt(*dc, "dc_type");
        const QString ability = sheet::textAt(type, "index").toLower();
        // The save difficulty is 8 plus proficiency plus the casting modifier: with 3 and 4 it is
        // 15.
        found.saveNote = l10n::trArgs(
            QStringLiteral("dndsheet_save_note"),
            {{QStringLiteral("dc"), QString::number(8 + sheet::prof(data) + sheet::castMod(data))},
             {QStringLiteral("ability"), abilityShort(ability)}});
    }
    found.formula = sheet::castDamageFormula(*record, slot, sheet::level(data));
    return found;
}

} // namespace

// Builds the whole tab anew from the document. The click handlers capture values as they were at
// this moment, so one that changes the document has to call refresh() before its captured state is
// used again, and persist() to have the change saved.
QWidget* CharacterSheetView::spellsTab() {
    const Json& data = doc();
    const Json spells = sheet::objectAt(data, "spells");
    const QStringList preparedList = sheet::strList(spells, "prepared");
    // Sets make the lookup for each row cheap and count an entry listed twice only once. Entries
    // are matched by their exact text, so the same spell must be written identically in the known,
    // prepared and domain lists.
    const QSet<QString> prepared(preparedList.cbegin(), preparedList.cend());
    const QStringList domainList = sheet::strList(spells, "domain");
    const QSet<QString> domain(domainList.cbegin(), domainList.cend());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 4, 8);
    if (sheet::isPreparedCaster(data)) {
        // Cantrips have level 0 and do not use up the prepared limit, so they add nothing to the
        // count.
        qint64 count = 0;
        for (const QString& entry : prepared)
            count += sheet::spellLevelOf(entry) > 0 ? 1 : 0;
        const qint64 limit = sheet::preparedLimit(data);
        const bool full = count >= std::max<qint64>(sheet::level(data) + sheet::castMod(data), 1);
        auto* chip = new QLabel(l10n::trArgs(QStringLiteral("dndtab_prepared_count"),
                                             {{QStringLiteral("count"), QString::number(count)},
                                              {QStringLiteral("limit"), QString::number(limit)}}));
        chip->setObjectName(QStringLiteral("prepared_count"));
        const QString colour = full ? QStringLiteral("#8B1A1A") : AppColors::primary().name();
        chip->setStyleSheet(
            QStringLiteral("border: 1px solid %1; border-radius: 10px; padding: 2px 8px; color: %2;")
                .arg(colour, full ? AppColors::onSurface().name() : colour));
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    if (_canEdit) {
        auto* add = new QPushButton(QStringLiteral("+  ") + l10n::tr(QStringLiteral("dndtab_add_spells")));
        add->setObjectName(QStringLiteral("add_spells"));
        add->setProperty("sheetAction", true);
        connect(add, &QPushButton::clicked, this,
                [this] { spawn(addSpells(), this, QStringLiteral("adding spells")); });
        column->addWidget(add, 0, Qt::AlignRight);
    }
    const QList<std::pair<qint64, QStringList>> groups = sheet::spellGroups(data);
    if (groups.isEmpty()) {
        auto* none = new QLabel(l10n::tr(QStringLiteral("dndtab_none")));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        column->addWidget(none);
    }
    for (const auto& [lvl, entries] : groups) {
        // Slot counts are looked up by the level as text, so level 3 is read under "3".
        const QString key = QString::number(lvl);
        auto* header = new QHBoxLayout;
        auto* title = new QLabel(
            (lvl == 0 ? l10n::tr(QStringLiteral("dndtab_cantrips_header"))
                      : l10n::trArgs(QStringLiteral("dndtab_level_header"), {{QStringLiteral("level"), key}}))
                .toUpper());
        title->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold;").arg(AppColors::primary().name()));
        header->addWidget(title);
        const qint64 max = sheet::slotsMax(data, key);
        const qint64 used = sheet::slotsUsed(data, key);
        // Cantrips use no slots, and a level without a slot maximum shows its header without pips.
        if (lvl > 0 && max > 0) {
            for (qint64 i = 0; i < max; ++i) {
                // Spent slots are drawn first. With 4 slots and 1 used, pip 0 is hollow, pips 1 to
                // 3 are filled, and the label after them reads 3/4.
                const bool spent = i < used;
                auto* pip = new QToolButton;
                pip->setObjectName(QStringLiteral("slot_%1_%2").arg(key).arg(i));
                pip->setText(spent ? QStringLiteral("○") : QStringLiteral("●"));
                pip->setAutoRaise(true);
                pip->setStyleSheet(
                    QStringLiteral("color: %1;")
                        .arg(spent ? AppColors::textSecondary().name() : AppColors::primary().name()));
                // A pip stands for the count, not for one particular slot: with 1 used, a click on
                // any filled pip makes it 2, and a click on the hollow one makes it 0.
                if (_canEdit)
                    connect(pip, &QToolButton::clicked, this, [this, key, used, spent] {
                        sheet::setSlotUsed(d(), key, spent ? used - 1 : used + 1);
                        refresh();
                        persist();
                    });
                header->addWidget(pip);
            }
            auto* left = new QLabel(QStringLiteral("%1/%2").arg(max - used).arg(max));
            left->setObjectName(QStringLiteral("slots_left_") + key);
            left->setStyleSheet(
                QStringLiteral("font-size: 11px; color: %1;").arg(AppColors::textSecondary().name()));
            header->addWidget(left);
        }
        header->addStretch(1);
        column->addLayout(header);
        // A level can be listed without spells; the dash keeps its header and slots from standing
        // over an empty gap.
        if (entries.isEmpty()) {
            auto* dash = new QLabel(QStringLiteral("-"));
            dash->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
            column->addWidget(dash);
        }
        for (const QString& entry : entries) {
            // A subclass spell counts as prepared without being in the prepared list. It gets its
            // own mark and colour instead of the bookmark, and further down no toggle, since there
            // is nothing to switch.
            const bool isDomain = domain.contains(entry);
            const bool isPrepared = prepared.contains(entry) || isDomain;
            auto* row = new QHBoxLayout;
            auto* name = new QLabel(
                (isPrepared && !isDomain ? QStringLiteral("🔖 ") : QStringLiteral("ⓘ ")) +
                sheet::spellShownName(entry) +
                (isDomain ? QStringLiteral("  (") + l10n::tr(QStringLiteral("dndtab_domain")) + u')'
                          : QString()));
            name->setObjectName(QStringLiteral("spell_line"));
            if (isDomain)
                name->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary().name()));
            // The label lies inside the button and would otherwise be what the mouse hits; letting
            // events through keeps the whole row clickable and its hover state working.
            name->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* open = new QPushButton;
            open->setObjectName(QStringLiteral("spell_open"));
            open->setCursor(Qt::PointingHandCursor);
            auto* inside = new QHBoxLayout(open);
            inside->setContentsMargins(4, 2, 4, 2);
            inside->addWidget(name);
            // A push button takes its size hint from its own text and icon, not from a layout
            // placed inside it, so the height is set from the label. The 6 pixels cover the 2
            // pixel margins above and below and leave 2 spare: a label of 18 gives 24.
            open->setMinimumHeight(name->sizeHint().height() + 6);
            connect(open, &QPushButton::clicked, this, [this, entry] {
                // The share callback is handed to the dialog and may run after this sheet is gone,
                // so it holds a guarded pointer and does nothing once that is null.
                QPointer<CharacterSheetView> self(this);
                spawn(showSpellInfo(this, entry, std::nullopt,
                                    [self](QString text) {
                                        if (self)
                                            spawn(self->shareToChat(text), self,
                                                  QStringLiteral("sharing a spell"));
                                    }),
                      this, QStringLiteral("showing a spell"));
            });
            row->addWidget(open, 1);
            // Cantrips need no preparing and subclass spells are prepared anyway, so neither gets
            // a toggle.
            if (_canEdit && lvl > 0 && !isDomain) {
                auto* toggle = new QToolButton;
                toggle->setObjectName(QStringLiteral("prepare_toggle"));
                toggle->setText(isPrepared ? QStringLiteral("★") : QStringLiteral("☆"));
                toggle->setToolTip(l10n::tr(isPrepared ? QStringLiteral("dndtab_unprepare")
                                                       : QStringLiteral("dndtab_prepare")));
                toggle->setAutoRaise(true);
                connect(toggle, &QToolButton::clicked, this, [this, entry, isPrepared] {
                    qint64 limit = 0;
                    // A false result means the change was refused; `limit` then holds the number
                    // for the notice, and the early return skips the redraw and the save.
                    if (!sheet::togglePrepared(d(), entry, !isPrepared, &limit)) {
                        notice(l10n::trArgs(QStringLiteral("dndtab_prepared_limit"),
                                            {{QStringLiteral("limit"), QString::number(limit)}}));
                        return;
                    }
                    refresh();
                    persist();
                });
                row->addWidget(toggle);
            }
            // Unlike the toggle, the cast button is there for cantrips and subclass spells too.
            if (_canEdit) {
                QToolButton* cast =
                    tabletopIconButton(QStringLiteral("cast_spell"), QStringLiteral("sparkles"),
                                       l10n::tr(QStringLiteral("dndtab_cast_spell")), AppColors::primary());
                connect(cast, &QToolButton::clicked, this,
                        [this, entry] { spawn(castSpell(entry), this, QStringLiteral("casting a spell")); });
                row->addWidget(cast);
            }
            column->addLayout(row);
        }
        column->addSpacing(8);
    }
    column->addStretch(1);
    return scrolling(content, QStringLiteral("sheet_tab_spells"));
}

QCoro::Task<> CharacterSheetView::addSpells() {
    StillShown shown(this);
    // The class decides which list the picker opens with. The sheet's main class name is tried
    // first, then the entries of "classes" in order until one is recognised, and last the wizard
    // list.
    std::optional<QString> classIndex = srdClassIndex(sheet::textAt(doc(), "class_name"));
    if (!classIndex)
        for (const Json& entry : sheet::objectList(doc(), "classes"))
            if ((classIndex = srdClassIndex(sheet::textAt(entry, "name"))))
                break;
    const std::optional<QList<SrdSpellRef>> picked =
        co_await pickSpells(this, classIndex.value_or(QStringLiteral("wizard")));
    if (!shown || !picked || picked->isEmpty())
        co_return;
    // Read only after the picker has closed, so changes made to the spells while it was open are
    // not overwritten.
    Json spells = sheet::objectAt(doc(), "spells");
    QStringList known = sheet::strList(spells, "known");
    for (const SrdSpellRef& spell : *picked) {
        const QString label = spell.level > 0
                                  ? l10n::trArgs(QStringLiteral("dndtab_spell_level"),
                                                 {{QStringLiteral("level"), QString::number(spell.level)}})
                                  : l10n::tr(QStringLiteral("dndtab_cantrip"));
        // The stored entry is one text of name and level label, and it serves as the spell's
        // identity across the lists. castSpell later works out the slot level and the spell name
        // from this text, so its form must stay readable to those helpers.
        const QString entry = spell.name + QStringLiteral(" (") + label + u')';
        // `known` grows inside the loop, so this catches a spell picked twice as well as one
        // already on the sheet.
        if (!known.contains(entry))
            known << entry;
    }
    spells["known"] = sheet::strListJson(known);
    d()["spells"] = spells;
    refresh();
    persist();
}

// Runs in a fixed order: check for a free slot, ask for the roll settings, spend the slot, look
// the spell up, then roll and send. Cancelling the dialog therefore costs nothing, while a failed
// lookup still spends the slot and announces the cast.
QCoro::Task<> CharacterSheetView::castSpell(QString entry) {
    StillShown shown(this);
    const std::optional<QString> slot = sheet::castSlotLevel(entry);
    // Refuses only when slots are tracked for this level and none is left: 3 slots with 3 used
    // leaves 0. A maximum of 0 means nothing is tracked, and the cast goes ahead without spending
    // anything.
    if (slot && sheet::slotsMax(doc(), *slot) > 0 &&
        sheet::slotsMax(doc(), *slot) - sheet::slotsUsed(doc(), *slot) < 1) {
        notice(l10n::trArgs(QStringLiteral("dndsheet_no_slots"), {{QStringLiteral("lvl"), *slot}}));
        co_return;
    }
    const QString spell = sheet::spellCastName(entry);
    // Taken before the dialog and reused for the roll, so the bonus the user saw there is the one
    // that counts, even if the sheet changes meanwhile.
    const qint64 attackBonus = sheet::prof(doc()) + sheet::castMod(doc());
    // Made before the dialog is awaited: a translation built inside the awaited call does not
    // compile with every compiler.
    const QString title =
        l10n::trArgs(QStringLiteral("dndsheet_spell_attack_title"), {{QStringLiteral("name"), spell}});
    const std::optional<RollConfig> answer =
        co_await showRollDialog(this, _character.name, RollSettings::visibility(), attackBonus, title,
                                sheet::conditionWarning(doc()));
    if (!shown || !answer)
        co_return;
    RollSettings::setVisibility(answer->visibility);
    // The slot is spent on the count as it is now, so that a pip tapped meanwhile still counts.
    if (slot && sheet::slotsMax(doc(), *slot) > 0) {
        sheet::setSlotUsed(d(), *slot, sheet::slotsUsed(doc(), *slot) + 1);
        refresh();
        persist();
    }
    std::optional<Json> record;
    try {
        // The record stays empty if the lookup throws. readCastReference accepts that and returns
        // its defaults, so no separate path is needed for a missing record.
        Json found = co_await SrdService::spell(SrdService::spellIndexFromName(entry));
        record = std::move(found);
    } catch (...) {
        // Without reference data the cast is announced with what was found.
    }
    if (!shown)
        co_return;
    const SpellCastReference reference = readCastReference(record, slot, doc());
    const bool attack = reference.attack;
    const std::optional<QString> saveNote = reference.saveNote;
    const std::optional<QString> formula = reference.formula;
    QStringList pieces;
    if (attack) {
        const sheet::D20Roll dice = rollAttackDice(spell, answer->mode);
        // The dialog's extra bonus is added to the spell attack bonus. With 7 from the sheet, 1
        // from the dialog and a kept die of 12, the modifier is 8 and the total 20.
        const qint64 mod = attackBonus + answer->bonus;
        pieces << l10n::trArgs(QStringLiteral("dndsheet_spell_hit_piece"),
                               {{QStringLiteral("total"), QString::number(dice.kept() + mod)},
                                {QStringLiteral("die"), QString::number(dice.kept())},
                                {QStringLiteral("mod"), QString::number(mod)}});
    }
    if (saveNote)
        pieces << *saveNote;
    // Damage is rolled whether or not there is an attack roll, and without comparing that roll to
    // a target; whether it applies is left to the readers of the message.
    if (formula && !formula->isEmpty()) {
        const DiceExpressionRoll damage = _rollExpr(*formula);
        pieces << l10n::trArgs(QStringLiteral("dndsheet_damage_piece"),
                               {{QStringLiteral("total"), QString::number(damage.total)},
                                {QStringLiteral("detail"), damage.breakdown}});
    }
    QString message;
    if (pieces.isEmpty())
        message = l10n::trArgs(QStringLiteral("dndsheet_cast_msg"),
                               {{QStringLiteral("name"), _character.name}, {QStringLiteral("spell"), spell}});
    else
        message = l10n::trArgs(QStringLiteral("dndsheet_cast_msg_pieces"),
                               {{QStringLiteral("name"), _character.name},
                                {QStringLiteral("spell"), spell},
                                {QStringLiteral("pieces"), pieces.join(QStringLiteral(" • "))}});
    // Nothing on the sheet is touched after this wait, so no further check of `shown` follows.
    co_await sendRoll(applyResultOnly(answer->resultOnly, message));
}

} // namespace belmiq
