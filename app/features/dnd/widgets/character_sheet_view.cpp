/*
 * Builds a character sheet as one widget tree that refresh() throws away and builds anew after a
 * change. The document itself lives in the SheetSaver, read through doc() and changed through d():
 * an edit of a document field waits for its prompt, writes the answer with d(), then calls
 * refresh() to show it and persist() to hand it to the saver. Copies arriving from the providers
 * enter the same document through takeRemoteCopy(). Rolls take another path: configuredD20() asks
 * for the options, rolls, composes the text and passes it to sendRoll(), which posts it to the
 * channel or shows it locally. Code that resumes after a dialog or a timer checks a guard before
 * it touches the view again.
 */
#include "features/dnd/widgets/character_sheet_view.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/message_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/models/sheet_rules.h"
#include "features/dnd/providers/tabletop_providers.h"
#include "features/dnd/utils/dice_expression.h"
#include "features/dnd/widgets/dice_animation.h"
#include "features/dnd/widgets/game_channel_panel.h"
#include "features/dnd/widgets/roll_dialog.h"
#include "features/dnd/widgets/sheet/sheet_saver.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QString sheetKey(const char* key) {
    return QString::fromLatin1(key);
}

// Json members are addressed with std::string, while the widgets and coroutines here pass keys as
// QString; toStdString() gives the UTF-8 form.
std::string key8(const QString& key) {
    return key.toStdString();
}

// The sheet's controls are quiet: text-like buttons, with the filled look kept for its actions.
QString sheetStyle() {
    // A button opts in to the filled look through the dynamic property sheetAction set to "true",
    // not through a class or object name. The first two colours are written with their alpha
    // channel, so a translucent hover or surface colour keeps its transparency.
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: none; border-radius: 6px;"
               " padding: 3px 6px; text-align: left; }"
               " QPushButton:hover { background: %2; }"
               " QPushButton:disabled { color: %1; }"
               " QPushButton[sheetAction=\"true\"] { background: %3; color: white; text-align: center;"
               " padding: 5px 8px; }"
               " QPushButton[sheetAction=\"true\"]:hover, QPushButton[sheetAction=\"true\"]:checked"
               " { background: %4; }")
        .arg(AppColors::onSurface().name(QColor::HexArgb), AppColors::hover().name(QColor::HexArgb),
             AppColors::primary().name(), AppColors::primaryDark().name());
}

} // namespace

// The character is moved into _character first, so the later initialisers and the body read the
// member and not the parameter, which is empty by then. That relies on _character being declared
// before _name and _avatarUrl. Editing can start switched on only together with canEdit.
CharacterSheetView::CharacterSheetView(Character character, bool canEdit, bool startEditing,
                                       std::optional<QString> gmUserId, TabletopProviders& providers,
                                       QWidget* parent)
    : QWidget(parent)
    , _character(std::move(character))
    , _canEdit(canEdit)
    , _gmUserId(std::move(gmUserId))
    , _providers(providers)
    , _editing(startEditing && canEdit)
    , _name(_character.name)
    , _avatarUrl(_character.avatarUrl)
    , _rollDie([](qint64 sides) { return rollDie(freshDiceRandom(), sides); })
    , _rollExpr([](const QString& expression) { return rollExprFull(expression, freshDiceRandom()); }) {
    setObjectName(QStringLiteral("character_sheet"));
    const QString channelId = _character.channelId;
    const QString characterId = _character.id;
    CharacterNotifier* notifier = &_providers.notifier();
    // The save callback captures the notifier and the two ids by value and never the view, so a
    // save that runs after the view is gone touches nothing of it. Each save sends only the data
    // field of CharacterChanges; the name travels separately, in editName().
    _saver =
        new SheetSaver(_character.data, _character.updatedAt, [notifier, channelId, characterId](Json data) {
            CharacterChanges changes;
            changes.data = std::move(data);
            return notifier->update(channelId, characterId, changes);
        });
    // A saver outliving the services it saves through has nobody left to save to.
    connect(&_providers, &QObject::destroyed, _saver, &QObject::deleteLater);
    // The refresh is what brings up the "not saved" label, because header() adds it only while the
    // saver reports failing().
    connect(_saver, &SheetSaver::saveFailed, this, [this] {
        notice(l10n::tr(QStringLiteral("dndsheet_save_failed")));
        refresh();
    });
    // Hides the label in place instead of rebuilding the sheet for every successful save. The
    // lookup finds nothing when the current header was built without a failure, hence the null
    // check.
    connect(_saver, &SheetSaver::saved, this, [this] {
        if (QLabel* state = findChild<QLabel*>(QStringLiteral("sheet_save_state")))
            state->hide();
    });
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    _providers.watch(channelId, this);
    // Connected before ensure() is called, so that a change announced during that call already
    // reaches takeRemoteCopy().
    connect(&_providers.characters(channelId), &ProviderBase::changed, this,
            &CharacterSheetView::takeRemoteCopy);
    _providers.characters(channelId).ensure();
    refresh();
    if (_canEdit) {
        QPointer<CharacterSheetView> self(this);
        // Runs once control is back in the event loop, after the constructor's caller has had the
        // chance to connect signals or replace the dice rollers. Saving depends on seedResources()
        // returning true, so opening a sheet that needs no seeding writes nothing, and a viewer
        // without edit rights never gets here.
        QTimer::singleShot(0, this, [self] {
            if (self && self->_saver && sheet::seedResources(self->d())) {
                self->refresh();
                self->persist();
            }
        });
    }
}

// The saver is closed rather than deleted here. It may already be gone, since it is deleted along
// with the providers; the QPointer is null in that case.
CharacterSheetView::~CharacterSheetView() {
    if (_saver)
        _saver->close();
}

void CharacterSheetView::setExprRoller(ExprRoller roller) {
    // Adapts the simple pair-returning roller to the DiceExpressionRoll that _rollExpr yields.
    // Only total and breakdown are filled in; other fields of the struct keep their defaults.
    _rollExpr = [roller = std::move(roller)](const QString& expression) {
        const auto [total, breakdown] = roller(expression);
        DiceExpressionRoll roll;
        roll.total = total;
        roll.breakdown = breakdown;
        return roll;
    };
}

SheetSaver* CharacterSheetView::saver() const {
    return _saver;
}

// Writable access to the saver's working document. A change made through it is visible to doc() at
// once but is handed on for saving only by persist(), so a caller that alters something has to
// call that too.
Json& CharacterSheetView::d() {
    return _saver->doc();
}

const Json& CharacterSheetView::doc() const {
    return _saver->doc();
}

bool CharacterSheetView::narrow() const {
    return width() < kNarrowWidth;
}

// Until the user toggles the rail, it follows the width: hidden at 519 pixels, shown at 520. The
// first toggle stores an explicit choice in _railOpen, and from then on the width no longer
// decides.
bool CharacterSheetView::railShown() const {
    return _railOpen.value_or(!narrow());
}

// Relies on each tab page carrying its own objectName. Gives an empty list while no tab widget has
// been built.
QStringList CharacterSheetView::tabNames() const {
    QStringList names;
    for (int i = 0; _tabs && i < _tabs->count(); ++i)
        names << _tabs->widget(i)->objectName();
    return names;
}

void CharacterSheetView::persist() {
    _saver->persist();
}

void CharacterSheetView::notice(const QString& text) {
    showTransientNotice(text);
}

void CharacterSheetView::toggleEditMode() {
    if (!_canEdit)
        return;
    _editing = !_editing;
    refresh();
}

void CharacterSheetView::toggleRail() {
    // Inverts what is on screen, not the stored value, so the first toggle on a narrow sheet opens
    // the rail and on a wide one closes it.
    _railOpen = !railShown();
    refresh();
}

// Rebuilds only when the width crosses kNarrowWidth compared with the last build. Going from 530
// to 510 rebuilds once; going on from 510 to 400 changes nothing, because refresh() has recorded
// the narrow layout in _builtNarrow.
void CharacterSheetView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (narrow() != _builtNarrow)
        refresh();
}

// Finds this character in the channel's list and offers its data and time stamp to the saver,
// which decides what becomes of them. An ignored copy leaves the controls alone, so no rebuild
// happens for it; otherwise the sheet is rebuilt, with a notice first if the merge reported
// conflicts. Nothing happens while the list has no value or does not contain the character.
void CharacterSheetView::takeRemoteCopy() {
    const std::optional<QList<Character>>& list = _providers.characters(_character.channelId).value();
    if (!list || !_saver)
        return;
    for (const Character& remote : *list) {
        if (remote.id != _character.id)
            continue;
        QStringList conflicts;
        const SheetSaver::Remote taken = _saver->takeRemote(remote.data, remote.updatedAt, &conflicts);
        if (taken == SheetSaver::Remote::ignored)
            return;
        if (!conflicts.isEmpty())
            notice(l10n::tr(QStringLiteral("dndsheet_merged_remote")));
        refresh();
        return;
    }
}

// Wraps a tab's or column's content in a scroll area that keeps its position across rebuilds. The
// position is stored in _scrolls under the given name, so two areas sharing a name would overwrite
// each other's position.
QScrollArea* CharacterSheetView::scrolling(QWidget* content, const QString& name) {
    auto* area = new QScrollArea;
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    const int kept = _scrolls.value(name, 0);
    QPointer<QScrollArea> guard(area);
    // The scroll bar has no range until the content is laid out, so the position is restored from
    // the event loop. The bar limits the value to its range: a kept 300 in content that now
    // scrolls only to 200 ends at 200, and the valueChanged handler then stores 200.
    QTimer::singleShot(0, area, [guard, kept] {
        if (guard)
            guard->verticalScrollBar()->setValue(kept);
    });
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this, name](int value) { _scrolls.insert(name, value); });
    return area;
}

// Rebuilds the whole content from the document and the view's state. Pointers to controls inside
// the old content must not be kept across this call; the tab index and the scroll positions are
// carried over because they live in members.
void CharacterSheetView::refresh() {
    // Has to be read before the old content is released, since _tabs points into it.
    if (_tabs)
        _currentTab = _tabs->currentIndex();
    if (_content) {
        // Out of the tree at once, so that nothing finds the old controls; deleted once idle.
        _content->hide();
        _content->setParent(nullptr);
        // A rebuild can start from a click on one of these very controls, such as a list entry's
        // remove button. Deleting them on the spot would destroy the sender while its signal is
        // still being delivered.
        _content->deleteLater();
    }
    // Recorded before anything is built, so that the parts below and the comparison in
    // resizeEvent() go by the same layout.
    _builtNarrow = narrow();
    const bool rail = railShown();
    setStyleSheet(sheetStyle());
    _content = new QWidget;
    auto* row = new QHBoxLayout(_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (rail)
        row->addWidget(leftColumn(_builtNarrow));
    auto* rest = new QVBoxLayout;
    rest->setContentsMargins(12, 10, 12, 0);
    // The header shows hit points only on a narrow sheet whose rail is closed, where the left
    // column is not there.
    rest->addWidget(header(_builtNarrow, _builtNarrow && !rail));
    _tabs = new QTabWidget;
    _tabs->setObjectName(QStringLiteral("sheet_tabs"));
    _tabs->setDocumentMode(true);
    _tabs->tabBar()->setExpanding(false);
    _tabs->setUsesScrollButtons(_builtNarrow);
    const auto addTab = [this](QWidget* body, const char* key) {
        _tabs->addTab(body, l10n::tr(sheetKey(key)));
    };
    addTab(mainTab(), "dndsheet_tab_main");
    // An NPC gets this tab only with at least one action or attack; any other character gets it
    // even when both lists are empty, which leaves a place to add the first.
    if (!sheet::objectList(doc(), "actions").isEmpty() || !sheet::strList(doc(), "attacks").isEmpty() ||
        !sheet::isNpc(doc()))
        addTab(actionsTab(), "dndsheet_tab_actions");
    addTab(inventoryTab(), "dndsheet_tab_inventory");
    if (sheet::isCaster(doc()))
        addTab(spellsTab(), "dndsheet_tab_spells");
    addTab(featuresTab(), "dndsheet_tab_features");
    addTab(effectsTab(), "dndsheet_tab_effects");
    addTab(bioTab(), "dndsheet_tab_bio");
    // The number of tabs varies with the document, so the remembered index is capped. If index 6
    // was open and only six tabs remain, index 5 is selected.
    _tabs->setCurrentIndex(std::min(_currentTab, _tabs->count() - 1));
    rest->addWidget(_tabs, 1);
    row->addLayout(rest, 1);
    _root->addWidget(_content);
    // Emitted last, when the new controls are in the tree and can be looked up by objectName.
    emit rebuilt();
}

// Lays out the name row with its buttons, the subtitle and, in edit mode, the chips for the basic
// fields. The parameter narrow hides the method of the same name; it is the value fixed at the
// start of the rebuild.
QWidget* CharacterSheetView::header(bool narrow, bool hpInHeader) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sheet_header"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(2);
    auto* first = new QHBoxLayout;
    auto* name = new QPushButton(_name);
    name->setObjectName(QStringLiteral("sheet_name"));
    name->setFlat(true);
    name->setStyleSheet(QStringLiteral("QPushButton { font-size: 20px; font-weight: bold; text-align: left;"
                                       " border: none; padding: 0; color: %1; }")
                            .arg(AppColors::textBright().name()));
    if (_editing) {
        name->setCursor(Qt::PointingHandCursor);
        connect(name, &QPushButton::clicked, this,
                [this] { spawn(editName(), this, QStringLiteral("renaming a character")); });
    }
    first->addWidget(name);
    // Left out when the maximum is zero or less. The darker red marks a current value below 1.
    if (hpInHeader && sheet::hpMax(doc()) > 0) {
        const qint64 cur = sheet::hpCur(doc());
        auto* hp = new QLabel(QStringLiteral("♥ %1/%2").arg(cur).arg(sheet::hpMax(doc())));
        hp->setObjectName(QStringLiteral("sheet_header_hp"));
        hp->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                              .arg(cur < 1 ? QStringLiteral("#C62828") : QStringLiteral("#E57373")));
        first->addWidget(hp);
    }
    if (_saver->failing()) {
        auto* state = new QLabel(l10n::tr(QStringLiteral("dndsheet_not_saved")));
        state->setObjectName(QStringLiteral("sheet_save_state"));
        state->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name()));
        first->addWidget(state);
    }
    first->addStretch(1);
    // Captures the locals by reference, which holds because it is called only while header() runs.
    // It both creates the button and appends it to the row, so the order of the calls is the order
    // on screen.
    const auto iconButton = [&](const QString& objectName, const QString& text, const QString& tooltip) {
        auto* button = new QToolButton;
        button->setObjectName(objectName);
        button->setText(text);
        button->setToolTip(tooltip);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        first->addWidget(button);
        return button;
    };
    if (narrow)
        connect(iconButton(QStringLiteral("sheet_rail_toggle"),
                           railShown() ? QStringLiteral("›") : QStringLiteral("‹"),
                           l10n::tr(QStringLiteral("dndleft_hp_ac"))),
                &QToolButton::clicked, this, &CharacterSheetView::toggleRail);
    const auto drawnIconButton = [&](const QString& objectName, const QString& icon, const QString& tooltip) {
        QToolButton* button = tabletopIconButton(objectName, icon, tooltip, QColor());
        first->addWidget(button);
        return button;
    };
    if (_canEdit)
        connect(drawnIconButton(QStringLiteral("sheet_edit_toggle"),
                                _editing ? QStringLiteral("check") : QStringLiteral("edit"),
                                l10n::tr(_editing ? QStringLiteral("done") : QStringLiteral("edit"))),
                &QToolButton::clicked, this, &CharacterSheetView::toggleEditMode);
    // A narrow sheet brings its own close button. It acts only if the surrounding window is a
    // QDialog; embedded in another kind of window, the click does nothing.
    if (narrow)
        connect(drawnIconButton(QStringLiteral("sheet_close"), QStringLiteral("close"),
                                l10n::tr(QStringLiteral("close"))),
                &QToolButton::clicked, this, [this] {
                    if (auto* dialog = qobject_cast<QDialog*>(window()))
                        dialog->close();
                });
    column->addLayout(first);

    // The subtitle names the class from the first source that applies: the plain class_name for an
    // NPC, then the composed class display, then class_name with the level, then the level alone.
    // With class_name "Wizard", level 3, no class display, race "Elf" and no xp it reads "WIZARD 3
    // • ELF".
    QStringList parts;
    const QString className = sheet::textAt(doc(), "class_name");
    if (sheet::isNpc(doc()))
        parts << className;
    else if (const QString classes = sheet::classDisplay(doc()); !classes.isEmpty())
        parts << classes;
    else if (!className.isEmpty())
        parts << className + u' ' + QString::number(sheet::level(doc()));
    else
        parts << l10n::trArgs(QStringLiteral("dndleft_level"),
                              {{QStringLiteral("level"), QString::number(sheet::level(doc()))}});
    if (const QString race = sheet::textAt(doc(), "race"); !race.isEmpty())
        parts << race;
    if (const Json* xp = sheet::member(doc(), "xp"))
        parts << l10n::trArgs(QStringLiteral("dndleft_xp"), {{QStringLiteral("xp"), jsonTextForm(*xp)}});
    auto* subtitle = new QLabel(parts.join(QStringLiteral(" • ")).toUpper());
    subtitle->setObjectName(QStringLiteral("sheet_subtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; letter-spacing: 1px;")
                                .arg(AppColors::textSecondary().name()));
    column->addWidget(subtitle);

    if (_editing) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        const auto chip = [&](const char* id, const char* labelKey, std::function<void(QString)> open) {
            const QString label = l10n::tr(sheetKey(labelKey));
            auto* button = new QPushButton(label);
            button->setIcon(tabletopIconSet(QStringLiteral("edit"), AppColors::textSecondary(), 12));
            button->setObjectName(QStringLiteral("sheet_chip_") + QString::fromLatin1(id));
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(
                QStringLiteral("QPushButton { font-size: 11px; padding: 2px 8px; border: 1px solid %1;"
                               " border-radius: 10px; }")
                    .arg(AppColors::divider().name()));
            // The handler runs long after header() has returned, so it holds copies of open and
            // label, unlike the enclosing lambda, which works on references.
            connect(button, &QPushButton::clicked, this, [open, label] { open(label); });
            chips->addWidget(button);
        };
        // Makes a click action for a text field. Only the key's pointer is captured, so the key
        // has to be a string literal or something else that lives as long as the button.
        const auto text = [this](const char* key) {
            return [this, key](QString label) {
                spawn(editStringField(label, sheetKey(key)), this, QStringLiteral("editing the sheet"));
            };
        };
        chip("class", "dndedit_field_class", text("class_name"));
        chip("race", "dndedit_field_race", text("race"));
        if (!sheet::isNpc(doc()))
            chip("level", "dndedit_field_level", [this](QString label) {
                // The numbers are fallback 1, maximum 20 and minimum 1, in that order:
                // editIntField() takes the maximum before the minimum.
                spawn(editIntField(label, QStringLiteral("level"), 1, 20, 1), this,
                      QStringLiteral("editing the sheet"));
            });
        chip("background", "dndedit_field_background", text("background"));
        chip("alignment", "dndedit_field_alignment", text("alignment"));
        chips->addStretch(1);
        column->addLayout(chips);
    }
    return box;
}

// Hands the layout back through column, already holding the heading, so the caller appends its own
// controls below. The sheet's window is the parent, which means the dialog is destroyed with that
// window if it is still open then.
QDialog* CharacterSheetView::titledDialog(const QString& objectName, const QString& title,
                                          QVBoxLayout*& column) {
    auto* dialog = new QDialog(window());
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    column->addWidget(heading);
    return dialog;
}

// Asks for one text and returns it, or nothing when the dialog was not accepted or the sheet went
// away meanwhile. An accepted empty field comes back as an empty string, not as nothing, so
// callers can tell clearing from cancelling. The strings are taken by value because a coroutine
// outlives the expression that called it.
QCoro::Task<std::optional<QString>> CharacterSheetView::prompt(QString title, QString initial, bool multiline,
                                                               bool number) {
    StillShown shown(this);
    QVBoxLayout* column = nullptr;
    QDialog* dialog = titledDialog(QStringLiteral("sheet_prompt"), title, column);
    QLineEdit* line = nullptr;
    QPlainTextEdit* lines = nullptr;
    if (multiline) {
        lines = new QPlainTextEdit(initial);
        lines->setObjectName(QStringLiteral("sheet_prompt_field"));
        lines->setMinimumHeight(lines->fontMetrics().lineSpacing() * 4 + 12);
        lines->setMaximumHeight(lines->fontMetrics().lineSpacing() * 10 + 12);
        column->addWidget(lines);
    } else {
        line = new QLineEdit(initial);
        line->setObjectName(QStringLiteral("sheet_prompt_field"));
        // Only a hint for on-screen keyboards. Other text can still be typed, so promptInteger()
        // checks the answer itself.
        if (number)
            line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(line);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("sheet_prompt_cancel"));
    auto* save = new QPushButton(l10n::tr(QStringLiteral("save")));
    save->setObjectName(QStringLiteral("sheet_prompt_save"));
    // In the multi-line form Save is not made the default button, as Return belongs to the text
    // there.
    save->setDefault(!multiline);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    if (line)
        connect(line, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    QWidget* focus = line ? static_cast<QWidget*>(line) : lines;
    // Deferred, because the dialog is not open yet; it opens in the co_await below.
    QTimer::singleShot(0, focus, [focus] { focus->setFocus(); });
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    std::optional<QString> text;
    // The dialog can be destroyed during the wait, so the fields are read only while the guard
    // holds, and before deleteLater() is requested.
    if (guard && answer == QDialog::Accepted)
        text = line ? line->text() : lines->toPlainText();
    if (guard)
        dialog->deleteLater();
    if (!shown)
        co_return std::nullopt;
    co_return text;
}

// Surrounding spaces are dropped before parsing. " 12 " gives 12, while "1.5", an empty field and
// a number too large for 64 bits give nothing, which callers treat like a cancelled prompt.
QCoro::Task<std::optional<qint64>> CharacterSheetView::promptInteger(QString title, qint64 current) {
    const std::optional<QString> answer =
        co_await prompt(std::move(title), QString::number(current), false, true);
    bool ok = false;
    const qint64 value = answer ? answer->trimmed().toLongLong(&ok) : 0;
    co_return ok ? std::optional(value) : std::nullopt;
}

// Stores the trimmed answer even when it is empty, which is how a field is cleared; only a
// cancelled prompt leaves the old text.
QCoro::Task<> CharacterSheetView::editStringField(QString label, QString key, bool multiline) {
    StillShown shown(this);
    const std::optional<QString> answer = co_await prompt(label, sheet::textAt(doc(), key8(key)), multiline);
    if (!shown || !answer)
        co_return;
    d()[key8(key)] = answer->trimmed().toStdString();
    refresh();
    persist();
}

QCoro::Task<> CharacterSheetView::editIntField(QString label, QString key, qint64 fallback, qint64 max,
                                               qint64 min) {
    StillShown shown(this);
    const qint64 current = sheet::intAt(doc(), key8(key), fallback);
    const std::optional<qint64> value = co_await promptInteger(label, current);
    if (!shown || !value)
        co_return;
    // An out-of-range answer is moved to the nearest limit and not refused: 25 for the level
    // becomes 20, and 0 becomes 1. std::clamp requires min not to exceed max.
    d()[key8(key)] = std::clamp(*value, min, max);
    refresh();
    persist();
}

// The name belongs to the character record and not to the sheet document, so it goes through the
// notifier and not through persist(). A blank answer keeps the old name. The header is refreshed
// before the update is awaited, and nothing of the view is used after that wait, so no second
// check is needed.
QCoro::Task<> CharacterSheetView::editName() {
    StillShown shown(this);
    const std::optional<QString> answer =
        co_await prompt(l10n::tr(QStringLiteral("dndedit_field_name")), _name);
    if (!shown || !answer || answer->trimmed().isEmpty())
        co_return;
    _name = answer->trimmed();
    refresh();
    CharacterChanges changes;
    changes.name = _name;
    co_await _providers.notifier().update(_character.channelId, _character.id, changes);
}

QCoro::Task<> CharacterSheetView::addListEntry(QString title, QString key) {
    StillShown shown(this);
    const std::optional<QString> answer = co_await prompt(title, QString());
    if (!shown || !answer || answer->trimmed().isEmpty())
        co_return;
    // Read only after the prompt has closed, so entries that arrived while it was open are kept.
    QStringList list = sheet::strList(doc(), key8(key));
    list << answer->trimmed();
    d()[key8(key)] = sheet::strListJson(list);
    refresh();
    persist();
}

// Edits the entry at a position; an answer left blank removes it, while cancelling changes
// nothing. The first range check guards the lookup of the initial text, the second the write,
// since the list may have become shorter in between.
QCoro::Task<> CharacterSheetView::editListEntry(QString title, QString key, int index) {
    StillShown shown(this);
    const QStringList before = sheet::strList(doc(), key8(key));
    if (index < 0 || index >= before.size())
        co_return;
    const std::optional<QString> answer = co_await prompt(title, before[index]);
    if (!shown || !answer)
        co_return;
    // The list may have changed while the prompt was open.
    QStringList list = sheet::strList(doc(), key8(key));
    if (index >= list.size())
        co_return;
    if (answer->trimmed().isEmpty())
        list.removeAt(index);
    else
        list[index] = answer->trimmed();
    d()[key8(key)] = sheet::strListJson(list);
    refresh();
    persist();
}

// Removes at once, without asking. An index outside the list is ignored, with no rebuild and no
// save.
void CharacterSheetView::removeListEntry(const QString& key, int index) {
    QStringList list = sheet::strList(doc(), key8(key));
    if (index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    d()[key8(key)] = sheet::strListJson(list);
    refresh();
    persist();
}

// The optional trailing widget sits between the label and the line that fills the rest of the row;
// adding it to the layout makes the new box its parent.
QWidget* CharacterSheetView::sectionTitle(const QString& title, QWidget* trailing) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 4);
    auto* label = new QLabel(title.toUpper());
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 11px; font-weight: bold; letter-spacing: 0.8px;")
            .arg(AppColors::primary().name()));
    row->addWidget(label);
    if (trailing)
        row->addWidget(trailing);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::primaryDark().name()));
    row->addWidget(rule, 1);
    return box;
}

QWidget* CharacterSheetView::statRow(const QString& label, const QString& value) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 2, 0, 2);
    auto* left = new QLabel(label);
    left->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    auto* right = new QLabel(value);
    right->setStyleSheet(QStringLiteral("font-weight: bold;"));
    row->addWidget(left);
    row->addStretch(1);
    row->addWidget(right);
    return box;
}

// Outside edit mode add stays null, and sectionTitle() then draws the title without a button. For
// the key "attacks" the button is named "add_attacks".
QWidget* CharacterSheetView::editSectionHeader(const QString& title, const QString& key) {
    QToolButton* add = nullptr;
    if (_editing) {
        add = new QToolButton;
        add->setObjectName(QStringLiteral("add_") + key);
        add->setText(QStringLiteral("+"));
        add->setAutoRaise(true);
        connect(add, &QToolButton::clicked, this, [this, title, key] {
            spawn(addListEntry(title, key), this, QStringLiteral("adding to the sheet"));
        });
    }
    return sectionTitle(title, add);
}

// The handlers remember the entry's position and not its text. That fits because adding, editing
// or removing an entry rebuilds the rows, giving each a fresh index. Names follow the same scheme,
// such as edit_attacks_0 and remove_attacks_0.
QWidget* CharacterSheetView::editableLine(const QString& title, const QString& key, int index,
                                          const QString& text) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("line_%1_%2").arg(key).arg(index));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 1, 0, 1);
    auto* edit = new QPushButton(text);
    edit->setIcon(tabletopIconSet(QStringLiteral("edit"), AppColors::textSecondary(), 14));
    edit->setObjectName(QStringLiteral("edit_%1_%2").arg(key).arg(index));
    edit->setFlat(true);
    edit->setStyleSheet(QStringLiteral("text-align: left; border: none;"));
    edit->setCursor(Qt::PointingHandCursor);
    connect(edit, &QPushButton::clicked, this, [this, title, key, index] {
        spawn(editListEntry(title, key, index), this, QStringLiteral("editing the sheet"));
    });
    QToolButton* remove =
        tabletopIconButton(QStringLiteral("remove_%1_%2").arg(key).arg(index), QStringLiteral("close"),
                           l10n::tr(QStringLiteral("remove")), AppColors::danger());
    connect(remove, &QToolButton::clicked, this, [this, key, index] { removeListEntry(key, index); });
    row->addWidget(edit, 1);
    row->addWidget(remove);
    return box;
}

// Rolls and chat.

QCoro::Task<> CharacterSheetView::sendRoll(QString text) {
    StillShown shown(this);
    const RollVisibility visibility = RollSettings::visibility();
    QString posted = text;
    // A roll meant for the game master has no addressee when the id is absent or empty, so it is
    // shown locally like a private one and not posted.
    if (visibility == RollVisibility::roller ||
        (visibility == RollVisibility::gm && (!_gmUserId || _gmUserId->isEmpty()))) {
        showRollResult(text);
        co_return;
    }
    if (visibility == RollVisibility::gm)
        posted = sheet::hiddenRollText(*_gmUserId, text);
    const bool sent = co_await MessageService::instance().sendMessage(_character.channelId, posted);
    if (shown && !sent)
        notice(l10n::tr(QStringLiteral("dndsheet_roll_send_failed")));
}

void CharacterSheetView::showRollResult(QString text) {
    // Taken from the text while its ** markers are still in place; only the copy made for display
    // is stripped, so "**17**" is shown as "17".
    const qint64 total = sheet::boldTotal(text);
    const QString shown =
        l10n::trArgs(QStringLiteral("dndsheet_roll_private_label"),
                     {{QStringLiteral("content"), QString(text).remove(QStringLiteral("**"))}});
    QPointer<CharacterSheetView> self(this);
    // The dice animation plays first.
    Clock::instance().singleShot(1400, this, [self, shown, total] {
        if (self)
            spawn(showRollResultDialog(self, shown, total), self, QStringLiteral("showing a private roll"));
    });
}

// Posts the text as it is, without looking at the roll visibility, and reports success as well as
// failure, whereas sendRoll() speaks up only on failure.
QCoro::Task<> CharacterSheetView::shareToChat(QString text) {
    StillShown shown(this);
    const bool sent = co_await MessageService::instance().sendMessage(_character.channelId, text);
    if (shown)
        notice(l10n::tr(sent ? QStringLiteral("dndleft_shared_to_chat")
                             : QStringLiteral("dndsheet_roll_send_failed")));
}

QCoro::Task<> CharacterSheetView::rollToChat(QString label, qint64 modifier) {
    co_await configuredD20(std::move(label), modifier);
}

// Runs a complete d20 roll: dialog, dice, text, delivery. Returns nothing when the dialog is
// cancelled, otherwise the total, even if the message could not be sent.
QCoro::Task<std::optional<qint64>> CharacterSheetView::configuredD20(QString label, qint64 modifier) {
    StillShown shown(this);
    const std::optional<RollConfig> answer = co_await showRollDialog(
        this, _character.name, RollSettings::visibility(), modifier, label, sheet::conditionWarning(doc()));
    if (!shown || !answer)
        co_return std::nullopt;
    // Must come before applyResultOnly(), which may override the visibility, and before
    // sendRoll(), which reads it.
    RollSettings::setVisibility(answer->visibility);
    const sheet::D20Roll roll = rollAttackDice(label, answer->mode);
    // The bonus from the dialog is added to the sheet's own modifier. A kept die of 14 with
    // modifier 3 and bonus 2 gives a modifier total of 5 and a result of 19.
    const qint64 modifierTotal = modifier + answer->bonus;
    const qint64 total = roll.kept() + modifierTotal;
    const QString text = applyResultOnly(
        answer->resultOnly,
        sheet::d20RollText(answer->asCharacter ? std::optional(_character.name) : std::nullopt, label, roll,
                           modifierTotal));
    co_await sendRoll(text);
    co_return total;
}

// Two dice are rolled in every mode, so a replaced die roller is asked exactly twice per call. The
// mode is reduced to its sign: 3 becomes 1, -2 becomes -1. With mode 0 only the kept die is
// animated.
sheet::D20Roll CharacterSheetView::rollAttackDice(const QString& label, int mode) {
    sheet::D20Roll roll;
    roll.first = _rollDie(20);
    roll.second = _rollDie(20);
    roll.mode = mode > 0 ? 1 : mode < 0 ? -1 : 0;
    // The two flags are opposites, so exactly one die is marked as kept even on a tie: 12 and 12
    // give true and false. With 8 and 15 and the 15 kept, they are false and true.
    if (roll.mode != 0)
        showDiceRollAnimation(this, label, {roll.first, roll.second}, 20,
                              QList<bool>{roll.first == roll.kept(), roll.first != roll.kept()});
    else
        showDiceRollAnimation(this, label, {roll.kept()}, 20);
    return roll;
}

// Besides shortening the text, this switches the roll visibility to everyone, so call it before
// sendRoll(). Without the choice, text and visibility stay as they are.
QString CharacterSheetView::applyResultOnly(bool resultOnly, QString text) {
    if (!resultOnly)
        return text;
    RollSettings::setVisibility(RollVisibility::everyone);
    return sheet::resultOnly(text);
}

// Returns as soon as the dialog has been opened, without waiting for it to close. The dialog owns
// the view and deletes itself on closing, so a caller that keeps the returned pointer needs a
// QPointer.
CharacterSheetView* openCharacterSheet(QWidget* parent, const Character& character, bool canEdit,
                                       bool startEditing, std::optional<QString> gmUserId) {
    auto* dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("character_sheet_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(character.name);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new CharacterSheetView(character, canEdit, startEditing, std::move(gmUserId),
                                        TabletopProviders::instance(), dialog);
    layout->addWidget(view);
    const QWidget* window = parent ? parent->window() : nullptr;
    // The size is worked out from the parent's window, or from the available area of the primary
    // screen when there is no parent.
    const QSize screen = window ? window->size() : QGuiApplication::primaryScreen()->availableSize();
    dialog->resize(sheetDialogSize(screen));
    placeOverWindow(*dialog);
    dialog->open();
    return view;
}

} // namespace belmiq
