/*
 * Lets the user tick spells in a modal dialog and hands back the ticked ones. A change of source,
 * reference class or book goes through load(), which fetches a new list, while a change of search
 * text, level or 5etools class just calls redraw() on the list already held. redraw() throws the
 * controls away and rebuilds them from the members, so the members hold the state and the widgets
 * merely show it. Ticks are kept by spell index, apart from the list, which is how they outlast
 * both. pickSpells() opens the dialog, waits for it to close and reads result() before letting it
 * go.
 */
#include "features/dnd/widgets/spell_picker_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/dnd/widgets/spell_info_dialog.h"
#include "shared/widgets/dialog_outcome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

// These strings are the filter values themselves, compared with class indexes and spell.classes,
// so they must stay in lower case. The boxes show them through capitalised().
const QStringList& casterClasses() {
    static const QStringList classes{"bard",   "cleric",   "druid",   "paladin",
                                     "ranger", "sorcerer", "warlock", "wizard"};
    return classes;
}

QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Level 0 has a label of its own; other levels put their number into the translated text.
QString spellLevelLabel(qint64 level) {
    return level == 0 ? l10n::tr(QStringLiteral("dndedit_cantrip"))
                      : l10n::trArgs(QStringLiteral("dndedit_level"),
                                     {{QStringLiteral("level"), QString::number(level)}});
}

// The chip is checkable, so a click flips it by itself, even when it was already the chosen one.
// The handlers connected in redraw() lead to a rebuild, which sets the checked state from the
// members again.
QPushButton* pickerChip(const QString& objectName, const QString& text, bool selected) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    // The arguments go in by number and not by position: %1 is the border, %2 the checked fill and
    // %3 the text, though %3 comes first in the string.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %3; border: 1px solid %1; border-radius: 11px;"
                                         " padding: 2px 10px; }"
                       " QPushButton:checked { background: %2; color: white; border-color: %2; }")
            .arg(AppColors::divider().name(), AppColors::primary().name(), AppColors::onSurface().name()));
    return button;
}

} // namespace

SpellPickerDialog::SpellPickerDialog(const QString& classIndex, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("spell_picker"));
    setFixedSize(420, 560);
    // A class outside the list, such as "fighter", starts with the wizard list in the reference
    // source and with no class filter in the 5etools source. For "bard" both filters start at
    // "bard".
    const bool caster = casterClasses().contains(classIndex);
    _classFilter = caster ? classIndex : QStringLiteral("wizard");
    _ftClassFilter = caster ? classIndex : QStringLiteral("all");
    _column = new QVBoxLayout(this);
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("spell_picker_search"));
    _search->setPlaceholderText(QStringLiteral("🔍 ") + l10n::tr(QStringLiteral("dndedit_spell_search_hint")));
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _query = text;
        redraw();
    });
    _column->addWidget(_search);
    // Queued, so that the focus is set from the event loop once the constructor has returned.
    QMetaObject::invokeMethod(_search, "setFocus", Qt::QueuedConnection);
    redraw();
    spawn(load(), this, QStringLiteral("loading spells"));
}

// A spell must pass each test to be shown. An empty query is contained in every name, so it hides
// nothing.
QList<SrdSpellRef> SpellPickerDialog::filtered() const {
    QList<SrdSpellRef> shown;
    if (!_spells)
        return shown;
    const QString query = _query.toLower();
    for (const SrdSpellRef& spell : *_spells) {
        if (!spell.name.toLower().contains(query))
            continue;
        // The filter is an optional because 0 is a real level to filter by; unset means that
        // levels are not looked at.
        if (_levelFilter && *_levelFilter != spell.level)
            continue;
        // Reference lists are already fetched by class, so the class is tested here for 5etools
        // lists alone. A spell that names no classes is kept, as there is nothing to judge it by.
        if (_useFiveTools && _ftClassFilter != u"all" && !spell.classes.isEmpty() &&
            !spell.classes.contains(_ftClassFilter))
            continue;
        shown << spell;
    }
    return shown;
}

// Walks _spells and not filtered(), so a ticked spell that the search or the level hides is still
// returned. While a load runs or after it fails there is no list, and the result is empty.
QList<SrdSpellRef> SpellPickerDialog::result() const {
    QList<SrdSpellRef> picked;
    if (_spells)
        for (const SrdSpellRef& spell : *_spells)
            if (_selected.contains(spell.index))
                picked << spell;
    return picked;
}

// Loads even if the source is already chosen, unlike setClassFilter(), so a click on the current
// chip fetches the list again.
void SpellPickerDialog::setFiveTools(bool on) {
    _useFiveTools = on;
    spawn(load(), this, QStringLiteral("loading spells"));
}

// The level is dropped with the class because the level chips come from the loaded list. A filter
// on 9 carried into a list that ends at 5 would leave no rows and no checked chip.
void SpellPickerDialog::setClassFilter(const QString& classIndex) {
    if (classIndex == _classFilter)
        return;
    _classFilter = classIndex;
    _levelFilter.reset();
    spawn(load(), this, QStringLiteral("loading spells"));
}

void SpellPickerDialog::setLevelFilter(std::optional<qint64> level) {
    _levelFilter = level;
    redraw();
}

// Loads may overlap, so each call takes a number and gives up if a later call has raised
// _generation. If load 1 for "wizard" is still waiting when load 2 for "bard" starts, load 1 finds
// 1 != 2 on its return and leaves the members alone, whichever finishes first.
QCoro::Task<> SpellPickerDialog::load() {
    // The dialog may be destroyed during a wait. After each co_await this pointer has to be tested
    // before a member is touched, which is why it stands first in the conditions below.
    QPointer<SpellPickerDialog> self(this);
    const quint64 generation = ++_generation;
    // With both the list and the error unset, redraw() shows the progress bar.
    _spells.reset();
    _error.reset();
    redraw();
    try {
        QList<SrdSpellRef> loaded;
        if (_useFiveTools) {
            // The index of books is fetched once per dialog and then reused.
            if (!_ftIndex) {
                QHash<QString, QString> index = co_await SrdService::fiveToolsSpellsIndex();
                if (!self)
                    co_return;
                // The generation is not compared here: the index is the same for whichever book is
                // chosen, so even an overtaken load may store it.
                _ftIndex = std::move(index);
            }
            QString file = _ftIndex->value(_ftSource);
            // If the chosen book is not in the index, the first key in sorted order supplies the
            // file. Hash keys have no fixed order, hence the sort; redraw() picks the entry of its
            // book box by the same rule.
            if (!_ftIndex->contains(_ftSource) && !_ftIndex->isEmpty()) {
                QStringList keys = _ftIndex->keys();
                std::sort(keys.begin(), keys.end());
                file = _ftIndex->value(keys.first());
            }
            loaded = co_await SrdService::fiveToolsSpells(file, _ftSource);
        } else {
            loaded = co_await SrdService::classSpells(_classFilter);
        }
        // Only the latest choice's list is shown.
        if (!self || generation != _generation)
            co_return;
        _spells = std::move(loaded);
    } catch (const std::exception& error) {
        // A late failure of an overtaken load must not replace the newer load's list or progress
        // bar.
        if (!self || generation != _generation)
            co_return;
        _error = QString::fromUtf8(error.what());
    } catch (...) {
        if (!self || generation != _generation)
            co_return;
        // The text is empty but the optional is set, and redraw() tests the latter. Left unset,
        // the progress bar would go on running after the failure.
        _error = QString();
    }
    redraw();
}

// Rebuilds what lies below the search field. The field itself is outside _controls, so typing,
// which calls this on each change, does not lose focus or cursor position.
void SpellPickerDialog::redraw() {
    if (_controls) {
        // Out of the dialog at once, so that nothing finds the old controls; deleted once idle.
        _controls->hide();
        _controls->setParent(nullptr);
        // The call often comes from a signal of a widget in here, so deleting at once would
        // destroy the sender while its handler is running.
        _controls->deleteLater();
    }
    _controls = new QWidget;
    auto* controls = new QVBoxLayout(_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_controls, 1);

    auto* sources = new QHBoxLayout;
    QPushButton* srd = pickerChip(QStringLiteral("spell_source_srd"),
                                  l10n::tr(QStringLiteral("dndedit_source_srd_class")), !_useFiveTools);
    connect(srd, &QPushButton::clicked, this, [this] { setFiveTools(false); });
    QPushButton* ft = pickerChip(QStringLiteral("spell_source_ft"), QStringLiteral("5etools"), _useFiveTools);
    connect(ft, &QPushButton::clicked, this, [this] { setFiveTools(true); });
    sources->addWidget(srd);
    sources->addWidget(ft);
    if (!_useFiveTools) {
        auto* classes = new QComboBox;
        classes->setObjectName(QStringLiteral("spell_picker_class"));
        // setClassFilter() accepts any string, so a class outside the usual list is added;
        // otherwise findData() would give -1 and the box would show no choice.
        QStringList options = casterClasses();
        if (!options.contains(_classFilter))
            options << _classFilter;
        std::sort(options.begin(), options.end());
        for (const QString& option : options)
            classes->addItem(capitalised(option), option);
        classes->setCurrentIndex(classes->findData(_classFilter));
        // activated comes from the user's choice and not from setCurrentIndex(), so filling the
        // box starts no load.
        connect(classes, &QComboBox::activated, this,
                [this, classes](int index) { setClassFilter(classes->itemData(index).toString()); });
        sources->addWidget(classes, 1);
    } else {
        // The book box is left out until the first 5etools load has brought the index.
        if (_ftIndex && !_ftIndex->isEmpty()) {
            QStringList keys = _ftIndex->keys();
            std::sort(keys.begin(), keys.end());
            auto* books = new QComboBox;
            books->setObjectName(QStringLiteral("spell_picker_source"));
            for (const QString& key : keys)
                books->addItem(
                    l10n::trArgs(QStringLiteral("dndedit_source_label"), {{QStringLiteral("source"), key}}),
                    key);
            books->setCurrentIndex(
                std::max(0, books->findData(_ftIndex->contains(_ftSource) ? _ftSource : keys.first())));
            connect(books, &QComboBox::activated, this, [this, books](int index) {
                _ftSource = books->itemData(index).toString();
                spawn(load(), this, QStringLiteral("loading spells"));
            });
            sources->addWidget(books, 1);
        }
        auto* classes = new QComboBox;
        classes->setObjectName(QStringLiteral("spell_picker_ft_class"));
        classes->addItem(l10n::tr(QStringLiteral("dnditem_filter_all")), QStringLiteral("all"));
        for (const QString& option : casterClasses())
            classes->addItem(capitalised(option), option);
        classes->setCurrentIndex(std::max(0, classes->findData(_ftClassFilter)));
        // The class is tested in filtered() on the list already held, so a redraw is enough and
        // nothing is fetched.
        connect(classes, &QComboBox::activated, this, [this, classes](int index) {
            _ftClassFilter = classes->itemData(index).toString();
            redraw();
        });
        sources->addWidget(classes, 1);
    }
    controls->addLayout(sources);

    // The levels come from the whole list and not from filtered(), or choosing one level would
    // remove the chips of the others. Spells of levels 3, 0, 1 and 0 give chips for 0, 1 and 3
    // after the one for all.
    if (_spells && !_spells->isEmpty()) {
        QList<qint64> levels;
        for (const SrdSpellRef& spell : *_spells)
            if (!levels.contains(spell.level))
                levels << spell.level;
        std::sort(levels.begin(), levels.end());
        auto* strip = new QWidget;
        auto* chips = new QHBoxLayout(strip);
        chips->setContentsMargins(0, 0, 0, 0);
        QPushButton* all = pickerChip(QStringLiteral("spell_level_all"),
                                      l10n::tr(QStringLiteral("dnditem_filter_all")), !_levelFilter);
        connect(all, &QPushButton::clicked, this, [this] { setLevelFilter(std::nullopt); });
        chips->addWidget(all);
        for (qint64 level : levels) {
            QPushButton* one = pickerChip(QStringLiteral("spell_level_%1").arg(level), spellLevelLabel(level),
                                          _levelFilter == level);
            connect(one, &QPushButton::clicked, this, [this, level] { setLevelFilter(level); });
            chips->addWidget(one);
        }
        chips->addStretch(1);
        auto* scroller = new QScrollArea;
        scroller->setWidget(strip);
        scroller->setWidgetResizable(true);
        scroller->setFrameShape(QFrame::NoFrame);
        // The strip stays one row high, 14 pixels more than the chips ask for, and scrolls
        // sideways when they do not fit.
        scroller->setFixedHeight(strip->sizeHint().height() + 14);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        controls->addWidget(scroller);
    }

    // The error is tested first because _spells is unset after a failure too, and would otherwise
    // look like a load in progress.
    if (_error) {
        auto* error =
            new QLabel(l10n::trArgs(QStringLiteral("dndedit_error"), {{QStringLiteral("error"), *_error}}));
        error->setObjectName(QStringLiteral("spell_picker_error"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        controls->addWidget(error, 1);
    } else if (!_spells) {
        auto* progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("spell_picker_loading"));
        // An empty range makes the bar a busy indicator with no percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(6);
        controls->addStretch(1);
        controls->addWidget(progress);
        controls->addStretch(1);
    } else {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        for (const SrdSpellRef& spell : filtered()) {
            auto* row = new QHBoxLayout;
            auto* box = new QCheckBox(spell.name);
            box->setObjectName(QStringLiteral("spell_pick_") + spell.index);
            box->setChecked(_selected.contains(spell.index));
            box->setToolTip(spellLevelLabel(spell.level));
            // Connected after setChecked(), so restoring a tick does not run the handler. The key
            // is copied because the spell belongs to a temporary list that is gone after the loop.
            connect(box, &QCheckBox::toggled, this, [this, key = spell.index](bool on) {
                if (on)
                    _selected.insert(key);
                else
                    _selected.remove(key);
                // The button is changed in place, as a redraw would rebuild the list and lose its
                // scroll position. It is looked up by name because it is created further down,
                // after the rows.
                if (auto* add = findChild<QPushButton*>(QStringLiteral("spell_picker_add"))) {
                    add->setText(
                        l10n::trArgs(QStringLiteral("dndedit_add_count"),
                                     {{QStringLiteral("count"), QString::number(_selected.size())}}));
                    add->setEnabled(!_selected.isEmpty());
                }
            });
            auto* level = new QLabel(spellLevelLabel(spell.level));
            level->setStyleSheet(
                QStringLiteral("font-size: 11px; color: %1;").arg(AppColors::textSecondary().name()));
            auto* info = new QToolButton;
            info->setObjectName(QStringLiteral("spell_pick_info_") + spell.index);
            info->setText(QStringLiteral("ⓘ"));
            info->setAutoRaise(true);
            info->setToolTip(l10n::tr(QStringLiteral("dndedit_spell_info_tooltip")));
            // Taken when the row is built, so the description is asked for with the source setting
            // that the row was made under.
            const std::optional<QString> source = _useFiveTools ? std::optional(_ftSource) : std::nullopt;
            connect(info, &QToolButton::clicked, this, [this, name = spell.name, source] {
                spawn(showSpellInfo(this, name, source), this, QStringLiteral("showing a spell"));
            });
            row->addWidget(box, 1);
            row->addWidget(level);
            row->addWidget(info);
            rows->addLayout(row);
        }
        rows->addStretch(1);
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(list);
        controls->addWidget(area, 1);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("spell_picker_cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* add = new QPushButton(l10n::trArgs(QStringLiteral("dndedit_add_count"),
                                             {{QStringLiteral("count"), QString::number(_selected.size())}}));
    add->setObjectName(QStringLiteral("spell_picker_add"));
    add->setEnabled(!_selected.isEmpty());
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    controls->addLayout(buttons);
    // Sent last, when the new controls can already be found by name. Ticking a box does not pass
    // through here and so does not send it.
    emit changed();
}

// The dialog's parent is the window of the context, which may be destroyed during the wait and
// take the dialog with it; the QPointer then turns null and no list is returned. An unset result
// means no acceptance, which a caller can tell apart from an accepted list.
QCoro::Task<std::optional<QList<SrdSpellRef>>> pickSpells(QWidget* context, QString classIndex) {
    QPointer<SpellPickerDialog> dialog =
        new SpellPickerDialog(classIndex, context ? context->window() : nullptr);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    std::optional<QList<SrdSpellRef>> picked;
    if (dialog && answer == QDialog::Accepted)
        picked = dialog->result();
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

} // namespace belmiq
