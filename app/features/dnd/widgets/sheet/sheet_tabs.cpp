// The sheet's tabs: abilities, saves and skills with their rolls, features, conditions and the
// biography.

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/dialog_outcome.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Lays widgets out left to right, wrapping into rows of `perRow`.
QWidget* wrapRows(const QList<QWidget*>& items, int perRow, int spacing) {
    // Cell positions come from the index alone: with perRow 3, item 7 lands in row 2, column 1.
    // perRow must be above zero because it is the divisor. An empty list gives an empty box.
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(spacing);
    for (int i = 0; i < items.size(); ++i)
        grid->addWidget(items[i], i / perRow, i % perRow);
    // Column perRow holds no item. Stretching it lets it soak up spare width, so the items stay
    // packed to the left instead of spreading out.
    grid->setColumnStretch(perRow, 1);
    return box;
}

QString dot(bool filled) {
    return filled ? QStringLiteral("●") : QStringLiteral("○");
}

} // namespace

// Builds the tab as a snapshot of the document. The labels are computed here through `data`, while
// the click handlers call doc() again, so a roll uses the modifier in force at the click. Changes
// reach the labels when the tab is built anew, which is why the editing methods below call
// refresh().
QWidget* CharacterSheetView::mainTab() {
    const Json& data = doc();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 4, 8);
    column->setSpacing(4);

    QList<QWidget*> cards;
    for (const QString& id : abilityIds5e()) {
        // The two-string arg() fills %1 and %2 in a single pass, leaving %3 for the score in the
        // second call.
        auto* card = new QPushButton(QStringLiteral("%1\n%2\n%3")
                                         .arg(abilityShort(id), sheet::modStr(sheet::mod(data, id)))
                                         .arg(sheet::ability(data, id)));
        card->setObjectName(QStringLiteral("ability_") + id);
        card->setFixedWidth(88);
        card->setMinimumHeight(68);
        card->setStyleSheet(
            QStringLiteral("QPushButton { border: %1px solid %2; border-radius: 8px; font-weight: bold;"
                           " font-size: 14px; text-align: center; padding: 4px; min-height: 60px; }")
                .arg(_editing ? QStringLiteral("1.5") : QStringLiteral("1"),
                     _editing ? AppColors::primaryLight().name() : AppColors::primaryDark().name()));
        // Without _canEdit the card stays enabled but gets no handler, so it looks the same and
        // does nothing when clicked.
        if (_canEdit) {
            card->setCursor(Qt::PointingHandCursor);
            // One handler serves both modes: it looks at _editing at the moment of the click,
            // opening the score prompt while editing and rolling a check otherwise. `id` is
            // captured by value because the loop variable is gone by then.
            connect(card, &QPushButton::clicked, this, [this, id] {
                if (_editing)
                    spawn(editAbility(id), this, QStringLiteral("editing an ability"));
                else
                    spawn(rollToChat(l10n::trArgs(QStringLiteral("dndtab_ability_check"),
                                                  {{QStringLiteral("name"), abilityLong(id)}}),
                                     sheet::mod(doc(), id)),
                          this, QStringLiteral("rolling a check"));
            });
        }
        cards << card;
    }
    column->addWidget(wrapRows(cards, 6, 8), 0, Qt::AlignHCenter);
    column->addSpacing(14);

    column->addWidget(sectionTitle(l10n::tr(QStringLiteral("dndtab_saving_throws"))));
    QList<QWidget*> saves;
    for (const QString& id : abilityIds5e()) {
        auto* chip = new QPushButton(dot(sheet::hasSaveProf(data, id)) + u' ' + abilityShort(id) + u' ' +
                                     sheet::modStr(sheet::saveMod(data, id)));
        chip->setObjectName(QStringLiteral("save_") + id);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; padding: 3px 10px; }")
                .arg(AppColors::divider().name()));
        // The handler is connected regardless, so disabling the chip is what keeps a viewer
        // without _canEdit from rolling. Unlike the ability cards, a save chip rolls in editing
        // mode too.
        chip->setEnabled(_canEdit);
        connect(chip, &QPushButton::clicked, this, [this, id] {
            spawn(rollToChat(l10n::trArgs(QStringLiteral("dndtab_saving_throw_roll"),
                                          {{QStringLiteral("name"), abilityLong(id)}}),
                             sheet::saveMod(doc(), id)),
                  this, QStringLiteral("rolling a saving throw"));
        });
        saves << chip;
    }
    column->addWidget(wrapRows(saves, 3, 6));
    column->addSpacing(14);

    column->addWidget(sectionTitle(l10n::tr(QStringLiteral("dndtab_skills"))));
    for (const Skill5e& skill : skills5e()) {
        // Taken once per row and used for the dot's glyph, its colour and the state handed to
        // toggleSkill(), so the three agree.
        const bool proficient = sheet::hasSkillProf(data, skill.id);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* profDot = new QToolButton;
        profDot->setObjectName(QStringLiteral("skill_prof_") + skill.id);
        profDot->setText(dot(proficient));
        profDot->setAutoRaise(true);
        profDot->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(proficient ? QStringLiteral("#FB8C00") : AppColors::textSecondary().name()));
        // The dot toggles proficiency whenever _canEdit holds, with no need for editing mode. It
        // passes the state it was drawn with, so toggleSkill() does the opposite of what the user
        // saw.
        if (_canEdit)
            connect(profDot, &QToolButton::clicked, this,
                    [this, id = skill.id, proficient] { toggleSkill(id, proficient); });
        auto* roll = new QPushButton;
        roll->setObjectName(QStringLiteral("skill_") + skill.id);
        roll->setFlat(true);
        roll->setText(QStringLiteral("%1   %2").arg(abilityShort(skill.ability), skillName(skill)));
        roll->setStyleSheet(QStringLiteral("text-align: left; border: none;"));
        auto* value = new QLabel(sheet::modStr(sheet::skillMod(data, skill)));
        value->setObjectName(QStringLiteral("skill_mod_") + skill.id);
        value->setStyleSheet(QStringLiteral("font-weight: bold;"));
        // The whole skill entry is captured by value, since the handler needs its id, its ability
        // and its name long after the loop has ended.
        if (_canEdit)
            connect(roll, &QPushButton::clicked, this, [this, skill] {
                spawn(rollToChat(skillName(skill), sheet::skillMod(doc(), skill)), this,
                      QStringLiteral("rolling a skill check"));
            });
        line->addWidget(profDot);
        line->addWidget(roll, 1);
        line->addWidget(value);
        column->addWidget(row);
    }
    column->addSpacing(14);

    column->addWidget(sectionTitle(l10n::tr(QStringLiteral("dndtab_senses"))));
    // The skill table must contain an entry with the id "perception": the pointer found here is
    // dereferenced for the passive value.
    const Skill5e* perception = nullptr;
    for (const Skill5e& skill : skills5e())
        if (skill.id == u"perception")
            perception = &skill;
    // Passive perception is 10 plus the skill's modifier, so +3 shows 13 and -1 shows 9. It goes
    // through the same skillMod() as the row above, so proficiency counts in both alike.
    auto* passive = new QLabel(
        l10n::trArgs(QStringLiteral("dndtab_passive_perception"),
                     {{QStringLiteral("value"), QString::number(10 + sheet::skillMod(data, *perception))}}));
    passive->setObjectName(QStringLiteral("passive_perception"));
    column->addWidget(passive);
    column->addSpacing(14);

    // The last argument is more than a label: it names the document field, ends the widgets'
    // object names and selects the reference list in pickSrdEntries().
    addChipSection(column, l10n::tr(QStringLiteral("dndtab_languages")), QStringLiteral("languages"));
    addChipSection(column, l10n::tr(QStringLiteral("dndtab_proficiencies")), QStringLiteral("proficiencies"));
    column->addStretch(1);
    return scrolling(content, QStringLiteral("sheet_tab_main"));
}

// Adds one titled list of strings to the column, as bordered chips when reading and as one
// editable line per entry when editing.
void CharacterSheetView::addChipSection(QVBoxLayout* column, const QString& title, const QString& key) {
    const QStringList list = sheet::strList(doc(), key.toStdString());
    // An empty list leaves no trace when reading, not even a title. In editing mode the section
    // must still appear, or there would be no button for adding a first entry.
    if (list.isEmpty() && !_editing)
        return;
    // Stays null outside editing mode, and the title is then made without an add button.
    QToolButton* add = nullptr;
    if (_editing) {
        add = new QToolButton;
        add->setObjectName(QStringLiteral("chips_add_") + key);
        add->setText(QStringLiteral("+"));
        add->setAutoRaise(true);
        // Title and key are captured by value because both parameters are references that may not
        // outlive this call.
        connect(add, &QToolButton::clicked, this, [this, title, key] {
            spawn(pickSrdEntries(title, key), this, QStringLiteral("picking entries"));
        });
    }
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("chips_") + key);
    auto* inner = new QVBoxLayout(section);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(sectionTitle(title, add));
    if (_editing) {
        // Each line is given its position as well as its text, so positions refer to the list as
        // it was read at the top of this method.
        for (int i = 0; i < list.size(); ++i)
            inner->addWidget(editableLine(title, key, i, list[i]));
    } else {
        QList<QWidget*> chips;
        for (const QString& entry : list) {
            auto* chip = new QLabel(entry);
            chip->setObjectName(QStringLiteral("chip"));
            chip->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 10px; padding: 2px 8px;")
                                    .arg(AppColors::primaryDark().name()));
            chips << chip;
        }
        inner->addWidget(wrapRows(chips, 4, 6));
    }
    column->addWidget(section);
    column->addSpacing(14);
}

// Asks for a new score and stores it. The id is taken by value because the coroutine is suspended
// while the prompt is open, when a reference to the caller's string could already be gone.
QCoro::Task<> CharacterSheetView::editAbility(QString id) {
    StillShown shown(this);
    const QString title = abilityLong(id);
    const std::optional<qint64> score = co_await promptInteger(title, sheet::ability(doc(), id));
    // Checked before any member is touched, since the sheet may have gone away during the prompt.
    // An empty score means there is nothing to store.
    if (!shown || !score)
        co_return;
    // Read after the wait, so changes made to other abilities in the meantime are kept. The copy
    // is altered at one key and written back whole.
    Json abilities = sheet::objectAt(doc(), "abilities");
    // Holds the score within 1 to 30: an entry of 0 is stored as 1, and 35 as 30.
    abilities[id.toStdString()] = std::clamp<qint64>(*score, 1, 30);
    d()["abilities"] = abilities;
    refresh();
    persist();
}

// Flips one skill according to the state the row was drawn with, not the state now in the
// document. If the id has already gone, removeOne() finds nothing and the list is written back
// unchanged.
void CharacterSheetView::toggleSkill(const QString& id, bool wasProficient) {
    QStringList skills = sheet::strList(doc(), "skills");
    if (wasProficient)
        skills.removeOne(id);
    else
        skills << id;
    d()["skills"] = sheet::strListJson(skills);
    refresh();
    persist();
}

// Offers the reference entries that the sheet lacks and appends the ticked ones to the list under
// `key`. Both parameters are taken by value because they are used again after each suspension.
QCoro::Task<> CharacterSheetView::pickSrdEntries(QString title, QString key) {
    StillShown shown(this);
    QStringList source;
    try {
        // Every key other than "languages" is served from the proficiencies list, so a further
        // chip section would need its own branch here.
        if (key == u"languages") {
            QStringList names = co_await SrdService::languages();
            source = std::move(names);
        } else {
            QStringList names = co_await SrdService::proficiencies();
            source = std::move(names);
        }
    } catch (...) {
        co_return; // reference data is optional here: no list, no dialog
    }
    if (!shown)
        co_return;
    // Entries are compared as exact, case-sensitive strings, so a hand-typed "elvish" does not
    // hide "Elvish" from the choices.
    const QStringList present = sheet::strList(doc(), key.toStdString());
    QStringList candidates;
    for (const QString& name : source)
        if (!present.contains(name))
            candidates << name;
    // Also reached when the source itself is empty, not just when everything has been added.
    if (candidates.isEmpty()) {
        notice(l10n::tr(QStringLiteral("dndtab_all_added")));
        co_return;
    }
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(QStringLiteral("srd_picker"), title, column);
    dialog->resize(360, 420);
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("srd_picker_search"));
    search->setPlaceholderText(l10n::tr(QStringLiteral("search")));
    column->addWidget(search);
    auto* list = new QWidget;
    auto* lines = new QVBoxLayout(list);
    // Collects the ticked names in the order of ticking. It lives on the heap because the checkbox
    // handlers share it, and it is freed with the dialog, so it must not be read once the dialog
    // is destroyed.
    auto* picked = new QStringList;
    connect(dialog, &QObject::destroyed, [picked] { delete picked; });
    QList<QCheckBox*> boxes;
    for (const QString& name : candidates) {
        auto* box = new QCheckBox(name);
        box->setObjectName(QStringLiteral("srd_pick"));
        // Toggling keeps the list in step with the boxes: ticking appends the name, unticking
        // takes it out again.
        connect(box, &QCheckBox::toggled, dialog, [picked, name](bool on) {
            if (on)
                picked->append(name);
            else
                picked->removeAll(name);
        });
        lines->addWidget(box);
        boxes << box;
    }
    lines->addStretch(1);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(list);
    column->addWidget(area, 1);
    // Filtering changes visibility alone, so a ticked entry that the search hides is still added.
    // The match ignores case, and an empty search shows every box again.
    connect(search, &QLineEdit::textChanged, dialog, [boxes](const QString& text) {
        for (QCheckBox* box : boxes)
            box->setVisible(box->text().toLower().contains(text.toLower()));
    });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    auto* add = new QPushButton(l10n::tr(QStringLiteral("dndtab_add")));
    add->setObjectName(QStringLiteral("srd_picker_add"));
    row->addWidget(cancel);
    row->addWidget(add);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(add, &QPushButton::clicked, dialog, &QDialog::accept);
    // The zero delay moves the focus change to the next pass of the event loop, after the dialog
    // has begun to open. With `search` as context, the call is dropped if the field is deleted
    // first.
    QTimer::singleShot(0, search, [search] { search->setFocus(); });
    // The dialog can be destroyed during the wait, for instance along with a parent, and a plain
    // pointer would not show it.
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    // Copied before deleteLater(), because the picked list goes with the dialog. If the dialog is
    // already gone, the list has been freed and an empty choice takes its place.
    const QStringList chosen = guard ? *picked : QStringList();
    if (guard)
        dialog->deleteLater();
    // An answer without a value compares unequal to Accepted, so it ends here just as a cancel
    // does.
    if (!shown || answer != QDialog::Accepted || chosen.isEmpty())
        co_return;
    // The list is read again rather than reusing `present`, so entries changed while the dialog
    // was open are not overwritten.
    QStringList updated = sheet::strList(doc(), key.toStdString());
    updated << chosen;
    d()[key.toStdString()] = sheet::strListJson(updated);
    refresh();
    persist();
}

// Makes one condition button, used for both the active group and the full grid. An active
// condition is drawn in both, and the prefix keeps the two object names apart.
QWidget* CharacterSheetView::conditionCell(const QString& id, bool active, const QString& prefix) {
    auto* cell = new QPushButton(conditionName(id));
    cell->setObjectName(prefix + id);
    cell->setProperty("active", active);
    // The active background is the border's #8B1A1A, which is 139, 26, 26, at an alpha of 115 out
    // of 255, or about 45 percent.
    cell->setStyleSheet(
        active ? QStringLiteral(
                     "QPushButton { background: rgba(139,26,26,115); border: 1.4px solid "
                     "#8B1A1A; border-radius: 6px; font-weight: bold; padding: 4px; text-align: center; }")
               : QStringLiteral("QPushButton { background: %1; border: 0.6px solid %2; border-radius: 6px;"
                                " color: %3; padding: 4px; text-align: center; }")
                     .arg(AppColors::cardBackground().name(), AppColors::primaryDark().name(),
                          AppColors::textSecondary().name()));
    // The handler carries the state the cell was drawn with, so clicking either copy of an active
    // condition switches it off.
    if (_canEdit)
        connect(cell, &QPushButton::clicked, this, [this, id, active] { toggleCondition(id, active); });
    return cell;
}

// Conditions are independent of one another: switching one on leaves the rest in place. The new
// list is stored first, then the view is rebuilt from it and saved.
void CharacterSheetView::toggleCondition(const QString& id, bool wasActive) {
    QStringList conditions = sheet::strList(doc(), "conditions");
    if (wasActive)
        conditions.removeOne(id);
    else
        conditions << id;
    d()["conditions"] = sheet::strListJson(conditions);
    refresh();
    persist();
}

// Shows the active conditions as a group of their own, followed by the full grid in which the same
// ones are highlighted.
QWidget* CharacterSheetView::effectsTab() {
    const QStringList conditions = sheet::strList(doc(), "conditions");
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 4, 8);
    QList<QWidget*> active;
    QList<QWidget*> all;
    // Walks the rule table rather than the stored list, so both groups keep the table's order. A
    // stored id that the table lacks is not drawn, though it stays in the document.
    for (const QString& id : conditionIds5e()) {
        const bool on = conditions.contains(id);
        if (on)
            active << conditionCell(id, true, QStringLiteral("active_condition_"));
        all << conditionCell(id, on, QStringLiteral("condition_"));
    }
    if (!active.isEmpty()) {
        column->addWidget(sectionTitle(l10n::tr(QStringLiteral("dndtab_active"))));
        column->addWidget(wrapRows(active, 4, 6));
        column->addSpacing(14);
    }
    column->addWidget(sectionTitle(l10n::tr(QStringLiteral("dndtab_conditions"))));
    auto* grid = wrapRows(all, 3, 6);
    // wrapRows() gave stretch to column 3, the empty one after three items. Resetting it lets the
    // three filled columns share the full width. The index must match the perRow above, and the
    // cast relies on wrapRows() installing a QGridLayout.
    static_cast<QGridLayout*>(grid->layout())->setColumnStretch(3, 0);
    column->addWidget(grid);
    column->addStretch(1);
    return scrolling(content, QStringLiteral("sheet_tab_effects"));
}

QWidget* CharacterSheetView::bioTab() {
    const Json& data = doc();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 4, 8);
    // Alignment and background rows appear when they have text, so a sheet without them starts at
    // the biography.
    if (const QString alignment = sheet::textAt(data, "alignment"); !alignment.isEmpty())
        column->addWidget(statRow(l10n::tr(QStringLiteral("dndtab_alignment")), alignment));
    if (const QString background = sheet::textAt(data, "background"); !background.isEmpty())
        column->addWidget(statRow(l10n::tr(QStringLiteral("dndtab_background")), background));
    column->addSpacing(8);
    const QString title = l10n::tr(QStringLiteral("dndtab_biography"));
    QToolButton* pencil = nullptr;
    // Shared by the pencil and the text itself. It is copied into each connection, so it captures
    // the title by value and outlives this method.
    const auto edit = [this, title] {
        spawn(editStringField(title, QStringLiteral("bio"), true), this,
              QStringLiteral("editing the biography"));
    };
    if (_editing) {
        pencil = tabletopIconButton(QStringLiteral("bio_edit"), QStringLiteral("edit"),
                                    l10n::tr(QStringLiteral("edit")), AppColors::textSecondary());
        connect(pencil, &QToolButton::clicked, this, edit);
    }
    column->addWidget(sectionTitle(title, pencil));
    const QString bio = sheet::textAt(data, "bio");
    // A flat button stands in for a label so that a click on the text can open the editor. With no
    // biography it shows a placeholder, which is never written to the document.
    auto* text = new QPushButton(bio.isEmpty() ? l10n::tr(QStringLiteral("dndtab_no_description")) : bio);
    text->setObjectName(QStringLiteral("bio_text"));
    text->setFlat(true);
    text->setStyleSheet(QStringLiteral("text-align: left; border: none;"));
    if (_editing)
        connect(text, &QPushButton::clicked, this, edit);
    column->addWidget(text);
    column->addStretch(1);
    return scrolling(content, QStringLiteral("sheet_tab_bio"));
}

} // namespace belmiq
