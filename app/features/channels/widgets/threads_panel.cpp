/*
 * Lists threads as cards under pinned, open and closed headings, narrowed by a search text. load
 * fetches _threads, and rebuild draws the whole list from _threads, _query and _loading; a
 * finished load, a search edit and a palette change all end there. The cards are plain frames
 * whose events pass through the panel's eventFilter, which turns a click into threadSelected and a
 * context-menu request or long press into showMenu. The menu's entries run changeThread, which
 * asks the service and loads the list again on success.
 */
#include "features/channels/widgets/threads_panel.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/channel_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/channels/widgets/channel_icons.h"
#include "features/channels/widgets/channel_prompts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace belmiq {

namespace {

constexpr qint64 kSecondsPerDay = 24 * 3600;

} // namespace

// Gives no text for a missing or unreadable timestamp, and addCard then leaves the age line out.
// Each division rounds down and the largest unit that fits wins: 90 seconds read "1m ago", 7200
// read "2h ago" and 59 read "0m ago".
std::optional<QString> threadAgeText(const std::optional<QString>& lastActivityAt, const QDateTime& now) {
    if (!lastActivityAt)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(*lastActivityAt, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    // A clock a little behind the server's must not read "-1m ago".
    const qint64 seconds = std::max<qint64>(0, at.secsTo(now));
    const qint64 days = seconds / kSecondsPerDay;
    // A month counts as 30 days but starts to be used at 31: 30 days still read "30d ago", 31 days
    // give ">1" and 65 days give ">2".
    if (days >= 31)
        return l10n::tr(QStringLiteral("last_activity")) + QStringLiteral(": >") + QString::number(days / 30) +
               QLatin1Char(' ') + l10n::tr(QStringLiteral("months"));
    if (days >= 1)
        return QString::number(days) + QStringLiteral("d ago");
    const qint64 hours = seconds / 3600;
    if (hours >= 1)
        return QString::number(hours) + QStringLiteral("h ago");
    return QString::number(seconds / 60) + QStringLiteral("m ago");
}

// _list is created on _body, so _body has to be initialised before it.
ThreadsPanel::ThreadsPanel(ChannelService& channels, TokenManager& tokens, qint64 permissions, QWidget* parent)
    : QWidget(parent), _channels(channels), _tokens(tokens), _permissions(permissions), _search(new QLineEdit),
      _body(new QWidget), _list(new QVBoxLayout(_body)) {
    setObjectName(QStringLiteral("threads_panel"));
    setFixedWidth(kWidth);

    auto* icon = new QLabel;
    // A pixmap has its colour fixed when drawn, so the icon is drawn inside the palette callback
    // and not just once.
    followPalette(icon, [icon] { icon->setPixmap(channelIcon(ChannelIcon::forum, AppColors::textSecondary(), 20).pixmap(20, 20)); });
    QToolButton* close = channelCloseButton(QStringLiteral("threads_panel_close"), l10n::tr(QStringLiteral("close")));
    connect(close, &QToolButton::clicked, this, &ThreadsPanel::closeRequested);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(icon);
    header->addWidget(channelText(l10n::tr(QStringLiteral("threads_panel_title")), 16, QFont::Bold, &AppColors::onSurface), 1);
    header->addWidget(close);

    _search->setObjectName(QStringLiteral("threads_panel_search"));
    _search->setPlaceholderText(l10n::tr(QStringLiteral("search_threads")));
    // textChanged also fires when the text is set by code, so _query follows the field in both
    // cases.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _query = text;
        rebuild();
    });

    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(4);
    QScrollArea* scroll = channelScroller(_body);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(_search);
    column->addWidget(scroll, 1);
    // The cards copy theme colours into their style sheets and icons: a new palette builds them again.
    followPalette(this, [this] { rebuild(); });
    // Started last, because load ends in rebuild, which needs the list and its layout in place.
    spawn(load(), this, QStringLiteral("loading threads"));
}

// One of the bits in kManageBits is enough. Without them only the thread's creator qualifies, and
// with no current user id the answer is no.
bool ThreadsPanel::canManageThread(const Channel& thread) const {
    if (_permissions & kManageBits)
        return true;
    const std::optional<QString> me = _tokens.currentUserId();
    return me && thread.threadCreatorId == *me;
}

// Runs at construction and again after each successful change. Nothing here sets _loading back to
// true, so a repeated load keeps the old cards on screen until the new list arrives.
QCoro::Task<> ThreadsPanel::load() {
    // Set up before the await, since the panel may be closed while the threads are being fetched;
    // the members below are written only if it is still there.
    StillShown shown(this);
    QList<Channel> threads = co_await _channels.loadAllThreads();
    if (!shown)
        co_return;
    _threads = std::move(threads);
    _loading = false;
    rebuild();
}

void ThreadsPanel::rebuild() {
    // takeAt hands over the layout item but not its widget, so both are deleted. Spacers and
    // stretches have no widget, and deleting a null pointer does nothing.
    while (QLayoutItem* item = _list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (_loading) {
        auto* busy = new QProgressBar;
        // An empty range makes the bar a busy indicator without a percentage.
        busy->setRange(0, 0);
        _list->addWidget(busy);
        _list->addStretch(1);
        return;
    }
    // Each thread that passes the search lands in exactly one list. Archived is tested first, so a
    // thread that is both pinned and archived appears under the closed heading.
    QList<Channel> pinned, open, closed;
    // Both sides are lowered, so "BUG" finds "Debugging".
    const QString query = _query.toLower();
    for (const Channel& thread : std::as_const(_threads)) {
        if (!query.isEmpty() && !thread.name.toLower().contains(query))
            continue;
        (thread.isArchived ? closed : thread.isPinned ? pinned : open).append(thread);
    }
    // An empty section leaves out its heading too.
    const auto section = [this](const QString& heading, const QList<Channel>& threads) {
        if (threads.isEmpty())
            return;
        addHeading(heading);
        for (const Channel& thread : threads)
            addCard(thread);
    };
    // The count is taken after filtering, so it gives the pinned threads that match the search,
    // not all pinned ones.
    section(l10n::trArgs(QStringLiteral("joined_threads"), {{QStringLiteral("count"), QString::number(pinned.size())}}),
            pinned);
    section(l10n::tr(QStringLiteral("older_threads")), open);
    section(l10n::tr(QStringLiteral("closed_threads")), closed);
    // Reached both when there are no threads and when the search matches none.
    if (pinned.isEmpty() && open.isEmpty() && closed.isEmpty()) {
        _list->addSpacing(40);
        QLabel* empty = channelText(l10n::tr(QStringLiteral("threads")), 14, QFont::Normal, &AppColors::textTertiary);
        empty->setObjectName(QStringLiteral("threads_panel_empty"));
        empty->setAlignment(Qt::AlignCenter);
        _list->addWidget(empty);
    }
    // Takes up the spare height, so a short list stays at the top.
    _list->addStretch(1);
}

void ThreadsPanel::addHeading(const QString& text) {
    QLabel* heading = channelText(text, 11, QFont::Bold, &AppColors::textTertiary);
    // outline() recognises headings by this property.
    heading->setProperty("heading", true);
    heading->setContentsMargins(4, 10, 0, 2);
    _list->addWidget(heading);
}

// Builds one card and appends it to the list, so the order of calls is the order on screen. The
// object name serves the style sheet and card(), while the threadId property leads eventFilter and
// outline() back to the thread.
void ThreadsPanel::addCard(const Channel& thread) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("thread_card_") + thread.id);
    card->setProperty("threadId", thread.id);
    card->setCursor(Qt::PointingHandCursor);
    // The selector names this one frame because QLabel is itself a QFrame: a bare QFrame rule
    // would also paint the background and hover colour behind the labels inside the card.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }"
                                       "QFrame#%1:hover { background: %3; }")
                            .arg(card->objectName(), AppColors::cardBackground().name(QColor::HexArgb),
                                 AppColors::hover().name(QColor::HexArgb)));
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    if (thread.isPinned) {
        auto* pin = new QLabel;
        pin->setPixmap(channelIcon(ChannelIcon::bookmarkAdd, AppColors::primary(), 14).pixmap(14, 14));
        nameLine->addWidget(pin);
    }
    QLabel* name = channelText(QString(), 14, QFont::Bold, &AppColors::onSurface);
    // The label may hold only a shortened name, which is why outline() takes names from _threads
    // instead.
    name->setText(name->fontMetrics().elidedText(thread.name, Qt::ElideRight, kWidth - 90));
    nameLine->addWidget(name, 1);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    column->addLayout(nameLine);
    if (const std::optional<QString> age = threadAgeText(thread.lastActivityAt, Clock::instance().now()))
        column->addWidget(channelText(*age, 12, QFont::Normal, &AppColors::textSecondary));
    card->installEventFilter(this);
    _list->addWidget(card);
}

// Handles four event types on objects with a threadId and passes the rest to QWidget. Returning
// false lets the card still receive its mouse events; only the context-menu event is consumed.
bool ThreadsPanel::eventFilter(QObject* watched, QEvent* event) {
    const QString id = watched->property("threadId").toString();
    const QEvent::Type type = event->type();
    if (id.isEmpty() || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
                         type != QEvent::MouseMove && type != QEvent::ContextMenu))
        return QWidget::eventFilter(watched, event);
    const auto thread = std::find_if(_threads.begin(), _threads.end(), [&](const Channel& each) { return each.id == id; });
    if (thread == _threads.end())
        return false;
    // A pending long press is dropped first, so it cannot open a second menu over this one. The
    // event is consumed even when the user may not manage the thread and sees no menu.
    if (type == QEvent::ContextMenu) {
        cancelLongPress();
        if (canManageThread(*thread))
            showMenu(*thread, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Each press starts afresh, clearing a timer or flag left from an earlier one. The timer runs
    // only for the left button and only for users who may manage the thread.
    if (type == QEvent::MouseButtonPress) {
        cancelLongPress();
        _longPressed = false;
        if (mouse->button() == Qt::LeftButton && canManageThread(*thread)) {
            // Held long enough, the card opens its menu at the panel's own corner.
            _longPressAt = mouse->globalPosition().toPoint();
            // The callback holds its own copy of the thread, since a load finishing in the
            // meantime replaces _threads and would invalidate a reference into it.
            _longPressTimer = Clock::instance().singleShot(kLongPressMs, this, [this, held = *thread] {
                _longPressTimer = 0;
                _longPressed = true;
                showMenu(held, mapToGlobal(QPoint(0, 0)));
            });
        }
        return false;
    }
    if (type == QEvent::MouseMove) {
        // Small tremors do not end the press. The distance is the sum of both axes: with a drag
        // distance of 10, moving 6 across and 5 down gives 11 and cancels it.
        if (_longPressTimer && (mouse->globalPosition().toPoint() - _longPressAt).manhattanLength() >=
                                   QApplication::startDragDistance())
            cancelLongPress();
        return false;
    }
    // Stops the timer before the click is reported, so a quick click cannot be followed by the
    // menu.
    cancelLongPress();
    // If the long press already fired, this release belongs to it: the flag is cleared and no
    // selection is emitted. Otherwise a left release selects the thread.
    if (mouse->button() == Qt::LeftButton && !std::exchange(_longPressed, false))
        emit threadSelected(*thread);
    return false;
}

void ThreadsPanel::cancelLongPress() {
    // The stored id is reset to 0 in the same step, and 0 is what eventFilter reads as no timer
    // running.
    Clock::instance().cancel(std::exchange(_longPressTimer, 0));
}

void ThreadsPanel::showMenu(const Channel& thread, const QPoint& globalPosition) {
    // An open menu is closed before the next is made, so one menu shows at a time.
    if (_menu)
        _menu->close();
    _menu = new QMenu(this);
    _menu->setObjectName(QStringLiteral("thread_menu"));
    _menu->setAttribute(Qt::WA_DeleteOnClose);
    _menu->setStyleSheet(
        QStringLiteral("QMenu::item { min-height: %1px; padding: 0 16px 0 8px; }").arg(kMenuEntryHeight));
    // Icon and label name the opposite of the current state, matching the !thread.isPinned that
    // changeThread sends.
    QAction* pin = _menu->addAction(channelIcon(thread.isPinned ? ChannelIcon::bookmarkRemove : ChannelIcon::bookmarkAdd,
                                                AppColors::onSurface()),
                                    l10n::tr(thread.isPinned ? QStringLiteral("unpin_thread") : QStringLiteral("pin_thread")));
    pin->setObjectName(QStringLiteral("pin"));
    // The thread is captured by value, because the caller's reference may be gone by the time an
    // entry is chosen.
    connect(pin, &QAction::triggered, this,
            [this, thread] { spawn(changeThread(thread, false), this, QStringLiteral("pinning a thread")); });
    QAction* close = _menu->addAction(channelIcon(ChannelIcon::archive, AppColors::onSurface()),
                                      l10n::tr(QStringLiteral("close_thread")));
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QAction::triggered, this,
            [this, thread] { spawn(changeThread(thread, true), this, QStringLiteral("closing a thread")); });
    // popup returns at once, so the result arrives through the triggered signals above.
    _menu->popup(globalPosition);
}

// With close set the thread is closed whatever its pin state; otherwise the pin is flipped, based
// on the state the thread had when the menu was opened.
QCoro::Task<> ThreadsPanel::changeThread(Channel thread, bool close) {
    StillShown shown(this);
    bool done = false;
    if (close)
        done = co_await _channels.closeThread(thread.id);
    else
        done = co_await _channels.pinThread(thread.id, !thread.isPinned);
    if (!shown)
        co_return;
    // Success fetches the list again instead of editing _threads, so the cards move to their new
    // section from the service's data. On failure the list stays as it is and a notice is shown.
    if (done)
        co_await load();
    else
        showTransientNotice(l10n::tr(QStringLiteral("action_failed")));
}

// Describes the list from top to bottom: a heading as "#" plus its text, a card as the thread's
// full name. Spacers, the busy bar and the empty message carry neither property and are left out.
QStringList ThreadsPanel::outline() const {
    QStringList lines;
    for (int i = 0; i < _list->count(); ++i) {
        const QWidget* widget = _list->itemAt(i)->widget();
        if (!widget)
            continue;
        if (widget->property("heading").toBool())
            lines << QStringLiteral("#") + static_cast<const QLabel*>(widget)->text();
        else if (const QString id = widget->property("threadId").toString(); !id.isEmpty())
            for (const Channel& thread : _threads)
                if (thread.id == id)
                    lines << thread.name;
    }
    return lines;
}

// Null while the threads are loading or when the search has filtered this one out. rebuild deletes
// the cards, so a returned pointer must not be kept across it.
QWidget* ThreadsPanel::card(const QString& threadId) const {
    return _body->findChild<QWidget*>(QStringLiteral("thread_card_") + threadId);
}

} // namespace belmiq
