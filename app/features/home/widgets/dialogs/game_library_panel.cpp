/*
 * Builds the list of games whose play may be shared, and the dialog that adds one by hand. The
 * panel's handlers write to the GameLibrary singleton, and its revisionChanged signal leads back
 * to reload(), which rebuilds _rows and then the row widgets. The dialog turns the programs with
 * open windows into candidates, checks the picked name and process, and closes with a choice that
 * the panel's add() stores. Both classes start in a loading state and show a placeholder until
 * their first load ends.
 */
#include "features/home/widgets/dialogs/game_library_panel.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/activity/activity_service.h"
#include "core/services/activity/game_allowlist.h"
#include "core/services/activity/game_library.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/dialog_outcome.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kArtWidth = 64;
constexpr int kArtHeight = 36;
constexpr int kMaxGameName = 64;

// The label has no parent here; the layout it is added to gives it one. Plain text matters because
// game names pass through: a name such as "<b>x</b>" is shown as typed instead of being read as
// markup. HexArgb keeps the colour's alpha in the style sheet.
QLabel* text(const QString& value, const QString& key, qreal size, const QColor& color) {
    auto* label = new QLabel(value);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(appFont(size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// The allowlist's art for the game, or a plain tile with a controller mark.
class GameArt : public QWidget {
public:
    explicit GameArt(const QString& name) {
        setObjectName(QStringLiteral("game_art"));
        setFixedSize(kArtWidth, kArtHeight);
        // The art is looked up once, at construction, so the allowlist has to be loaded before the
        // row is built. A later change of the allowlist shows only when showRows() makes new
        // tiles.
        if (const std::optional<QString> url = GameAllowlist::instance().artFor(name)) {
            ImageRequest request;
            request.url = *url;
            // Twice the tile in each direction, 128 x 72, which leaves enough pixels for a display
            // scale of 2.
            request.decodeBound = QSize(kArtWidth * 2, kArtHeight * 2);
            _request = request;
        }
        // One store serves many images, so each tile compares the key and repaints only for its
        // own. With this as the context object the connection ends when the tile is deleted.
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this](const QString& key) {
            if (_request && key == _request->entryKey())
                update();
        });
    }
    bool hasArt() const { return _request.has_value(); }

protected:
    // The rounded ground is drawn first, then the image clipped to the same path. Until the store
    // has the image, the controller mark is drawn instead, and the repaint on imageReady replaces
    // it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(box, AppColors::cardBackground());
        if (_request) {
            if (const std::optional<QImage> image = ImageStore::instance().image(*_request)) {
                p.setClipPath(box);
                p.drawImage(QRectF(rect()), *image);
                return;
            }
        }
        p.setPen(AppColors::textSecondary());
        p.setFont(appFont(16));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("🎮"));
    }

private:
    std::optional<ImageRequest> _request;
};

QWidget* gameArt(const QString& name) {
    return new GameArt(name);
}

} // namespace

QString gameRefusalText(GameAddRefusal refusal) {
    // The two process refusals share one text. They break out of the switch instead of returning,
    // so the function still has a return value after it, and no default hides an enumerator left
    // unhandled.
    switch (refusal) {
    case GameAddRefusal::emptyName:
        return l10n::tr(QStringLiteral("game_name_required"));
    case GameAddRefusal::alreadyAdded:
        return l10n::tr(QStringLiteral("game_already_added"));
    case GameAddRefusal::emptyProcess:
    case GameAddRefusal::unreportableProcess:
        break;
    }
    return l10n::tr(QStringLiteral("game_process_unreportable"));
}

// ---- the panel

GameLibraryPanel::GameLibraryPanel(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("game_library_panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = text(l10n::tr(QStringLiteral("game_library")), QStringLiteral("game_library_title"), 14,
                       AppColors::onSurface());
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    column->addWidget(text(l10n::tr(QStringLiteral("game_library_desc")), QStringLiteral("game_library_desc"),
                           12, AppColors::textSecondary()));
    // Rows live in a nested layout of their own, so showRows() can empty it without touching the
    // title or the add button around it.
    _list = new QVBoxLayout;
    _list->setSpacing(4);
    column->addLayout(_list);
    auto* add = new QPushButton(QStringLiteral("+ ") + l10n::tr(QStringLiteral("game_add")));
    add->setObjectName(QStringLiteral("game_add"));
    add->setProperty("variant", QStringLiteral("text"));
    add->setCursor(Qt::PointingHandCursor);
    // this-> is needed: the local button named add hides the method of that name.
    connect(add, &QPushButton::clicked, this,
            [this] { spawn(this->add(), this, QStringLiteral("adding a game")); });
    column->addWidget(add, 0, Qt::AlignLeft);
    connect(&GameLibrary::instance(), &GameLibrary::revisionChanged, this,
            [this] { spawn(reload(), this, QStringLiteral("loading the game library")); });
    // Shows the loading line, as _loading starts out true. The layout in _list must exist by now.
    showRows();
    spawn(reload(), this, QStringLiteral("loading the game library"));
}

// Loads the allowlist before the rows are built, because GameArt reads it in its constructor.
// _loading has to be cleared before showRows(), which would otherwise draw the loading line again.
// Nothing here waits; the co_return is what makes the function a coroutine whose task can go to
// spawn().
QCoro::Task<> GameLibraryPanel::reload() {
    GameAllowlist::instance().load();
    GameLibrary::instance().load();
    _rows = buildGameRows(GameLibrary::instance().added(), ActivityService::recentPlaytime());
    _loading = false;
    showRows();
    co_return;
}

void GameLibraryPanel::showRows() {
    // takeAt() hands over the layout item but not its widget, so each is freed separately. The
    // widget goes through deleteLater() because a rebuild can start from a click on a button in
    // that very row, and the button must outlive its own signal.
    while (QLayoutItem* item = _list->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Tested before the empty case: until the first load ends _rows is empty too, and the panel
    // would claim that there are no games.
    if (_loading) {
        _list->addWidget(text(l10n::tr(QStringLiteral("loading")), QStringLiteral("game_library_loading"), 12,
                              AppColors::textSecondary()));
        return;
    }
    if (_rows.isEmpty()) {
        _list->addWidget(text(l10n::tr(QStringLiteral("game_library_empty")),
                              QStringLiteral("game_library_empty"), 12, AppColors::textSecondary()));
        return;
    }
    for (const GameRow& row : _rows)
        _list->addWidget(rowView(row));
}

// Lays out art, texts, share switch and remove button. row.process decides the variant: when set,
// the row gets a second line naming the process and a working remove button; otherwise it gets
// neither.
QWidget* GameLibraryPanel::rowView(const GameRow& row) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("game_row_") + gameNameKey(row.name));
    auto* line = new QHBoxLayout(view);
    line->setContentsMargins(0, 2, 0, 2);
    line->addWidget(gameArt(row.name));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = text(row.name, QStringLiteral("game_row_name"), 14, AppColors::onSurface());
    name->setWordWrap(false);
    texts->addWidget(name);
    if (row.process)
        texts->addWidget(
            text(l10n::tr(QStringLiteral("game_added_by_you")) + QStringLiteral(" · ") + *row.process,
                 QStringLiteral("game_row_added"), 12, AppColors::textSecondary()));
    line->addLayout(texts, 1);
    auto* share = new QCheckBox;
    share->setObjectName(QStringLiteral("game_row_share"));
    share->setToolTip(l10n::tr(QStringLiteral("game_share_one")));
    // Set before the signal is connected, so filling in the stored state does not count as a
    // toggle and write to the library. The library stores what is hidden, hence the negation.
    share->setChecked(!GameLibrary::instance().isHidden(row.name));
    // The row is captured by value: the reference points into _rows, which reload() replaces while
    // this widget may still await deletion.
    connect(share, &QCheckBox::toggled, this,
            [this, row](bool on) { spawn(setShared(row, on), this, QStringLiteral("sharing a game")); });
    line->addWidget(share);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("game_row_remove"));
    remove->setFixedSize(28, 28);
    remove->setAutoRaise(true);
    if (row.process) {
        remove->setToolTip(l10n::tr(QStringLiteral("game_remove")));
        remove->setIcon(dialogIcon(DialogIcon::close, AppColors::textSecondary(), 16));
        remove->setCursor(Qt::PointingHandCursor);
        connect(remove, &QToolButton::clicked, this,
                [this, row] { spawn(this->remove(row), this, QStringLiteral("removing a game")); });
    } else {
        // Keeps the switches in one column.
        remove->setEnabled(false);
        remove->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    }
    line->addWidget(remove);
    return view;
}

// Takes the row by value, so the coroutine owns its copy and does not depend on the button's
// lambda, which may go away with the row.
QCoro::Task<> GameLibraryPanel::setShared(GameRow row, bool shared) {
    GameLibrary::instance().setShared(row.name, shared);
    emit changed();
    co_return;
}

// The process is the key for removal. A row without one returns early, without a write and without
// changed().
QCoro::Task<> GameLibraryPanel::remove(GameRow row) {
    if (!row.process)
        co_return;
    GameLibrary::instance().remove(*row.process);
    emit changed();
}

QCoro::Task<> GameLibraryPanel::add() {
    // Both the panel and the dialog may be destroyed during the wait, for example when the
    // settings close. Each is therefore tracked by a QPointer and tested before use.
    QPointer<GameLibraryPanel> self(this);
    auto* dialog = new AddGameDialog(this);
    QPointer<AddGameDialog> shown(dialog);
    co_await openDialogAndWait(dialog);
    // The choice is copied out before the dialog is deleted. A dialog that is already gone counts
    // as cancelled, and deleting its null pointer does nothing.
    const std::optional<AddGameDialog::Choice> choice = shown ? shown->choice() : std::nullopt;
    delete shown.data();
    if (!self || !choice)
        co_return;
    // The dialog checked the addition before it closed: a refusal now changes nothing.
    if (!GameLibrary::instance().add(choice->process, choice->name))
        emit changed();
}

// ---- the dialog

AddGameDialog::AddGameDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("add_game_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("game_add")));
    const QWidget* window = parent ? parent->window() : nullptr;
    // The content's width and the list's height are derived from the size of the window at this
    // moment and then stay fixed. Without a parent, 1280 x 800 stands in for it.
    const QSize area = window ? window->size() : QSize(1280, 800);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto* title = text(l10n::tr(QStringLiteral("game_add")), QStringLiteral("add_game_title"), 17,
                       AppColors::onSurface());
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("add_game_content"));
    content->setFixedWidth(addGameContentWidth(area.width()));
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(text(l10n::tr(QStringLiteral("game_add_desc")), QStringLiteral("add_game_desc"), 13,
                          AppColors::textSecondary()));
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("add_game_search"));
    _search->setPlaceholderText(l10n::tr(QStringLiteral("game_add_search")));
    inner->addWidget(_search);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("add_game_candidates_box"));
    // The fixed height keeps the name field and the buttons in place while the list and the
    // placeholder label take turns in this box.
    box->setFixedHeight(addGameCandidateBoxHeight(area.height()));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    _list = new QListWidget;
    _list->setObjectName(QStringLiteral("add_game_candidates"));
    _list->setFrameShape(QFrame::NoFrame);
    _empty = text(l10n::tr(QStringLiteral("loading")), QStringLiteral("add_game_none"), 13,
                  AppColors::textSecondary());
    _empty->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(_list);
    boxLayout->addWidget(_empty);
    inner->addWidget(box);
    _name = new QLineEdit;
    _name->setObjectName(QStringLiteral("add_game_name"));
    _name->setPlaceholderText(l10n::tr(QStringLiteral("game_add_name")));
    // Also cuts a candidate's name that select() puts into the field: one of 70 characters keeps
    // its first 64.
    _name->setMaxLength(kMaxGameName);
    // The name field and the add button stay disabled until select() has stored a process.
    _name->setEnabled(false);
    inner->addWidget(_name);
    _error =
        text(QString(), QStringLiteral("add_game_error"), 12, AppColors::statusText(AppColors::dangerFill()));
    _error->hide();
    inner->addWidget(_error);
    column->addWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("add_game_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    _add = new QPushButton(l10n::tr(QStringLiteral("add")));
    _add->setObjectName(QStringLiteral("add_game_submit"));
    _add->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(_add);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_add, &QPushButton::clicked, this, &AddGameDialog::submit);
    connect(_search, &QLineEdit::textChanged, this, &AddGameDialog::showCandidates);
    // textEdited fires for the user's typing only, not for setText(), so select() has to hide the
    // error itself.
    connect(_name, &QLineEdit::textEdited, this, [this] { _error->hide(); });
    // A list row's number is also its index in _shown, since showCandidates() fills both in the
    // same order. Games that are already known are listed but cannot be picked.
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int index = _list->row(item);
        if (index >= 0 && index < _shown.size() && !_shown[index].known)
            select(_shown[index]);
    });
    // Draws the loading placeholder first; load() calls it again once the windows are known. It
    // reads _search, _list and _empty, so it has to come after their creation.
    showCandidates();
    spawn(load(), this, QStringLiteral("listing the windowed programs"));
}

QCoro::Task<> AddGameDialog::load() {
    QPointer<AddGameDialog> self(this);
    GameAllowlist::instance().load();
    GameLibrary::instance().load();
    const QList<WindowedProcess> windows = co_await ActivityService::windowedProcesses();
    // The dialog may have been closed and deleted while the programs were being listed; no member
    // may be touched then.
    if (!self)
        co_return;
    _windows = windows;
    _loading = false;
    showCandidates();
}

// Rebuilds the whole list after the load, on each change of the search text and on each selection.
// While loading, _shown stays empty whatever the search says.
void AddGameDialog::showCandidates() {
    QHash<QString, QString> known;
    const QHash<QString, KnownGame>& games = GameAllowlist::instance().games();
    for (auto it = games.constBegin(); it != games.constEnd(); ++it)
        known.insert(it.key(), it.value().name);
    _shown = _loading
                 ? QList<GameCandidate>{}
                 : buildGameCandidates(GameLibrary::instance().added(), known, _search->text(), _windows);
    _list->clear();
    for (const GameCandidate& candidate : _shown) {
        const QString second = candidate.known ? l10n::tr(QStringLiteral("game_already_detected")) +
                                                     QStringLiteral(" · ") + candidate.process
                                               : candidate.process;
        auto* item = new QListWidgetItem((candidate.known ? QStringLiteral("✓ ") : QStringLiteral("🎮 ")) +
                                             candidate.name + QLatin1Char('\n') + second,
                                         _list);
        item->setData(Qt::UserRole, candidate.process);
        if (candidate.known)
            item->setForeground(AppColors::textTertiary());
        // The selection is remembered by process, not by row, so the highlight returns after a
        // rebuild. It also outlasts a search that filters the candidate out, and submit() still
        // uses it.
        if (_selectedProcess == candidate.process)
            item->setBackground(AppColors::selected());
    }
    _empty->setText(l10n::tr(_loading ? QStringLiteral("loading") : QStringLiteral("game_add_none")));
    _empty->setVisible(_shown.isEmpty());
    _list->setVisible(!_shown.isEmpty());
}

// The candidate is a reference into _shown, which showCandidates() replaces. That call must
// therefore stay last, after the process and name have been copied.
void AddGameDialog::select(const GameCandidate& candidate) {
    _selectedProcess = candidate.process;
    _name->setText(candidate.name);
    _name->setEnabled(true);
    _add->setEnabled(true);
    _error->hide();
    showCandidates();
}

void AddGameDialog::submit() {
    if (!_selectedProcess)
        return;
    // The check runs on the cleaned name, so one that is left empty by the cleaning can be
    // refused. The library is asked anew at this point, since it may have changed after the list
    // was drawn.
    const QString name = sanitizeGameName(_name->text());
    const bool added = GameLibrary::instance().added().contains(*_selectedProcess);
    if (const std::optional<GameAddRefusal> refusal = checkGameAddition(added, name, *_selectedProcess)) {
        _error->setText(gameRefusalText(*refusal));
        _error->show();
        return;
    }
    // Stored before accept(), as the waiting add() of the panel reads it once the dialog closes.
    // On cancel it stays empty, and on a refusal the dialog stays open with its selection.
    _choice = Choice{name, *_selectedProcess};
    accept();
}

} // namespace belmiq
