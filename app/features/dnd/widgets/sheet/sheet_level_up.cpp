// Level up from the sheet: the class and hit points, then the class's new features, spell
// slots and ability score increase from the reference data.

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/widgets/character_sheet_view.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/dialog_outcome.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The label keys reach this helper as plain char pointers from a loop, where QStringLiteral cannot
// be used because it needs a literal at compile time. Latin-1 is enough for the ASCII keys passed
// here.
QString upKey(const char* key) {
    return QString::fromLatin1(key);
}

// Each button is paired with the dialog result it stands for; the caller gets that number back
// from openDialogAndWait and has to test for the same values it listed here.
void answerRow(QDialog* dialog, QVBoxLayout* column, const QList<std::pair<QPushButton*, int>>& answers) {
    column->addLayout(tabletopAnswerRow(dialog, answers));
}

// The class level from which a class picks its subclass.
qint64 subclassLevel(const QString& classIndex) {
    // A class that is not in the table gets 3, so a fighter has its first choice at class level 3,
    // while a wizard has it at 2 and a cleric at 1.
    static const QHash<QString, qint64> levels{
        {"cleric", 1}, {"sorcerer", 1}, {"warlock", 1}, {"druid", 2}, {"wizard", 2}};
    return levels.value(classIndex, 3);
}

} // namespace

// Three cases end in 8: a name without a reference index, an index that is not in the fetched
// list, and a failed fetch. The name is taken by value because the coroutine can suspend, and no
// member is touched after the wait, so no StillShown check is needed here.
QCoro::Task<qint64> CharacterSheetView::lookupHitDie(QString className) {
    const std::optional<QString> index = srdClassIndex(className);
    if (!index)
        co_return 8;
    try {
        const QList<SrdClass> classes = co_await SrdService::classes();
        for (const SrdClass& cls : classes)
            if (cls.index == *index)
                co_return cls.hitDieSides;
    } catch (...) {
        // The common die stands in.
    }
    co_return 8;
}

// Runs as a chain of dialogs and lookups that can each suspend. After a wait, `shown` has to be
// tested before a member is used, since the sheet may have been closed in between. The new level
// is applied and saved first; everything drawn from the reference data follows as an addition to
// it.
QCoro::Task<> CharacterSheetView::levelUp() {
    StillShown shown(this);
    const qint64 from = sheet::level(doc());
    if (from >= sheet::kMaxLevel) {
        notice(l10n::tr(QStringLiteral("dndsheet_levelup_max")));
        co_return;
    }
    const qint64 con = sheet::mod(doc(), QStringLiteral("con"));
    const QStringList names = sheet::levelUpClassNames(doc());
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(QStringLiteral("level_up_dialog"),
                                   l10n::trArgs(QStringLiteral("dndsheet_levelup_title"),
                                                {{QStringLiteral("from"), QString::number(from)},
                                                 {QStringLiteral("to"), QString::number(from + 1)}}),
                                   column);
    // The text is built once, from the hit die and constitution modifier the sheet has before a
    // class is picked, so changing the class box does not alter it.
    auto* body = new QLabel(l10n::trArgs(
        QStringLiteral("dndsheet_levelup_body"),
        {{QStringLiteral("avg"), QString::number(sheet::levelUpAverage(sheet::hitDie(doc()), con))},
         {QStringLiteral("die"), QString::number(sheet::hitDie(doc()))},
         {QStringLiteral("con"), QString::number(con)}}));
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    column->addWidget(body);
    QComboBox* classes = nullptr;
    auto* typed = new QLineEdit;
    typed->setObjectName(QStringLiteral("level_up_new_class"));
    typed->setPlaceholderText(l10n::tr(QStringLiteral("dndsheet_levelup_new_class_hint")));
    // With no class name to offer, `classes` stays null and the text field is the only input,
    // visible from the start. Code further down must therefore test `classes` before using it.
    if (!names.isEmpty()) {
        classes = new QComboBox;
        classes->setObjectName(QStringLiteral("level_up_class"));
        for (const QString& name : names)
            classes->addItem(
                l10n::trArgs(QStringLiteral("dndsheet_levelup_class"), {{QStringLiteral("name"), name}}),
                name);
        // The "new class" entry carries an empty string as its data. That empty value is the
        // marker for it: the handler below shows the text field for it, and applyLevelUp receives
        // it as an empty selection together with the typed name.
        classes->addItem(l10n::tr(QStringLiteral("dndsheet_levelup_new_class")), QString());
        column->addWidget(classes);
        typed->hide();
        connect(classes, &QComboBox::currentIndexChanged, typed,
                [classes, typed](int) { typed->setVisible(classes->currentData().toString().isEmpty()); });
    }
    column->addWidget(typed);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    auto* roll = new QPushButton(l10n::tr(QStringLiteral("dndsheet_roll")));
    roll->setObjectName(QStringLiteral("level_up_roll"));
    auto* average = new QPushButton(l10n::tr(QStringLiteral("dndsheet_average")));
    average->setObjectName(QStringLiteral("level_up_average"));
    // 2 and 3 lie outside QDialog's own Rejected (0) and Accepted (1), so rolling and taking the
    // average cannot be confused with an ordinary close of the dialog.
    answerRow(dialog, column, {{cancel, QDialog::Rejected}, {roll, 2}, {average, 3}});
    // The dialog can be destroyed while the coroutine waits, taking the combo box and text field
    // with it. The guard turns null then, and the inputs are read only while it is set, and before
    // deleteLater is called.
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    const QString selection = guard && classes ? classes->currentData().toString() : QString();
    const QString newClass = guard ? typed->text().trimmed() : QString();
    if (guard)
        dialog->deleteLater();
    if (!shown || !answer || (*answer != 2 && *answer != 3))
        co_return;

    // The 8 goes to applyLevelUp unchanged when levelUpLookupName gives no name, so the fetch is
    // made only when a name has to be looked up.
    qint64 lookedUp = 8;
    if (const std::optional<QString> name = sheet::levelUpLookupName(doc(), selection, newClass)) {
        lookedUp = co_await lookupHitDie(*name);
        if (!shown)
            co_return;
    }
    // The roller decides how hit points are gained: answer 2 passes the sheet's own die roller,
    // answer 3 a default-constructed one, which stands for the average.
    const sheet::LevelUpResult result =
        sheet::applyLevelUp(d(), selection, newClass, *answer == 2 ? _rollDie : DieRoller(), lookedUp);
    // Shown and saved before any class data is fetched, so a lookup that fails or a sheet that
    // closes later does not cost the user the level.
    refresh();
    persist();
    notice(l10n::trArgs(QStringLiteral("dndsheet_levelup_done"),
                        {{QStringLiteral("level"), QString::number(result.level)},
                         {QStringLiteral("hp"), QString::number(result.gain)}}));

    // Without a reference index for the class the method ends here, which also skips the ability
    // score and subclass steps, not just the features and slots.
    const std::optional<QString> index = srdClassIndex(result.dataClass);
    if (!index)
        co_return;
    try {
        // Both lookups finish before the document is touched. If either throws, neither the slots
        // nor the features are changed, and control goes on to the steps after the catch.
        const QStringList features = co_await SrdService::classLevelFeatures(*index, result.classLevel);
        const SrdCasting casting = co_await SrdService::classLevelCasting(*index, result.classLevel);
        if (!shown)
            co_return;
        bool changed = false;
        if (!casting.spellSlots.isEmpty()) {
            Json slotMap = Json::object();
            QStringList entries;
            for (auto it = casting.spellSlots.cbegin(); it != casting.spellSlots.cend(); ++it) {
                slotMap[it.key().toStdString()] = it.value();
                entries << l10n::trArgs(QStringLiteral("dndsheet_slot_entry"),
                                        {{QStringLiteral("lvl"), it.key()},
                                         {QStringLiteral("count"), QString::number(it.value())}});
            }
            // The spells object is read, given new slots and written back whole, so its other
            // keys, such as the known and prepared spells, are kept. A class level without slots
            // skips this block and leaves the stored slots alone.
            Json spells = sheet::objectAt(doc(), "spells");
            spells["slots"] = slotMap;
            d()["spells"] = spells;
            changed = true;
            const QString cantrips =
                casting.cantrips
                    ? l10n::trArgs(QStringLiteral("dndsheet_cantrips_suffix"),
                                   {{QStringLiteral("count"), QString::number(*casting.cantrips)}})
                    : QString();
            const QString known =
                casting.known ? l10n::trArgs(QStringLiteral("dndsheet_known_suffix"),
                                             {{QStringLiteral("count"), QString::number(*casting.known)}})
                              : QString();
            notice(l10n::trArgs(QStringLiteral("dndsheet_levelup_spells"),
                                {{QStringLiteral("slots"), entries.join(QStringLiteral(", "))},
                                 {QStringLiteral("cantrips"), cantrips},
                                 {QStringLiteral("known"), known}}));
        }
        // Features are compared by featureName rather than by their full text, so one already on
        // the sheet is not added again when only the rest of its text differs.
        QStringList present;
        for (const QString& feature : sheet::strList(doc(), "features"))
            present << sheet::featureName(feature);
        QStringList added;
        QStringList addedNames;
        for (const QString& feature : features)
            if (!present.contains(sheet::featureName(feature))) {
                // The full text is what the sheet stores; the short name is only for the notice.
                added << feature;
                addedNames << sheet::featureName(feature);
            }
        if (!added.isEmpty()) {
            d()["features"] = sheet::strListJson(sheet::strList(doc(), "features") + added);
            notice(l10n::trArgs(QStringLiteral("dndsheet_new_features"),
                                {{QStringLiteral("features"), addedNames.join(QStringLiteral(", "))}}));
            // Has to come after the features are written, because it works on the document that
            // now contains them.
            sheet::seedResources(d());
            changed = true;
        }
        // One redraw and one save cover both the slots and the features; when neither changed,
        // nothing is saved.
        if (changed) {
            refresh();
            persist();
        }
    } catch (...) {
        // Without the reference data the level stands; the steps below still follow.
    }
    if (!shown)
        co_return;
    // The remaining steps are awaited one after another, so the ability dialog has ended before
    // the subclass dialog can open. They use the level in the class, not the character's total
    // level.
    if (sheet::grantsAsi(result.classLevel))
        co_await abilityScoreIncrease();
    if (!shown)
        co_return;
    co_await chooseSubclass(*index, result.classLevel);
    if (!shown)
        co_return;
    co_await refreshDomainSpells(result.classLevel);
}

// Offers a choice only once the class level is high enough and while no subclass is stored. The
// test is "at least", not "exactly", so a wizard who skipped the choice at level 2 is asked again
// at level 3.
QCoro::Task<> CharacterSheetView::chooseSubclass(QString classIndex, qint64 classLevel) {
    StillShown shown(this);
    if (classLevel < subclassLevel(classIndex) || sheet::member(doc(), "subclass"))
        co_return;
    struct Option {
        bool srd = false;
        QString id;
        QString label;
    };
    // The two sources are fetched in separate try blocks, so a failure of one still leaves the
    // other's entries. With no entry from either, no dialog opens.
    QList<Option> options;
    try {
        const QList<SrdPair> found = co_await SrdService::classSubclasses(classIndex);
        for (const auto& [id, name] : found)
            options << Option{true, id, name + QStringLiteral(" (SRD)")};
    } catch (...) {
        // This source is left out.
    }
    try {
        const QList<SrdPair> found = co_await SrdService::fiveToolsSubclasses(classIndex);
        for (const auto& [id, label] : found)
            options << Option{false, id, label};
    } catch (...) {
        // This source is left out.
    }
    if (!shown || options.isEmpty())
        co_return;
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(QStringLiteral("subclass_dialog"),
                                   l10n::tr(QStringLiteral("dndsheet_pick_subclass")), column);
    dialog->resize(360, 0);
    for (int i = 0; i < options.size(); ++i) {
        auto* entry = new QPushButton(options[i].label);
        entry->setObjectName(QStringLiteral("subclass_%1").arg(i));
        entry->setCursor(Qt::PointingHandCursor);
        // Results start at 100 to stay clear of QDialog's own codes. The third button ends the
        // dialog with 102, and 102 - 100 gives index 2 in `options`; the range check after the
        // wait turns away everything else.
        connect(entry, &QPushButton::clicked, dialog, [dialog, i] { dialog->done(100 + i); });
        column->addWidget(entry);
    }
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    if (guard)
        dialog->deleteLater();
    if (!shown || !answer || *answer < 100 || *answer - 100 >= options.size())
        co_return;
    const Option chosen = options[*answer - 100];
    // The shown label is stored, including the " (SRD)" suffix. The index is stored only for an
    // SRD entry, and refreshDomainSpells relies on it to know whether there are spells to fetch.
    d()["subclass"] = chosen.label.toStdString();
    if (chosen.srd)
        d()["subclass_index"] = chosen.id.toStdString();
    refresh();
    try {
        QStringList features;
        if (chosen.srd)
            features = co_await SrdService::subclassLevelFeatures(chosen.id, classLevel);
        else
            features = co_await SrdService::fiveToolsSubclassFeatures(classIndex, chosen.id, classLevel);
        if (!shown)
            co_return;
        if (!features.isEmpty())
            d()["features"] = sheet::strListJson(sheet::strList(doc(), "features") + features);
    } catch (...) {
        // The choice stands and is saved with the sheet's next change.
        co_return;
    }
    // Subclass spells are fetched only for SRD entries. A failure here is swallowed and the method
    // goes on to save, unlike a failed feature lookup above, which ends it.
    if (chosen.srd) {
        try {
            const QStringList spells = co_await SrdService::subclassSpells(chosen.id, classLevel);
            if (!shown)
                co_return;
            if (!spells.isEmpty()) {
                Json spellData = sheet::objectAt(doc(), "spells");
                spellData["domain"] = sheet::strListJson(spells);
                d()["spells"] = spellData;
            }
        } catch (...) {
            // Bonus spells are optional.
        }
    }
    if (!shown)
        co_return;
    refresh();
    persist();
    notice(l10n::trArgs(QStringLiteral("dndsheet_subclass_done"), {{QStringLiteral("name"), chosen.label}}));
}

// Brings the spells of a subclass chosen at an earlier level up to the new class level. An empty
// answer leaves the stored list as it is; otherwise the "domain" list is replaced as a whole, not
// extended.
QCoro::Task<> CharacterSheetView::refreshDomainSpells(qint64 classLevel) {
    StillShown shown(this);
    const Json* index = sheet::member(doc(), "subclass_index");
    if (!index || !index->is_string())
        co_return;
    try {
        const QStringList spells = co_await SrdService::subclassSpells(
            QString::fromStdString(index->get<std::string>()), classLevel);
        if (!shown || spells.isEmpty())
            co_return;
        // Read after the wait, so spell changes made during the lookup are kept when the object is
        // written back.
        Json spellData = sheet::objectAt(doc(), "spells");
        spellData["domain"] = sheet::strListJson(spells);
        d()["spells"] = spellData;
        refresh();
        persist();
    } catch (...) {
        // Nothing changes without the reference data.
    }
}

QCoro::Task<> CharacterSheetView::abilityScoreIncrease() {
    StillShown shown(this);
    QVBoxLayout* column = nullptr;
    QDialog* dialog =
        titledDialog(QStringLiteral("asi_dialog"), l10n::tr(QStringLiteral("dndsheet_asi_title")), column);
    auto* hint = new QLabel(l10n::tr(QStringLiteral("dndsheet_asi_hint")));
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary().name()));
    column->addWidget(hint);
    // Filled in the order of the labels, which is why picks[0] is the first ability and picks[1]
    // the second when they are read after the dialog. Both boxes start on the same entry, and the
    // same ability may be sent twice to applyAsi.
    QList<QComboBox*> picks;
    for (const char* label : {"dndsheet_asi_first", "dndsheet_asi_second"}) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(l10n::tr(upKey(label))));
        auto* pick = new QComboBox;
        pick->setObjectName(picks.isEmpty() ? QStringLiteral("asi_first") : QStringLiteral("asi_second"));
        // The box shows the long name but carries the id as its data, and it is the id that
        // applyAsi and abilityShort receive.
        for (const QString& id : abilityIds5e())
            pick->addItem(abilityLong(id), id);
        row->addWidget(pick, 1);
        column->addLayout(row);
        picks << pick;
    }
    auto* skip = new QPushButton(l10n::tr(QStringLiteral("dndsheet_skip")));
    auto* apply = new QPushButton(l10n::tr(QStringLiteral("dndsheet_apply")));
    apply->setObjectName(QStringLiteral("asi_apply"));
    answerRow(dialog, column, {{skip, QDialog::Rejected}, {apply, QDialog::Accepted}});
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    const QString first = guard ? picks[0]->currentData().toString() : QString();
    const QString second = guard ? picks[1]->currentData().toString() : QString();
    if (guard)
        dialog->deleteLater();
    // An empty optional is unequal to every value, so this one comparison covers a skipped dialog
    // as well as one that ended without an answer.
    if (!shown || answer != QDialog::Accepted)
        co_return;
    sheet::applyAsi(d(), first, second);
    refresh();
    persist();
    notice(l10n::trArgs(
        QStringLiteral("dndsheet_asi_done"),
        {{QStringLiteral("first"), abilityShort(first)}, {QStringLiteral("second"), abilityShort(second)}}));
}

} // namespace belmiq
