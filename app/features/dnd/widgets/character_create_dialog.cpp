/*
 * Leads the user through the steps of creating a tabletop character and sends the finished sheet
 * to the server-side notifier of TabletopProviders. The picks live in _p and the place in _step;
 * refresh() throws the shown step away and builds it anew from them, so handlers change the state
 * first and redraw after. Reference data comes from coroutines started with spawn, which store
 * their result in members and redraw when it arrives, after checking through StillShown that the
 * dialog is still there. next() validates, advances and starts the loaders, and on the last step
 * runs submit(), which sets _created and accepts. showCharacterCreateDialog wraps this for
 * callers.
 */
#include "features/dnd/widgets/character_create_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/breakpoints.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/providers/tabletop_providers.h"
#include "features/dnd/utils/dice_expression.h"
#include "features/dnd/widgets/race_traits_section.h"
#include "features/dnd/widgets/spell_info_dialog.h"
#include "shared/widgets/dialog_outcome.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace belmiq {

namespace {

QString wz(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

// Rethrowing is the way to get at the type behind an exception_ptr. Anything not derived from
// std::exception has no text to offer and becomes "?". The pointer must not be null.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

QWidget* spinner() {
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("wizard_loading"));
    // A range from 0 to 0 makes QProgressBar show a busy animation without a percentage, as the
    // length of a load is not known.
    bar->setRange(0, 0);
    bar->setMaximumWidth(160);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(bar, 0, Qt::AlignCenter);
    column->addStretch(1);
    return box;
}

// The area takes ownership of the content. Without widgetResizable the content would keep its own
// size hint, and wrapped labels would not follow the width of the dialog.
QScrollArea* scrolled(QWidget* content) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// An id that is not in the skill table is shown as it stands, so data with an unfamiliar skill
// still gets a readable tile.
QString skillLabel(const QString& id) {
    for (const Skill5e& skill : skills5e())
        if (skill.id == id)
            return skillName(skill) + QStringLiteral("  (") + abilityShort(skill.ability) + u')';
    return id;
}

// These texts are both what the combo box shows and what it stores in _p.alignment, so changing
// one changes the stored value as well.
const QStringList& alignments() {
    static const QStringList list{"Lawful Good",    "Neutral Good", "Chaotic Good",
                                  "Lawful Neutral", "True Neutral", "Chaotic Neutral",
                                  "Lawful Evil",    "Neutral Evil", "Chaotic Evil"};
    return list;
}

// Unpicking works even when the list is full, while a further pick is ignored until there is room.
// With a limit of 2 and a and b picked, tapping c changes nothing; tapping a leaves b, and then c
// can be added. New picks go to the end, so the list keeps the order of picking.
void togglePick(QStringList& list, const QString& value, qint64 limit) {
    if (list.contains(value))
        list.removeAll(value);
    else if (list.size() < limit)
        list << value;
}

} // namespace

// Builds the frame that stays for the dialog's life: title, counter, a slot for the step and the
// buttons. _rollDie is handed to the picks whenever scores are rolled, and takes each die from a
// freshly seeded generator. The widgets used by refresh() must exist before it is called at the
// end, and loadSrd() starts after that so the name can be typed while races and classes are
// loading.
CharacterCreateDialog::CharacterCreateDialog(QString channelId, QWidget* parent)
    : QDialog(parent)
    , _channelId(std::move(channelId))
    , _rollDie([](qint64 sides) { return rollDie(freshDiceRandom(), sides); }) {
    setObjectName(QStringLiteral("character_create_dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    _title = new QLabel;
    _title->setObjectName(QStringLiteral("wizard_title"));
    _title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    _counter = new QLabel;
    _counter->setObjectName(QStringLiteral("wizard_step_counter"));
    _counter->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary().name()));
    column->addWidget(_title);
    column->addWidget(_counter);
    _bodySlot = new QVBoxLayout;
    column->addLayout(_bodySlot, 1);
    auto* buttons = new QHBoxLayout;
    _cancel = new QPushButton(wz("cancel"));
    _cancel->setObjectName(QStringLiteral("wizard_cancel"));
    _cancel->setProperty("variant", "text");
    _back = new QPushButton(wz("dndcreate_back"));
    _back->setObjectName(QStringLiteral("wizard_back"));
    _back->setProperty("variant", "text");
    _next = new QPushButton;
    _next->setObjectName(QStringLiteral("wizard_next"));
    _next->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                                        " padding: 6px 18px; font-weight: bold; }")
                             .arg(AppColors::primary().name()));
    buttons->addWidget(_cancel);
    buttons->addStretch(1);
    buttons->addWidget(_back);
    buttons->addSpacing(12);
    buttons->addWidget(_next);
    column->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_back, &QPushButton::clicked, this, &CharacterCreateDialog::back);
    connect(_next, &QPushButton::clicked, this, &CharacterCreateDialog::next);
    const QWidget* window = parent ? parent->window() : nullptr;
    const int width = int(window ? clampDialogWidth(window, 720) : 720);
    // The height leaves 48 pixels of the window free but stays between 280 and 640: a window 500
    // high gives 452, one of 300 gives 280. Without a parent window 700 is assumed, which gives
    // 640.
    const int height = std::clamp((window ? window->height() : 700) - 48, 280, 640);
    resize(width, height);
    refresh();
    spawn(loadSrd(), this, QStringLiteral("loading the reference data"));
}

QString CharacterCreateDialog::stepTitle() const {
    static const char* const keys[] = {"dndcreate_step_name",      "dndcreate_step_race",
                                       "dndcreate_step_class",     "dndcreate_step_background",
                                       "dndcreate_step_skills",    "dndcreate_step_abilities",
                                       "dndcreate_step_equipment", "dndcreate_step_spells"};
    // Step 7 exists only for a class with a spell step. Its title is therefore empty for other
    // classes, matching the blank body stepBody gives it.
    if (_step < 0 || _step > 7 || (_step == 7 && !wizard::hasSpellStep(_p)))
        return QString();
    return wz(keys[_step]);
}

// Brings the whole dialog in line with _p, _step and _submitting. It replaces the input widgets
// too, so a handler that runs while the user is typing, as in the name, search and manual score
// fields, must update its labels in place instead of calling this.
void CharacterCreateDialog::refresh() {
    _title->setText(
        l10n::trArgs(QStringLiteral("dndcreate_title"), {{QStringLiteral("title"), stepTitle()}}));
    // _step counts from 0 and the shown number from 1. The total is worked out anew each time
    // because picking a class can add or remove the spell step.
    _counter->setText(
        l10n::trArgs(QStringLiteral("dndcreate_step_of"),
                     {{QStringLiteral("step"), QString::number(_step + 1)},
                      {QStringLiteral("total"), QString::number(wizard::hasSpellStep(_p) ? 8 : 7)}}));
    _back->setVisible(_step >= 1);
    _next->setText(_submitting                     ? QStringLiteral("…")
                   : _step == wizard::lastStep(_p) ? wz("create")
                                                   : wz("dndcreate_next"));
    // With the buttons disabled during submit() a second click cannot start another creation.
    _cancel->setEnabled(!_submitting);
    _back->setEnabled(!_submitting);
    _next->setEnabled(!_submitting);
    if (_body) {
        // Out of the tree at once, so that nothing finds the old step; deleted once idle.
        _body->hide();
        _body->setParent(nullptr);
        // refresh() often runs inside the click handler of a button in this very body. Deleting at
        // once would destroy the sender while its signal is still being delivered.
        _body->deleteLater();
    }
    // stepBody returns a widget without a parent; adding it to the slot gives it to the dialog.
    _body = stepBody();
    _bodySlot->addWidget(_body);
}

// Runs for the button and for Return in the name field. The second path does not depend on the
// button being enabled, so _submitting is tested here as well.
void CharacterCreateDialog::next() {
    if (_submitting)
        return;
    // A blocker keeps the user on the step. On the first step it is also stored in _nameError, so
    // that it stays under the field after the passing notice has gone.
    if (const std::optional<QString> blocker = wizard::stepBlocker(_p, _step, _p.name)) {
        if (_step == 0)
            _nameError = blocker;
        showTransientNotice(*blocker);
        refresh();
        return;
    }
    // Moving forward is what starts the loaders of steps 3, 4 and 7. Each returns at once when its
    // data is already there, so walking back and forth does not load again, and a load that failed
    // gets another try on the next entry. Races and classes are not started here, as the
    // constructor has already done so.
    if (_step < wizard::lastStep(_p)) {
        ++_step;
        refresh();
        if (_step == 3)
            spawn(loadBackgrounds(), this, QStringLiteral("loading backgrounds"));
        else if (_step == 4)
            spawn(loadLanguages(), this, QStringLiteral("loading languages"));
        else if (_step == 7)
            spawn(loadSpells(), this, QStringLiteral("loading spells"));
        return;
    }
    spawn(submit(), this, QStringLiteral("creating a character"));
}

// Going back validates nothing and discards nothing: the picks stay in _p and show again when
// their step is rebuilt.
void CharacterCreateDialog::back() {
    if (_step >= 1 && !_submitting) {
        --_step;
        refresh();
    }
}

// Loads races, classes and subraces for steps 1 and 2. The three lists are stored together after
// the last has arrived, so a step cannot be drawn from a half-filled set.
QCoro::Task<> CharacterCreateDialog::loadSrd() {
    StillShown shown(this);
    _srdLoading = true;
    _srdError.reset();
    std::exception_ptr failure;
    try {
        // The result of this first call is dropped. Its point is the order: if the reference races
        // cannot be had, the load fails here before the custom file is asked for.
        co_await SrdService::races();
        try {
            const Json file = co_await SrdService::fiveToolsJson(QStringLiteral("races.json"));
            QList<SrdRace> custom;
            // A file without a "race" array adds nothing. Entries that are no objects or carry
            // "_copy" are left out; the others are converted to the same type as the reference
            // races.
            const Json* list = sheet::member(file, "race");
            if (list && list->is_array())
                for (const Json& race : *list)
                    if (race.is_object() && !sheet::member(race, "_copy"))
                        custom << SrdService::fiveToolsRaceToSrd(race);
            SrdService::addCustomRaces(custom);
        } catch (...) {
            // Custom races are a bonus: the reference races stand alone.
        }
        // The races are asked for again because the custom ones have been added since. QCoro tasks
        // start running when they are created, so the three loads overlap and the awaits below
        // merely collect them.
        QCoro::Task<QList<SrdRace>> races = SrdService::races();
        QCoro::Task<QList<SrdClass>> classes = SrdService::classes();
        QCoro::Task<QList<SrdSubrace>> subraces = SrdService::subraces();
        QList<SrdRace> raceList = co_await std::move(races);
        QList<SrdClass> classList = co_await std::move(classes);
        QList<SrdSubrace> subraceList = co_await std::move(subraces);
        // The dialog can be closed during any of the awaits. After that its members must not be
        // touched, so the check comes before the first assignment.
        if (!shown)
            co_return;
        _races = std::move(raceList);
        _classList = std::move(classList);
        _subraces = std::move(subraceList);
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is kept and handled after the try, so that success and failure share the same
    // closing steps: clearing the loading flag, storing the error if there is one and redrawing.
    if (!shown)
        co_return;
    _srdLoading = false;
    if (failure)
        _srdError = errorText(failure);
    refresh();
}

// _bgLoading keeps a second load from starting when the user leaves the step and returns while the
// first is running. After a failure _backgrounds is still empty and the flag is down, so entering
// the step again tries anew.
QCoro::Task<> CharacterCreateDialog::loadBackgrounds() {
    if (_backgrounds || _bgLoading)
        co_return;
    StillShown shown(this);
    _bgLoading = true;
    _bgError.reset();
    std::exception_ptr failure;
    QList<SrdBackground> merged;
    try {
        const QList<SrdBackground> reference = co_await SrdService::backgrounds();
        // The 5etools backgrounds are an addition: if they fail, the reference list is shown
        // alone. A failure of the reference list, outside this inner try, becomes the error of the
        // step.
        QList<SrdBackground> extra;
        try {
            extra = co_await SrdService::fiveToolsBackgrounds();
        } catch (...) {
            extra.clear();
        }
        // The reference list is walked first, so when both sources have an "Acolyte" the reference
        // one is kept and the other dropped. Names are compared exactly, case included, and those
        // without a name are left out.
        QSet<QString> names;
        for (const QList<SrdBackground>* list :
             std::initializer_list<const QList<SrdBackground>*>{&reference, &extra})
            for (const SrdBackground& background : *list)
                if (!background.name.isEmpty() && !names.contains(background.name)) {
                    names.insert(background.name);
                    merged << background;
                }
        std::sort(merged.begin(), merged.end(),
                  [](const SrdBackground& a, const SrdBackground& b) { return a.name < b.name; });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    _bgLoading = false;
    if (failure)
        _bgError = errorText(failure);
    else
        _backgrounds = std::move(merged);
    // On another step there is nothing to redraw: the list is in place and is read when step 3 is
    // next built.
    if (_step == 3)
        refresh();
}

// The list is stored once and not fetched again. A failure leaves it empty, so the next move
// forward into step 4 asks once more.
QCoro::Task<> CharacterCreateDialog::loadLanguages() {
    if (_allLanguages)
        co_return;
    StillShown shown(this);
    try {
        QStringList names = co_await SrdService::languages();
        if (!shown)
            co_return;
        _allLanguages = std::move(names);
    } catch (...) {
        co_return; // the step goes on with what it can show
    }
    if (_step == 4)
        refresh();
}

// Works in two stages: the list of spells is shown as soon as it arrives, and the descriptions
// follow later in one redraw. The class can change during each wait, so its index is remembered in
// asked and compared before anything is stored.
QCoro::Task<> CharacterCreateDialog::loadSpells() {
    if (_p.spells || !_p.charClass)
        co_return;
    StillShown shown(this);
    const QString asked = _p.classIndex();
    _spellsError.reset();
    try {
        QList<SrdSpellRef> list = co_await SrdService::classSpells(asked);
        if (!shown)
            co_return;
        // A list asked for a class the user has since replaced belongs to nobody.
        if (_p.classIndex() != asked || _p.spells)
            co_return;
        // From here the step can show names to pick from. A spell missing in _spellDesc is drawn
        // with a loading text until the second stage is through.
        _p.spells = list;
        if (_step == 7)
            refresh();
        // The tasks are created first and awaited afterwards, so the requests overlap instead of
        // queueing. Levels above 1 are not fetched because the step offers none but cantrips and
        // first-level spells.
        std::vector<std::pair<QString, QCoro::Task<Json>>> pending;
        for (const SrdSpellRef& spell : list)
            if (spell.level <= 1)
                pending.emplace_back(spell.index, SrdService::spell(spell.index));
        QHash<QString, QString> found;
        for (auto& [index, task] : pending) {
            QString text;
            try {
                const Json record = co_await std::move(task);
                // A failed description is stored as an empty text, not left out. spellsStep takes
                // a missing entry to mean that it is still loading, so leaving it out would keep
                // that message up for good.
                text = sheet::strList(record, "desc").join(u' ');
            } catch (...) {
                text.clear();
            }
            found.insert(index, text);
        }
        // The descriptions were gathered in a local hash, so when the dialog is gone or the class
        // has changed they are dropped without a trace.
        if (!shown || _p.classIndex() != asked)
            co_return;
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            _spellDesc.insert(it.key(), it.value());
    } catch (...) {
        if (!shown)
            co_return;
        // An error for a class that has since been replaced is not shown, as the spells now wanted
        // are not the ones that failed.
        if (_p.classIndex() == asked)
            _spellsError = errorText(std::current_exception());
    }
    if (shown && _step == 7)
        refresh();
}

// Builds the sheet from the picks, enriches it as far as the reference data allows, and creates
// the character. The enriching steps may fail without stopping it; only the creation itself
// decides between success and failure.
QCoro::Task<> CharacterCreateDialog::submit() {
    StillShown shown(this);
    // The trimmed name is what gets checked and sent, so one made of spaces counts as empty and
    // leads back to the first step.
    const QString name = _p.name.trimmed();
    if (name.isEmpty()) {
        _step = 0;
        _nameError = wz("dndcreate_name_required");
        refresh();
        co_return;
    }
    // Set before the first co_await: from the moment control returns to the event loop, next() and
    // back() must already refuse to act.
    _submitting = true;
    refresh();
    Json doc = wizard::buildDocument(_p);
    if (const Json* inventory = sheet::member(doc, "inventory")) {
        try {
            // Expands the inventory lines, such as packs, and replaces the list only once the
            // whole expansion has succeeded.
            const QStringList expanded = co_await wizard::expandPacks(sheet::strList(doc, "inventory"));
            if (!shown)
                co_return;
            doc["inventory"] = sheet::strListJson(expanded);
        } catch (...) {
            (void)inventory; // the lines stay as they were
        }
    }
    if (_p.charClass) {
        try {
            // A new character starts at level 1, so the features of that level are added behind
            // those the document already has. An empty answer leaves the document as it is.
            const QStringList features = co_await SrdService::classLevelFeatures(_p.charClass->index, 1);
            if (!shown)
                co_return;
            if (!features.isEmpty())
                doc["features"] = sheet::strListJson(sheet::strList(doc, "features") + features);
        } catch (...) {
            // The character goes out without its class features.
        }
    }
    // The last check before the request: a dialog closed up to here creates nothing. One closed
    // while create() is running does not take the request back, but the result is then not
    // reported.
    if (!shown)
        co_return;
    const std::optional<Character> created =
        co_await TabletopProviders::instance().notifier().create(_channelId, name, doc);
    if (!shown)
        co_return;
    if (!created) {
        // An empty result means that the creation failed. The buttons come back and the picks are
        // untouched, so the user can try again from here. The message is also kept in _nameError,
        // which the first step shows until the name is edited.
        _submitting = false;
        _nameError = wz("dndcreate_create_failed");
        refresh();
        showTransientNotice(*_nameError);
        co_return;
    }
    // Stored before accept(), because showCharacterCreateDialog reads it once the dialog has
    // finished.
    _created = created;
    accept();
}

// Makes one selectable row. How it looks is fixed when it is built, so a tap first changes the
// picks and then rebuilds the step, which also unmarks the tile chosen before. The tap function
// outlives the loop that made the tile, so callers capture the race, class or index by value.
QPushButton* CharacterCreateDialog::optionTile(const QString& objectName, const QString& label, bool selected,
                                               std::function<void()> tap) {
    auto* tile = new QPushButton(label);
    tile->setObjectName(objectName);
    tile->setProperty("selected", selected);
    tile->setCursor(Qt::PointingHandCursor);
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.3);
    const QString text =
        !AppColors::palette().isLight() ? QStringLiteral("white") : QStringLiteral("#1E1F22");
    tile->setStyleSheet(
        selected ? QStringLiteral(
                       "QPushButton { text-align: left; padding: 10px 12px; border-radius: 8px; border: none;"
                       " background: %1; color: %2; font-weight: bold; }")
                       .arg(fill.name(QColor::HexArgb), text)
                 : QStringLiteral(
                       "QPushButton { text-align: left; padding: 10px 12px; border-radius: 8px; border: none;"
                       " background: transparent; color: %1; }"
                       " QPushButton:hover { background: %2; }")
                       .arg(AppColors::textSecondary().name(), AppColors::hover().name(QColor::HexArgb)));
    connect(tile, &QPushButton::clicked, this, [this, tap = std::move(tap)] {
        tap();
        refresh();
    });
    return tile;
}

QWidget* CharacterCreateDialog::pickHint(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("wizard_hint"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    return label;
}

void CharacterCreateDialog::benefitSection(QVBoxLayout* column, const QString& title, const QString& text) {
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
    auto* body = new QLabel(text);
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(AppColors::textSecondary().name()));
    column->addWidget(heading);
    column->addSpacing(2);
    column->addWidget(body);
    column->addSpacing(10);
}

QWidget* CharacterCreateDialog::stepBody() {
    // A new widget is built on each call; none is kept between steps. Steps 1 and 2 go through
    // srdStep because they share one load, with its spinner and its error.
    switch (_step) {
    case 0:
        return nameStep();
    case 1:
        return srdStep(&CharacterCreateDialog::raceStep);
    case 2:
        return srdStep(&CharacterCreateDialog::classStep);
    case 3:
        return backgroundStep();
    case 4:
        return skillsStep();
    case 5:
        return abilitiesStep();
    case 6:
        return equipmentStep();
    case 7:
        // A class without a spell step gets a blank page, so spellsStep can count on a class that
        // has one.
        return wizard::hasSpellStep(_p) ? spellsStep() : new QWidget;
    default:
        return new QWidget;
    }
}

QWidget* CharacterCreateDialog::nameStep() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    auto* label = new QLabel(wz("dndcreate_name_label"));
    auto* field = new QLineEdit(_p.name);
    field->setObjectName(QStringLiteral("wizard_name"));
    field->setPlaceholderText(wz("dndcreate_name_label"));
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 8px; }")
            .arg(_nameError ? AppColors::danger().name() : AppColors::divider().name()));
    auto* error = new QLabel(_nameError.value_or(QString()));
    error->setObjectName(QStringLiteral("wizard_name_error"));
    error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::danger().name()));
    error->setVisible(_nameError.has_value());
    // textEdited reports the user's typing and not changes made by code. The handler stores the
    // text and hides the error in place, since a refresh would replace the field under the cursor.
    connect(field, &QLineEdit::textEdited, this, [this, error](const QString& text) {
        _p.name = text;
        if (_nameError) {
            _nameError.reset();
            error->hide();
        }
    });
    connect(field, &QLineEdit::returnPressed, this, &CharacterCreateDialog::next);
    column->addWidget(label);
    column->addWidget(field);
    column->addWidget(error);
    column->addStretch(1);
    // The field is not in the dialog yet; refresh() adds it after this method returns. Waiting for
    // the next turn of the event loop lets the focus take hold, and naming the field as context
    // cancels the call if it has been deleted by then.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    return box;
}

// Shared front of the race and class steps. While the data is loading, or after it has failed, the
// page is the same for both; the builder given as a member pointer runs once neither is the case.
// Loading is tested first, so during a new attempt an older error does not matter.
QWidget* CharacterCreateDialog::srdStep(QWidget* (CharacterCreateDialog::*builder)()) {
    if (_srdLoading)
        return spinner();
    if (_srdError) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addStretch(1);
        column->addWidget(pickHint(l10n::trArgs(QStringLiteral("dndcreate_srd_load_error"),
                                                {{QStringLiteral("error"), *_srdError}})));
        column->addSpacing(12);
        auto* retry = new QPushButton(wz("dndcreate_retry"));
        retry->setObjectName(QStringLiteral("wizard_retry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            refresh();
            spawn(loadSrd(), this, QStringLiteral("loading the reference data"));
        });
        column->addWidget(retry, 0, Qt::AlignCenter);
        column->addStretch(1);
        return box;
    }
    return (this->*builder)();
}

namespace {

// Lays out the race and class steps: a scrolling list of fixed width on the left, and the summary
// in the rest. The returned box owns both. The summary may be a hint or a scroll area, so it is
// not wrapped here.
QWidget* choiceRow(QWidget* choices, QWidget* summary) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    QScrollArea* left = scrolled(choices);
    left->setFixedWidth(180);
    row->addWidget(left);
    row->addSpacing(16);
    row->addWidget(summary, 1);
    return box;
}

} // namespace

QWidget* CharacterCreateDialog::raceStep() {
    auto* choices = new QWidget;
    auto* column = new QVBoxLayout(choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const SrdRace& race : _races) {
        // The race is captured as a copy, because _races may be replaced by a later load while the
        // tile still exists.
        column->addWidget(optionTile(QStringLiteral("race_") + race.index, race.name,
                                     _p.race && _p.race->index == race.index,
                                     [this, race] { _p.pickRace(race); }));
        // Subraces appear, indented, right under the race they belong to, and only while that race
        // is picked. Tapping a subrace that is already picked goes through toggleSubrace, so the
        // choice can be taken back.
        if (!_p.race || _p.race->index != race.index)
            continue;
        for (const SrdSubrace& subrace : _subraces) {
            if (subrace.raceIndex != race.index)
                continue;
            QPushButton* tile = optionTile(QStringLiteral("subrace_") + subrace.index, subrace.name,
                                           _p.subrace && _p.subrace->index == subrace.index,
                                           [this, subrace] { _p.toggleSubrace(subrace); });
            auto* indent = new QWidget;
            auto* line = new QHBoxLayout(indent);
            line->setContentsMargins(16, 0, 0, 0);
            line->addWidget(tile);
            column->addWidget(indent);
        }
    }
    column->addStretch(1);
    if (!_p.race)
        return choiceRow(choices, pickHint(wz("dndcreate_blocker_race")));
    const SrdRace& race = *_p.race;
    auto* summary = new QWidget;
    auto* text = new QVBoxLayout(summary);
    // Adds the subrace's bonuses to a copy of the race's. The race's abilities come first and
    // those that only the subrace raises follow: Dex 2 with Int 1 gives "+2" and "+1", while Dex 2
    // with Dex 1 gives a single "+3".
    QMap<QString, qint64> bonuses = race.abilityBonuses;
    QStringList order = bonuses.keys();
    if (_p.subrace)
        for (auto it = _p.subrace->abilityBonuses.cbegin(); it != _p.subrace->abilityBonuses.cend(); ++it) {
            // Must come before the addition below, which creates the key: afterwards an ability
            // new to the map could no longer be told from one the race had.
            if (!bonuses.contains(it.key()))
                order << it.key();
            bonuses[it.key()] += it.value();
        }
    QStringList parts;
    for (const QString& id : order)
        parts << abilityLong(id) + QStringLiteral(" +") + QString::number(bonuses.value(id));
    // Without any listed bonus the section says so with a text of its own, so that it does not
    // stand empty.
    benefitSection(text, wz("dndcreate_ability_bonuses"),
                   parts.isEmpty() ? wz("dndcreate_ability_bonuses_dm") : parts.join(QStringLiteral(", ")));
    benefitSection(text, wz("dndcreate_speed"),
                   l10n::trArgs(QStringLiteral("dndcreate_feet"),
                                {{QStringLiteral("value"), QString::number(race.speed)}}));
    if (!race.size.isEmpty())
        benefitSection(text, wz("dndcreate_size"), race.size);
    if (const QList<RaceTraitsSection::Trait> traits =
            RaceTraitsSection::of(race, _p.subrace ? &*_p.subrace : nullptr);
        !traits.isEmpty()) {
        text->addWidget(new RaceTraitsSection(traits));
        text->addSpacing(10);
    }
    if (!race.languages.isEmpty())
        benefitSection(text, wz("dndcreate_languages"), race.languages.join(QStringLiteral(", ")));
    text->addStretch(1);
    return choiceRow(choices, scrolled(summary));
}

// Same layout as the race step, with one list level. The redraw that follows a pick also updates
// the counter, as the new class may have a spell step where the old one had none, or the other way
// round.
QWidget* CharacterCreateDialog::classStep() {
    auto* choices = new QWidget;
    auto* column = new QVBoxLayout(choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const SrdClass& cls : _classList)
        column->addWidget(optionTile(QStringLiteral("class_") + cls.index, cls.name,
                                     _p.charClass && _p.charClass->index == cls.index,
                                     [this, cls] { _p.pickClass(cls); }));
    column->addStretch(1);
    if (!_p.charClass)
        return choiceRow(choices, pickHint(wz("dndcreate_blocker_class")));
    const SrdClass& cls = *_p.charClass;
    auto* summary = new QWidget;
    auto* text = new QVBoxLayout(summary);
    benefitSection(text, wz("dndcreate_hit_die"), QStringLiteral("d%1").arg(cls.hitDieSides));
    QStringList saves;
    for (const QString& id : cls.savingThrowAbilities)
        saves << abilityLong(id);
    benefitSection(text, wz("dndcreate_saving_throws"),
                   saves.isEmpty() ? QStringLiteral("-") : saves.join(QStringLiteral(", ")));
    if (cls.spellcaster)
        benefitSection(text, wz("dndcreate_magic"), wz("dndcreate_class_casts_spells"));
    if (!cls.proficiencies.isEmpty())
        benefitSection(text, wz("dndcreate_proficiencies"), cls.proficiencies.join(QStringLiteral(", ")));
    // Each choice is a sentence of its own and gets its own line, unlike the fixed proficiencies
    // above, which are joined by commas.
    if (!cls.proficiencyChoices.isEmpty())
        benefitSection(text, wz("dndcreate_to_choose"), cls.proficiencyChoices.join(u'\n'));
    text->addStretch(1);
    return choiceRow(choices, scrolled(summary));
}

// Combines the alignment, a search field, the background tiles and a box with what the picked
// background brings. The alignment and the search text are written to the state without a redraw;
// tapping a tile rebuilds the step, and both are then restored from there.
QWidget* CharacterCreateDialog::backgroundStep() {
    if (_bgLoading)
        return spinner();
    if (_bgError)
        return pickHint(
            l10n::trArgs(QStringLiteral("dndcreate_spell_error"), {{QStringLiteral("error"), *_bgError}}));
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* alignmentRow = new QHBoxLayout;
    auto* label = new QLabel(wz("dndedit_field_alignment") + u':');
    label->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary().name()));
    auto* alignment = new QComboBox;
    alignment->setObjectName(QStringLiteral("wizard_alignment"));
    // The first row stands for no choice and stores an empty text. findData gives -1 for an
    // alignment not in the list, which the max turns into this row. The row is set before the
    // signal is connected, so building the step does not write to _p.
    alignment->addItem(QStringLiteral("-"), QString());
    for (const QString& text : alignments())
        alignment->addItem(text, text);
    alignment->setCurrentIndex(std::max(0, alignment->findData(_p.alignment)));
    connect(alignment, &QComboBox::currentIndexChanged, this,
            [this, alignment](int) { _p.alignment = alignment->currentData().toString(); });
    alignmentRow->addWidget(label);
    alignmentRow->addWidget(alignment, 1);
    column->addLayout(alignmentRow);
    auto* search = new QLineEdit(_bgSearch);
    search->setObjectName(QStringLiteral("wizard_bg_search"));
    search->setPlaceholderText(QStringLiteral("🔍 ") + wz("dndcreate_bg_search"));
    column->addWidget(search);
    auto* list = new QWidget;
    auto* tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(2);
    QList<QPushButton*> all;
    for (const SrdBackground& background : _backgrounds.value_or(QList<SrdBackground>())) {
        QPushButton* tile = optionTile(QStringLiteral("bg_") + background.name, background.name,
                                       _p.background && _p.background->name == background.name,
                                       [this, background] { _p.toggleBackground(background); });
        // The filter is applied while building as well, because picking a tile rebuilds the list
        // and would otherwise show the hidden ones again. An empty search is contained in every
        // name and hides nothing.
        tile->setVisible(background.name.toLower().contains(_bgSearch.toLower()));
        tiles->addWidget(tile);
        all << tile;
    }
    tiles->addStretch(1);
    // Typing hides and shows the existing tiles, so the field keeps its focus and cursor. The
    // captured pointers stay valid as long as the handler can run: the search field and the tiles
    // belong to the same body and go together.
    connect(search, &QLineEdit::textEdited, this, [this, all](const QString& text) {
        _bgSearch = text;
        for (QPushButton* tile : all)
            tile->setVisible(tile->text().toLower().contains(text.toLower()));
    });
    column->addWidget(scrolled(list), 1);
    if (_p.background) {
        const SrdBackground& bg = *_p.background;
        QStringList lines;
        if (!bg.skills.isEmpty()) {
            QStringList names;
            // Here the skills are named without the ability that skillLabel adds. An id not in the
            // table is shown as it is.
            for (const QString& id : bg.skills) {
                QString shown = id;
                for (const Skill5e& skill : skills5e())
                    if (skill.id == id)
                        shown = skillName(skill);
                names << shown;
            }
            lines << wz("dndtab_skills") + QStringLiteral(": ") + names.join(QStringLiteral(", "));
        }
        if (!bg.tools.isEmpty())
            lines << wz("dndcreate_proficiencies") + QStringLiteral(": ") +
                         bg.tools.join(QStringLiteral(", "));
        // The number of languages left for the user to choose, shown as "+2" for two; the choosing
        // itself happens in the next step.
        if (bg.languageChoiceCount > 0)
            lines << wz("dndcreate_languages") + QStringLiteral(": +") +
                         QString::number(bg.languageChoiceCount);
        if (!bg.featureName.isEmpty())
            lines << wz("dndcreate_bg_feature") + QStringLiteral(": ") + bg.featureName;
        auto* benefits = new QLabel(lines.join(u'\n'));
        benefits->setObjectName(QStringLiteral("wizard_bg_benefits"));
        benefits->setWordWrap(true);
        QColor border = AppColors::primaryDark();
        border.setAlphaF(0.6);
        benefits->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px;"
                           " font-size: 12px; color: %3;")
                .arg(AppColors::cardBackground().name(), border.name(QColor::HexArgb),
                     AppColors::textSecondary().name()));
        column->addWidget(benefits);
    }
    return box;
}

// Puts up to three groups of choices on one page, for class skills, race skills and languages,
// followed by a note on the skills that come without choosing. A group is left out when its source
// offers nothing to choose.
QWidget* CharacterCreateDialog::skillsStep() {
    if (!_p.charClass)
        return pickHint(wz("dndcreate_skills_pick_class_first"));
    const SrdClass& cls = *_p.charClass;
    // Skills the background already gives are kept out of both skill groups, so that the user does
    // not spend a pick on one.
    const QStringList granted = _p.background ? _p.background->skills : QStringList();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // Tells whether anything has been put on the page. It adds a gap before each group but the
    // first, and decides at the end whether the page gives way to a plain hint.
    bool any = false;
    const auto hint = [&](const QString& text) {
        if (any)
            column->addSpacing(12);
        any = true;
        auto* line = new QLabel(text);
        line->setWordWrap(true);
        line->setStyleSheet(
            QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary().name()));
        column->addWidget(line);
        column->addSpacing(6);
    };
    if (cls.skillChoiceCount > 0 && !cls.skillOptions.isEmpty()) {
        hint(l10n::trArgs(QStringLiteral("dndcreate_skills_hint"),
                          {{"count", QString::number(cls.skillChoiceCount)},
                           {"picked", QString::number(_p.skills.size())},
                           {"max", QString::number(cls.skillChoiceCount)}}));
        for (const QString& id : cls.skillOptions)
            if (!granted.contains(id))
                column->addWidget(
                    optionTile(QStringLiteral("skill_") + id, skillLabel(id), _p.skills.contains(id),
                               [this, id, n = cls.skillChoiceCount] { togglePick(_p.skills, id, n); }));
    }
    if (_p.race && _p.race->skillChoiceCount > 0) {
        const SrdRace& race = *_p.race;
        // A race that allows choices but lists no options allows any skill, so the whole table is
        // offered.
        QStringList options = race.skillOptions;
        if (options.isEmpty())
            for (const Skill5e& skill : skills5e())
                options << skill.id;
        hint(l10n::trArgs(QStringLiteral("dndcreate_race_skills_hint"),
                          {{"race", race.name},
                           {"count", QString::number(race.skillChoiceCount)},
                           {"picked", QString::number(_p.raceSkills.size())},
                           {"max", QString::number(race.skillChoiceCount)}}));
        // Skills picked for the class are left out too. The page is rebuilt after each tap, so a
        // skill picked above disappears from this group at once.
        for (const QString& id : options)
            if (!granted.contains(id) && !_p.skills.contains(id))
                column->addWidget(
                    optionTile(QStringLiteral("raceskill_") + id, skillLabel(id), _p.raceSkills.contains(id),
                               [this, id, n = race.skillChoiceCount] { togglePick(_p.raceSkills, id, n); }));
    }
    const qint64 slotCount = wizard::languageSlots(_p);
    if (slotCount > 0) {
        hint(l10n::trArgs(QStringLiteral("dndcreate_languages_hint"),
                          {{"count", QString::number(slotCount)},
                           {"picked", QString::number(_p.languages.size())},
                           {"max", QString::number(slotCount)}}));
        // The languages may still be on their way; loadLanguages redraws the step when they
        // arrive. The skill groups above can be used in the meantime.
        if (!_allLanguages) {
            auto* loading = new QLabel(wz("dndcreate_loading"));
            loading->setStyleSheet(
                QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary().name()));
            column->addWidget(loading);
        } else {
            // Languages the character already knows are not offered, since picking one would waste
            // a slot.
            const QStringList known = wizard::knownLanguages(_p);
            for (const QString& name : *_allLanguages)
                if (!known.contains(name))
                    column->addWidget(
                        optionTile(QStringLiteral("lang_") + name, name, _p.languages.contains(name),
                                   [this, name, slotCount] { togglePick(_p.languages, name, slotCount); }));
        }
    }
    // Background skills come first, then those the race starts with. They are listed for
    // information and cannot be tapped.
    QStringList from = granted + (_p.race ? _p.race->startingSkills : QStringList());
    if (!from.isEmpty()) {
        any = true;
        QStringList labels;
        for (const QString& id : from)
            labels << skillLabel(id);
        column->addSpacing(10);
        auto* note =
            new QLabel(l10n::trArgs(QStringLiteral("dndcreate_race_skills_note"),
                                    {{QStringLiteral("skills"), labels.join(QStringLiteral(", "))}}));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(AppColors::primary().name()));
        column->addWidget(note);
    }
    if (!any)
        return pickHint(wz("dndcreate_skills_no_choice"));
    column->addStretch(1);
    return scrolled(content);
}

// Gives the final score with its modifier in brackets behind it. The manual score fields call this
// again while the user types, so it reads _p anew each time.
QString CharacterCreateDialog::abilityResult(const QString& id) const {
    return QStringLiteral("= %1 (%2)")
        .arg(wizard::finalScore(_p, id))
        .arg(sheet::modStr(wizard::mod(_p, id)));
}

// Starting hit points are the full hit die plus the Constitution modifier, and armour class is 10
// plus the Dexterity modifier. A d10 with Con +2 and Dex +1 gives 12 and 11. Until a class is
// picked a d8 is assumed, so the line has something to show.
QString CharacterCreateDialog::hpAcSummary() const {
    const qint64 die = _p.charClass ? _p.charClass->hitDieSides : 8;
    return l10n::trArgs(
        QStringLiteral("dndcreate_hp_ac_summary"),
        {{QStringLiteral("hp"), QString::number(die + wizard::mod(_p, QStringLiteral("con")))},
         {QStringLiteral("ac"), QString::number(10 + wizard::mod(_p, QStringLiteral("dex")))}});
}

// Shows six rows of the same shape in two variants: a text field when scores are typed in, a combo
// box when they are handed out from the pool in _p. The variant follows _p.abilityMode, and so do
// the description and the reroll button.
QWidget* CharacterCreateDialog::abilitiesStep() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(0);
    const std::pair<WizardPicks::AbilityMode, const char*> segments[] = {
        {WizardPicks::AbilityMode::array, "array"},
        {WizardPicks::AbilityMode::roll, "roll"},
        {WizardPicks::AbilityMode::manual, "manual"}};
    for (const auto& [mode, id] : segments) {
        auto* segment = new QPushButton(wz((std::string("dndcreate_mode_") + id).c_str()));
        segment->setObjectName(QStringLiteral("mode_") + QString::fromLatin1(id));
        segment->setCheckable(true);
        segment->setProperty("chip", true);
        // Marking comes from the mode alone. The redraw after a click rebuilds the buttons, so
        // exactly one is checked without a button group to enforce it.
        segment->setChecked(_p.abilityMode == mode);
        connect(segment, &QPushButton::clicked, this, [this, mode] {
            // The dice function goes along because switching modes may need scores to be rolled.
            _p.setMode(mode, _rollDie);
            refresh();
        });
        modes->addWidget(segment);
    }
    modes->addStretch(1);
    column->addLayout(modes);
    const char* desc = _p.abilityMode == WizardPicks::AbilityMode::array  ? "dndcreate_mode_array_desc"
                       : _p.abilityMode == WizardPicks::AbilityMode::roll ? "dndcreate_mode_roll_desc"
                                                                          : "dndcreate_mode_manual_desc";
    for (const char* key : {desc, "dndcreate_racial_bonuses_auto"}) {
        auto* line = new QLabel(wz(key));
        line->setStyleSheet(
            QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary().name()));
        column->addWidget(line);
    }
    if (_p.abilityMode == WizardPicks::AbilityMode::roll) {
        auto* reroll = new QPushButton(QStringLiteral("🎲 ") + wz("dndcreate_reroll"));
        reroll->setObjectName(QStringLiteral("wizard_reroll"));
        reroll->setProperty("variant", "text");
        connect(reroll, &QPushButton::clicked, this, [this] {
            _p.roll(_rollDie);
            refresh();
        });
        column->addWidget(reroll, 0, Qt::AlignLeft);
    }
    // Created ahead of the rows, since the manual fields capture it to keep it up to date, but
    // added to the layout after them.
    auto* summary = new QLabel(hpAcSummary());
    QList<std::pair<QString, QLabel*>> results;
    for (const QString& id : abilityIds5e()) {
        auto* row = new QHBoxLayout;
        auto* name = new QLabel(abilityLong(id));
        name->setFixedWidth(120);
        row->addWidget(name);
        if (_p.abilityMode == WizardPicks::AbilityMode::manual) {
            // Stores the starting value as well as showing it, so that the score worked out below
            // matches what the field displays even if the user never touches it.
            if (!_p.manual.contains(id))
                _p.manual.insert(id, QStringLiteral("10"));
            auto* field = new QLineEdit(_p.manual.value(id));
            field->setObjectName(QStringLiteral("manual_") + id);
            field->setFixedWidth(56);
            field->setAlignment(Qt::AlignCenter);
            connect(field, &QLineEdit::textEdited, this, [this, id, summary, field](const QString& text) {
                _p.manual.insert(id, text);
                // The result label is made further down in the same turn of the loop, so it is
                // looked up by name when the user types. By then the field and the label share a
                // parent. Updating both labels in place keeps the cursor in the field.
                if (auto* result = field->parentWidget()->findChild<QLabel*>(QStringLiteral("result_") + id))
                    result->setText(abilityResult(id));
                summary->setText(hpAcSummary());
            });
            row->addWidget(field);
        } else {
            auto* pick = new QComboBox;
            pick->setObjectName(QStringLiteral("assign_") + id);
            for (int i = 0; i < _p.pool.size(); ++i)
                pick->addItem(QString::number(_p.pool[i]), i);
            pick->setCurrentIndex(_p.assign.value(id));
            // activated fires for the user's choice and not for setCurrentIndex above. The redraw
            // brings all the boxes and results in line with _p.assign after the change.
            connect(pick, &QComboBox::activated, this, [this, id](int position) {
                _p.assignPosition(id, position);
                refresh();
            });
            row->addWidget(pick);
        }
        if (const qint64 bonus = wizard::bonus(_p, id); bonus > 0) {
            auto* shown = new QLabel(l10n::trArgs(QStringLiteral("dndcreate_racial_bonus"),
                                                  {{QStringLiteral("bonus"), QString::number(bonus)}}));
            shown->setStyleSheet(QStringLiteral("color: #FB8C00; font-size: 12px;"));
            row->addWidget(shown);
        }
        row->addStretch(1);
        auto* result = new QLabel(abilityResult(id));
        result->setObjectName(QStringLiteral("result_") + id);
        result->setStyleSheet(QStringLiteral("font-weight: bold;"));
        row->addWidget(result);
        column->addLayout(row);
    }
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    summary->setObjectName(QStringLiteral("wizard_hp_ac"));
    summary->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(summary);
    column->addStretch(1);
    return scrolled(content);
}

// Shows the fixed equipment and then one group of options per choice. Picks are stored by
// position, the number of the choice and that of the option, so the order of the class's lists is
// what gives them meaning.
QWidget* CharacterCreateDialog::equipmentStep() {
    if (!_p.charClass)
        return pickHint(wz("dndcreate_equip_pick_class_first"));
    const SrdClass& cls = *_p.charClass;
    if (cls.startingEquipment.isEmpty() && cls.equipmentChoices.isEmpty())
        return pickHint(wz("dndcreate_equip_none"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    if (!cls.startingEquipment.isEmpty()) {
        benefitSection(column, wz("dndcreate_equip_fixed"), cls.startingEquipment.join(QStringLiteral(", ")));
        column->addSpacing(4);
    }
    for (int c = 0; c < cls.equipmentChoices.size(); ++c) {
        const SrdEquipmentChoice& choice = cls.equipmentChoices[c];
        auto* title = new QLabel(choice.description);
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
        column->addWidget(title);
        const std::optional<int> picked = _p.optionOf(c);
        for (int o = 0; o < choice.options.size(); ++o) {
            // picked is empty until an option has been tapped, and an empty optional equals no
            // number, so at first no tile is marked.
            column->addWidget(optionTile(QStringLiteral("equip_%1_%2").arg(c).arg(o), choice.options[o],
                                         picked == o, [this, c, o] { _p.setOption(c, o); }));
            if (picked != o)
                continue;
            // Some options leave the weapon open and name just a category. For the picked option
            // of that kind a box with the fitting weapons appears beneath it; for the others the
            // loop goes on.
            const std::optional<QString> category = wizard::weaponCategoryPart(choice.options[o]);
            if (!category)
                continue;
            auto* weapons = new QComboBox;
            weapons->setObjectName(QStringLiteral("weapon_%1").arg(c));
            weapons->addItem(wz("dndcreate_pick_weapon"), QString());
            for (const Weapon5e& weapon : wizard::weaponsFor(*category))
                weapons->addItem(weaponName(weapon), weapon.displayName);
            // With nothing stored yet, or a name that is not in this category, the first row with
            // its empty value is selected.
            weapons->setCurrentIndex(std::max(0, weapons->findData(_p.weaponPick.value(c))));
            // Nothing else on the page depends on the weapon, so the pick is stored without a
            // redraw.
            connect(weapons, &QComboBox::activated, this,
                    [this, c, weapons](int) { _p.weaponPick.insert(c, weapons->currentData().toString()); });
            auto* indent = new QWidget;
            auto* line = new QHBoxLayout(indent);
            line->setContentsMargins(28, 0, 8, 4);
            line->addWidget(weapons);
            column->addWidget(indent);
        }
        column->addSpacing(8);
    }
    column->addStretch(1);
    return scrolled(content);
}

// Draws one of three pages: the error with a retry button, a spinner while the list is missing, or
// the groups to pick from. stepBody calls it only for a class with a spell step, and start is read
// on that understanding.
QWidget* CharacterCreateDialog::spellsStep() {
    const auto start = wizard::spellStart(_p.classIndex());
    if (_spellsError) {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addStretch(1);
        column->addWidget(pickHint(l10n::trArgs(QStringLiteral("dndcreate_spell_error"),
                                                {{QStringLiteral("error"), *_spellsError}})));
        column->addSpacing(8);
        auto* retry = new QPushButton(wz("dndcreate_retry"));
        retry->setObjectName(QStringLiteral("wizard_retry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            // The list has to go as well as the error: loadSpells returns at once when a list is
            // there, and the failure may have come after the list was stored. With both cleared,
            // the redraw shows the spinner.
            _p.spells.reset();
            _spellsError.reset();
            refresh();
            spawn(loadSpells(), this, QStringLiteral("loading spells"));
        });
        column->addWidget(retry, 0, Qt::AlignCenter);
        column->addStretch(1);
        return box;
    }
    if (!_p.spells)
        return spinner();
    const qint64 cantripCount = start->first;
    const qint64 limit = wizard::spellPickLimit(_p);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(l10n::trArgs(QStringLiteral("dndcreate_spells_hint"),
                                         {{QStringLiteral("cantrips"), QString::number(cantripCount)},
                                          {QStringLiteral("spells"), QString::number(limit)}}));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AppColors::textSecondary().name()));
    column->addWidget(hint);
    // Draws the spells of one level and ties them to one list of picks. The member pointer says
    // which list, so cantrips and first-level spells share the code. The tiles' handlers copy the
    // pointer and the limit, as this lambda and its references are gone when they run.
    const auto group = [&](const QString& title, int level, QStringList WizardPicks::*set, qint64 max) {
        auto* heading = new QLabel(title);
        heading->setStyleSheet(QStringLiteral("font-weight: bold; margin-top: 8px;"));
        column->addWidget(heading);
        for (const SrdSpellRef& spell : *_p.spells) {
            if (spell.level != level)
                continue;
            const bool picked = (_p.*set).contains(spell.index);
            QString label = (picked ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + spell.name;
            // Three cases: no entry means the description is still loading, an empty one means
            // there is none to show, and otherwise it is added under the name. Texts of more than
            // 160 characters are cut to 157 and an ellipsis; one of exactly 160 is shown whole.
            const auto desc = _spellDesc.constFind(spell.index);
            if (desc == _spellDesc.cend())
                label += u'\n' + wz("dndcreate_loading_desc");
            else if (!desc->isEmpty())
                label += u'\n' + (desc->size() > 160 ? desc->left(157) + QStringLiteral("…") : *desc);
            // The tile and its button share a box of their own, which takes the tile's height.
            auto* box = new QWidget;
            auto* row = new QHBoxLayout(box);
            row->setContentsMargins(0, 0, 0, 0);
            QPushButton* tile =
                optionTile(QStringLiteral("spell_") + spell.index, label, picked,
                           [this, set, index = spell.index, max] { togglePick(_p.*set, index, max); });
            box->setMinimumHeight(tile->sizeHint().height());
            row->addWidget(tile, 1);
            // The whole description, without picking the spell.
            auto* info = new QToolButton;
            info->setObjectName(QStringLiteral("spell_info_") + spell.index);
            info->setText(QStringLiteral("ⓘ"));
            info->setAutoRaise(true);
            info->setToolTip(wz("dndcreate_full_desc"));
            connect(info, &QToolButton::clicked, this, [this, name = spell.name] {
                spawn(showSpellInfo(this, name), this, QStringLiteral("showing a spell"));
            });
            row->addWidget(info);
            column->addWidget(box);
        }
    };
    group(l10n::trArgs(
              QStringLiteral("dndcreate_cantrips_group"),
              {{"picked", QString::number(_p.cantrips.size())}, {"max", QString::number(cantripCount)}}),
          0, &WizardPicks::cantrips, cantripCount);
    // Classes that have their whole list at hand pick no first-level spells. They get a note with
    // the limit in place of the group, so _p.pickedSpells is not offered for them here.
    if (wizard::fullListCaster(_p.classIndex())) {
        auto* note = new QLabel(l10n::trArgs(QStringLiteral("dndcreate_fulllist_note"),
                                             {{QStringLiteral("cls"), _p.charClass->name},
                                              {QStringLiteral("limit"), QString::number(limit)}}));
        note->setObjectName(QStringLiteral("wizard_fulllist_note"));
        note->setWordWrap(true);
        note->setStyleSheet(
            QStringLiteral("color: %1; border: 1px solid %2; border-radius: 8px; padding: 8px;")
                .arg(AppColors::primary().name(), AppColors::primaryDark().name()));
        column->addWidget(note);
    } else {
        group(l10n::trArgs(
                  wizard::isPreparedClass(_p.classIndex()) ? QStringLiteral("dndcreate_prepared_group")
                                                           : QStringLiteral("dndcreate_lvl1_group"),
                  {{"picked", QString::number(_p.pickedSpells.size())}, {"max", QString::number(limit)}}),
              1, &WizardPicks::pickedSpells, limit);
    }
    column->addStretch(1);
    return scrolled(content);
}

// Opens the dialog over the window of parent and waits for it to close. The result is empty when
// the user cancels or when the dialog is destroyed first.
QCoro::Task<std::optional<Character>> showCharacterCreateDialog(QWidget* parent, QString channelId) {
    auto* dialog = new CharacterCreateDialog(std::move(channelId), parent ? parent->window() : nullptr);
    // The dialog can be destroyed together with its parent window during the wait. The QPointer
    // then turns null, whereas the plain pointer would dangle.
    QPointer<CharacterCreateDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    std::optional<Character> created;
    if (guard) {
        // created() is read while the dialog still exists. It is then removed with deleteLater,
        // because this code may be resumed from one of the dialog's own signals.
        if (answer == QDialog::Accepted)
            created = guard->created();
        guard->deleteLater();
    }
    co_return created;
}

} // namespace belmiq
