/*
 * Lets the user choose a window or screen to share and hands the choice back through pick. A tab
 * switch or the opening timer leads to load, which fetches the sources, looks up which windows are
 * games and starts the refresh timer; later changes arrive as capturer signals. These paths update
 * _sources, _gameIds and _selectedId, and rebuild then redraws the grid from them. The coroutines
 * can resume after the dialog is gone or the tab has changed, so they check for that before
 * touching members.
 */
#include "features/voice/widgets/share/screen_select_dialog.h"

#include "core/l10n/translations.h"
#include "core/services/activity/activity_service.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/voice/widgets/share/screen_share_options_panel.h"
#include "rtcweave/desktop_capturer_native.h"
#include "features/voice/widgets/share/share_dialog_parts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QCoro/QCoroFuture>
#include <QPainter>
#include <QPromise>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace belmiq {

namespace {

using rtcweave::DesktopSourceType;

// Falls back to the drawn card when the thumbnail is absent, empty or cannot be decoded.
QIcon sourceIcon(const rtcweave::DesktopCapturerSourceNative& source) {
    QPixmap thumbnail;
    if (source.thumbnail && !source.thumbnail->isEmpty() && thumbnail.loadFromData(*source.thumbnail))
        return QIcon(thumbnail);
    // Without a thumbnail: a monitor or a window drawn on the card colour.
    QPixmap card(232, 160);
    card.fill(QColor(0x2B, 0x2D, 0x31));
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB5, 0xBA, 0xC1), 3));
    const QRectF box(116 - 26, 80 - 20, 52, 34);
    p.drawRoundedRect(box, 4, 4);
    if (source.type == DesktopSourceType::screen) {
        p.drawLine(QPointF(116, box.bottom()), QPointF(116, box.bottom() + 8));
        p.drawLine(QPointF(104, box.bottom() + 8), QPointF(128, box.bottom() + 8));
    } else {
        p.drawLine(QPointF(box.left(), box.top() + 8), QPointF(box.right(), box.top() + 8));
    }
    return QIcon(card);
}

constexpr qint64 kGameLookupMs = 1000;

// The windows among `windows` that belong to a known game, as the runner's process lists tell;
// a lookup that fails or takes longer than a second gives none, so the list never waits longer.
QCoro::Task<QSet<QString>> gamesAmong(QStringList windows, QObject* context) {
    // load passes an empty list for the screen tab and after a failure; no timer or lookup is
    // started then.
    if (windows.isEmpty())
        co_return QSet<QString>();
    // The timer and the lookup share this promise and whichever settles first decides the answer.
    // The finished check in settle turns the later call into a no-op.
    auto answer = std::make_shared<QPromise<QSet<QString>>>();
    QFuture<QSet<QString>> settled = answer->future();
    answer->start();
    const auto settle = [answer](const QSet<QString>& games) {
        if (answer->future().isFinished())
            return;
        answer->addResult(games);
        answer->finish();
    };
    Clock::instance().singleShot(kGameLookupMs, context, [settle] {
        debugPrint(QStringLiteral("[ScreenShare] game lookup failed: timed out"));
        settle({});
    });
    // The runner knows windows by their decimal X id.
    QStringList ids;
    // Keeps what follows the first colon, so "a:4711" becomes "4711". Both lists must stay
    // parallel: a hit on ids[i] is turned back into the source id windows[i].
    for (const QString& window : windows)
        ids << window.section(u':', 1);
    // The lambda takes its data as parameters instead of captures because the lambda object dies
    // at the end of this statement, while the coroutine's frame keeps its own parameters across
    // the co_await.
    spawn(
        [](QStringList ids, QStringList windows, auto settle) -> QCoro::Task<> {
            QSet<QString> games;
            try {
                const QMap<QString, QString> found = co_await ActivityService::gamesAmongWindows(ids);
                for (qsizetype i = 0; i < ids.size(); ++i)
                    if (found.contains(ids[i]))
                        games.insert(windows[i]);
            } catch (const std::exception& error) {
                debugPrint(QStringLiteral("[ScreenShare] game lookup failed: ") + errorText(error));
            }
            // Placed after the try block so that a failed lookup also settles at once, with an
            // empty set, instead of leaving the caller to wait for the timer.
            settle(games);
        }(ids, windows, settle),
        context, QStringLiteral("looking up the games among the windows"));
    QSet<QString> games = co_await settled;
    co_return games;
}

} // namespace

// _config is declared before the members that read it, so they see the moved-in value; the
// parameter itself must not be used after that.
ScreenSelectDialog::ScreenSelectDialog(ScreenSelectConfig config, QWidget* parent)
    : QDialog(parent)
    , _config(std::move(config))
    , _windows(_config.initialIsWindow.value_or(true))
    , _options(_config.options)
    , _tabs(new QTabBar)
    , _grid(new QListWidget)
    , _empty(new QLabel(l10n::tr(QStringLiteral("screen_share_no_sources"))))
    , _panel(new ScreenShareOptionsPanel(_options, true, true))
    , _cursorNote(new QLabel(l10n::tr(QStringLiteral("window_share_cursor_note"))))
    , _confirm(new QPushButton(l10n::tr(_config.mode == ScreenSelectMode::start
                                            ? QStringLiteral("screen_share_start")
                                            : QStringLiteral("screen_share_apply")))) {
    setObjectName(QStringLiteral("screen_select_dialog"));
    setModal(true);
    const bool start = _config.mode == ScreenSelectMode::start;
    setWindowTitle(l10n::tr(start ? QStringLiteral("screen_share_dialog_title")
                                  : QStringLiteral("screen_share_manage_title")));
    // Leaves a rim inside the parent's window, within fixed limits: a window of 800 by 600 gives
    // 768 by 536, while the fallback size gives 920 by 680.
    const QSize available = parent && parent->window() ? parent->window()->size() : QSize(1280, 800);
    resize(std::max(360, std::min(920, available.width() - 32)),
           std::max(320, std::min(available.height() - 64, 680)));

    auto* layout = new QVBoxLayout(this);
    QLabel* title = shareDialogTitle(windowTitle(), 20);
    title->setObjectName(QStringLiteral("screen_select_title"));
    auto* subtitle = new QLabel(l10n::tr(QStringLiteral("screen_share_dialog_subtitle")));
    subtitle->setEnabled(false);
    layout->addWidget(title);
    layout->addWidget(subtitle);

    auto* body = new QHBoxLayout;
    auto* sources = new QVBoxLayout;
    _tabs->setObjectName(QStringLiteral("screen_share_tabs"));
    _tabs->addTab(l10n::tr(QStringLiteral("screen_share_tab_window")));
    _tabs->addTab(l10n::tr(QStringLiteral("screen_share_tab_screen")));
    // Set before currentChanged is connected, so the initial tab does not run showTab.
    _tabs->setCurrentIndex(_windows ? 0 : 1);
    sources->addWidget(_tabs);
    _grid->setObjectName(QStringLiteral("screen_source_grid"));
    _grid->setViewMode(QListView::IconMode);
    _grid->setIconSize(QSize(232, 160));
    _grid->setGridSize(QSize(252, 200));
    _grid->setResizeMode(QListView::Adjust);
    _grid->setMovement(QListView::Static);
    _grid->setSpacing(6);
    _grid->setWordWrap(true);
    sources->addWidget(_grid, 1);
    _empty->setObjectName(QStringLiteral("screen_share_no_sources"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setEnabled(false);
    sources->addWidget(_empty);
    body->addLayout(sources, 1);

    _cursorNote->setObjectName(QStringLiteral("window_share_cursor_note"));
    _cursorNote->setWordWrap(true);
    _cursorNote->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(255,152,0,0.16); border-radius: 8px; padding: 8px; }"));
    // _options is the copy that selection hands out, so it has to follow every change reported by
    // the panel.
    _panel->onChanged = [this](const ScreenShareOptions& options) {
        _options = options;
        _panel->setOptions(options);
    };
    auto* options = new QVBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(_panel);
    options->addWidget(_cursorNote);
    options->addStretch();
    auto* optionsBox = new QWidget;
    optionsBox->setObjectName(QStringLiteral("screen_share_options"));
    optionsBox->setLayout(options);
    optionsBox->setFixedWidth(300);
    body->addWidget(optionsBox);
    layout->addLayout(body, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("cancel"));
    _confirm->setObjectName(start ? QStringLiteral("screen_share_start")
                                  : QStringLiteral("screen_share_apply"));
    _confirm->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(_confirm);
    layout->addLayout(footer);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, [this] {
        if (_selectedId)
            accept();
    });
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(index == 0); });
    // Runs when the current item changes by the user's hand; rebuild blocks the grid's signals
    // while it refills the list.
    connect(_grid, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        _selectedId = item ? std::optional(item->data(Qt::UserRole).toString()) : std::nullopt;
        _confirm->setEnabled(_selectedId.has_value());
    });

    rtcweave::DesktopCapturerNative& capturer = rtcweave::DesktopCapturerNative::instance();
    // Takes the capturer's whole list again and keeps the sources of the shown tab. A selection
    // whose source has vanished is dropped before the redraw, which also disables the confirm
    // button.
    const auto sourcesChanged = [this] {
        QList<std::shared_ptr<rtcweave::DesktopCapturerSourceNative>> kept;
        for (const auto& source : rtcweave::DesktopCapturerNative::instance().sources())
            if ((source->type == DesktopSourceType::window) == _windows)
                kept << source;
        _sources = kept;
        if (_selectedId && std::none_of(_sources.begin(), _sources.end(),
                                        [&](const auto& source) { return source->id == *_selectedId; }))
            _selectedId.reset();
        rebuild();
    };
    connect(&capturer, &rtcweave::DesktopCapturerNative::sourceAdded, this, sourcesChanged);
    // Connected after sourcesChanged, and Qt runs slots in connection order, so a new window is
    // already in _sources when noteIfGame looks for it.
    connect(&capturer, &rtcweave::DesktopCapturerNative::sourceAdded, this,
            [this](const rtcweave::DesktopSourcePtr& source) {
                if (source->type == DesktopSourceType::window)
                    spawn(noteIfGame(source->id), this, QStringLiteral("looking up a new window's game"));
            });
    connect(&capturer, &rtcweave::DesktopCapturerNative::sourceRemoved, this, sourcesChanged);
    connect(&capturer, &rtcweave::DesktopCapturerNative::sourceThumbnailChanged, this, [this] { rebuild(); });
    connect(&capturer, &rtcweave::DesktopCapturerNative::sourceNameChanged, this, [this] { rebuild(); });
    // _loading starts out true, so until the first load ends the empty list shows an ellipsis
    // instead of the text for no sources.
    rebuild();
    Clock::instance().singleShot(
        100, this, [this] { spawn(load(), this, QStringLiteral("listing what can be shared")); });
}

ScreenSelectDialog::~ScreenSelectDialog() {
    // Zero means that no load has got as far as startRefresh.
    if (_refreshTimer)
        Clock::instance().cancel(_refreshTimer);
}

// A window that appeared while the dialog is open moves to the front when it is a game's.
QCoro::Task<> ScreenSelectDialog::noteIfGame(QString windowId) {
    QPointer<ScreenSelectDialog> self(this);
    QStringList ids;
    ids << windowId;
    const QSet<QString> games = co_await gamesAmong(ids, this);
    // self is tested first because the other operands read members. A window that closed
    // meanwhile, or belongs to a tab no longer shown, is ignored.
    if (!self || games.isEmpty() ||
        std::none_of(_sources.begin(), _sources.end(), [&](const auto& source) { return source->id == windowId; }))
        co_return;
    // Adds to the known games, whereas load replaces the set.
    _gameIds += games;
    rebuild();
}

void ScreenSelectDialog::showTab(bool windows) {
    // This also ends a recursion: setCurrentIndex below emits currentChanged, which calls showTab
    // again with the same value. _windows must therefore be set before the tab index.
    if (windows == _windows)
        return;
    _windows = windows;
    _loading = true;
    _sources.clear();
    _selectedId.reset();
    _tabs->setCurrentIndex(windows ? 0 : 1);
    rebuild();
    // A quick series of switches loads only the tab that stays shown.
    Clock::instance().singleShot(300, this, [this, windows] {
        if (_windows == windows)
            spawn(load(), this, QStringLiteral("listing what can be shared"));
    });
}

QCoro::Task<> ScreenSelectDialog::load() {
    QPointer<ScreenSelectDialog> self(this);
    const bool windows = _windows;
    // The number tells apart two loads of the same tab. Switching to screens, back and to screens
    // again within 300 ms lets two timers start a load, and just the later one may fill the list.
    const quint64 loadNumber = ++_loads;
    const DesktopSourceType type = windows ? DesktopSourceType::window : DesktopSourceType::screen;
    QList<std::shared_ptr<rtcweave::DesktopCapturerSourceNative>> found;
    // The error is kept for later so that a load overtaken in the meantime shows no notice.
    std::optional<QString> failure;
    try {
        QList<DesktopSourceType> types;
        types << type;
        found = co_await rtcweave::DesktopCapturerNative::instance().getSources(types);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self || _windows != windows || _loads != loadNumber)
        co_return;
    QStringList windowIds;
    if (windows && !failure)
        for (const auto& source : found)
            windowIds << source->id;
    const QSet<QString> games = co_await gamesAmong(windowIds, this);
    // The game lookup was a second suspension, so the same three checks are needed again.
    if (!self || _windows != windows || _loads != loadNumber)
        co_return;
    _gameIds = games;
    _loading = false;
    // Returns before startRefresh, so a failed load does not start or restart the periodic
    // refresh.
    if (failure) {
        debugPrint(QStringLiteral("[ScreenShare] getSources failed: ") + *failure);
        showTransientNotice(l10n::tr(QStringLiteral("screen_sharing_error")) + QStringLiteral(": ") +
                            *failure);
        rebuild();
        co_return;
    }
    debugPrint(QStringLiteral("[ScreenShare] getSources(%1) -> %2 source(s), %3 of a game")
                   .arg(rtcweave::desktopSourceTypeName(type))
                   .arg(found.size())
                   .arg(_gameIds.size()));
    startRefresh();
    _sources = found;
    // Preselects the source already being shared, unless the user picked something while the load
    // ran. It takes effect just on the tab that lists that source.
    if (!_selectedId && _config.currentSourceId)
        for (const auto& source : _sources)
            if (source->id == *_config.currentSourceId)
                _selectedId = source->id;
    rebuild();
}

namespace {
// Uses no dialog member, so it needs no guard after the co_await.
QCoro::Task<> refreshSourcesOf(DesktopSourceType type) {
    QList<DesktopSourceType> types;
    types << type;
    co_await rtcweave::DesktopCapturerNative::instance().updateSources(types);
}
} // namespace

// The engine reports what changed through the capturer's events.
void ScreenSelectDialog::startRefresh() {
    // Every successful load comes through here; without the cancel, each would leave one more
    // timer running.
    if (_refreshTimer)
        Clock::instance().cancel(_refreshTimer);
    // The callback reads _windows at each tick, so the refresh follows a tab switch without a
    // restart.
    _refreshTimer = Clock::instance().periodic(3000, this, [this] {
        spawn(refreshSourcesOf(_windows ? DesktopSourceType::window : DesktopSourceType::screen), this,
              QStringLiteral("refreshing what can be shared"));
    });
}

void ScreenSelectDialog::rebuild() {
    // Clearing the grid would otherwise emit currentItemChanged with no item and wipe _selectedId,
    // which is needed below to restore the current item. As the handler stays silent, the confirm
    // button is set by hand further down.
    const QSignalBlocker quiet(_grid);
    _grid->clear();
    // With B and D known as games, A, B, C, D is shown as B, D, A, C. _sources keeps its own
    // order.
    const auto shown = gamesFirst(_sources, [this](const auto& source) { return _gameIds.contains(source->id); });
    for (const auto& source : shown) {
        auto* item = new QListWidgetItem(sourceIcon(*source), source->name, _grid);
        item->setData(Qt::UserRole, source->id);
        item->setData(Qt::AccessibleTextRole, QStringLiteral("source_") + source->id);
        item->setToolTip(source->name);
        if (_selectedId == source->id)
            _grid->setCurrentItem(item);
    }
    _grid->setVisible(!_sources.isEmpty());
    _empty->setVisible(_sources.isEmpty());
    _empty->setText(_loading ? QStringLiteral("…") : l10n::tr(QStringLiteral("screen_share_no_sources")));
    _confirm->setEnabled(_selectedId.has_value());
    // Screens offer the cursor option in any case, windows when the config supports it. The note
    // takes the option's place otherwise.
    const bool cursorOffered = !_windows || _config.windowCursorSupported;
    _panel->setCursorOptionShown(cursorOffered);
    _cursorNote->setVisible(!cursorOffered);
}

std::optional<ScreenShareSelection> ScreenSelectDialog::selection() const {
    if (!_selectedId)
        return std::nullopt;
    // Looks the id up again so that the name and type come from the current list; an id no longer
    // listed gives no selection.
    for (const auto& source : _sources)
        if (source->id == *_selectedId)
            return ScreenShareSelection{source->id, source->name, source->type == DesktopSourceType::window,
                                        _options};
    return std::nullopt;
}

QCoro::Task<std::optional<ScreenShareSelection>> ScreenSelectDialog::pick(QWidget* parent,
                                                                          ScreenSelectConfig config) {
    // The parent owns the dialog and may delete it during the wait, hence the QPointer and the
    // checks after it.
    QPointer<ScreenSelectDialog> dialog = new ScreenSelectDialog(std::move(config), parent);
    // The dialog has to outlive its closing because selection is read from it afterwards;
    // deleteLater then disposes of it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::optional<int> result = co_await openDialogAndWait(dialog.data());
    std::optional<ScreenShareSelection> chosen;
    if (dialog && result == QDialog::Accepted)
        chosen = dialog->selection();
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

} // namespace belmiq
