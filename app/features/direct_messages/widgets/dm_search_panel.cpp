/*
 * Searches a conversation held in memory and shows the hits as a list. Each keystroke restarts a
 * short timer; when it fires, the query runs over _history and, if older pages remain, a coroutine
 * loads them one by one and searches again after each. _history stays oldest first, because its
 * first message supplies the cursor for the next page. _results and the list rows are always
 * rebuilt together, which lets a row number serve as an index into _results.
 */
#include "features/direct_messages/widgets/dm_search_panel.h"

#include "core/constants/app_colors.h"
#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/text/message_time.h"
#include "core/utils/text/blank_lines.h"
#include "features/direct_messages/utils/dm_search.h"
#include "shared/avatar/avatar_icon.h"
#include "shared/widgets/home_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

DmSearchPanel::DmSearchPanel(Params params, QWidget* parent)
    : QWidget(parent)
    , _params(std::move(params))
    , _history(_params.messages)
    , _hasMore(_params.hasMore) {
    setObjectName(QStringLiteral("dm_search_panel"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    auto* row = new QHBoxLayout;
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("dm_search_field"));
    _field->setPlaceholderText(l10n::tr(QStringLiteral("search_messages")));
    _field->setClearButtonEnabled(true);
    connect(_field, &QLineEdit::textChanged, this, &DmSearchPanel::onChanged);
    row->addWidget(_field, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("dm_search_close"));
    close->setIcon(homeIcon(HomeIcon::close, AppColors::textSecondary(), 16));
    close->setAutoRaise(true);
    close->setToolTip(l10n::tr(QStringLiteral("close")));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, [this] {
        if (_params.onClose)
            _params.onClose();
    });
    row->addWidget(close);
    column->addLayout(row);
    _heading = new QLabel(l10n::tr(QStringLiteral("search_messages")), this);
    _heading->setFont(appFont(11));
    column->addWidget(_heading);
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("dm_search_results"));
    connect(_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Rows are added in the order of _results, so the row number finds the message. The range
        // check covers row() returning -1 for an item that is not in the list.
        const int index = _list->row(item);
        if (index >= 0 && index < _results.size() && _params.onResult)
            _params.onResult(_results[index]);
    });
    // Relays a click as an activation, so the handler above serves both the mouse and the
    // keyboard.
    connect(_list, &QListWidget::itemClicked, _list, &QListWidget::itemActivated);
    column->addWidget(_list, 1);
    _empty = new QLabel(l10n::tr(QStringLiteral("search_messages")), this);
    _empty->setAlignment(Qt::AlignCenter);
    column->addWidget(_empty, 1);
    // Must come after all four widgets exist, since it writes to the heading, the list and the
    // empty label and reads the field.
    showResults();
    _field->setFocus();
}

Clock& DmSearchPanel::clock() const {
    return _params.clock ? *_params.clock : Clock::instance();
}

void DmSearchPanel::setQuery(const QString& text) {
    _field->setText(text);
}

// Escape typed in the field arrives here too, because QLineEdit leaves that key unhandled.
// Returning without calling the base class keeps the event accepted, so parent widgets do not see
// it.
void DmSearchPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _params.onClose)
        return _params.onClose();
    QWidget::keyPressEvent(event);
}

// The redraw comes at once, so the heading and the marked text follow the field while the hits are
// still those of the last search. The search waits for a pause of 200 ms: keys at 0, 120 and 240
// ms cause one run, at 440 ms.
void DmSearchPanel::onChanged() {
    showResults();
    if (_debounce)
        clock().cancel(_debounce);
    _debounce = clock().singleShot(kDebounceMs, this, [this] {
        // Zero means no timer is pending; without the reset the next keystroke would cancel an id
        // that has already fired.
        _debounce = 0;
        run();
    });
}

void DmSearchPanel::run() {
    _results = searchDmMessages(_history, _field->text());
    showResults();
    // At most one scan runs at a time. A query changed during a scan needs no second one, because
    // the scan reads the field again after every page. A blank query never starts loading.
    if (!_field->text().trimmed().isEmpty() && _hasMore && !_scanning && _params.loadOlder)
        spawn(scanOlder(), this, QStringLiteral("searching older messages"));
}

QCoro::Task<> DmSearchPanel::scanOlder() {
    // The panel can be destroyed while a page is loading, so this guard is checked after the await
    // before any member is touched.
    const QPointer<DmSearchPanel> self(this);
    _scanning = true;
    showResults();
    // The limit holds for one scan. If it is reached while _hasMore is still true, the next run
    // carries on from the oldest message loaded so far.
    for (int page = 0; page < kMaxPages && _hasMore; ++page) {
        // Without an oldest message that has a time there is no cursor to ask with, so the scan
        // ends.
        if (_history.isEmpty() || _history.first().createdAt.isEmpty())
            break;
        QCoro::Task<Page> loading = _params.loadOlder(_history.first().createdAt);
        const Page older = co_await std::move(loading);
        if (!self)
            co_return;
        // Built anew for each page because addMessages can extend _history during the await.
        QSet<QString> known;
        for (const DmMessage& message : std::as_const(_history))
            known.insert(message.id);
        QList<DmMessage> fresh;
        for (const DmMessage& message : older.messages)
            if (!known.contains(message.id))
                fresh.append(message);
        _history = fresh + _history;
        // A page that brings nothing new also ends the loading: the oldest message would be the
        // same, and the same cursor would be requested again.
        _hasMore = older.hasMore && !fresh.isEmpty();
        _results = searchDmMessages(_history, _field->text());
        showResults();
    }
    _scanning = false;
    showResults();
}

// Appends at the end, so the messages must be newer than those held to keep the order. One whose
// id is already held is skipped and the held copy stays. The search is repeated immediately,
// without the typing delay.
void DmSearchPanel::addMessages(const QList<DmMessage>& messages) {
    QSet<QString> known;
    for (const DmMessage& message : std::as_const(_history))
        known.insert(message.id);
    for (const DmMessage& message : messages)
        if (!known.contains(message.id))
            _history.append(message);
    _results = searchDmMessages(_history, _field->text());
    showResults();
}

// One hit: the sender's avatar, name and time, and the text with the query marked, two lines
// at most. The text is the user's: it is escaped before it becomes rich text.
QWidget* DmSearchPanel::resultTile(const DmMessage& message, const QDateTime& now) const {
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("dm_search_result_") + message.id);
    // Lets clicks fall through the tile to the list, which would otherwise not report the item as
    // clicked.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);
    const QString who = _params.senderName ? _params.senderName(message) : message.senderId;
    UserAvatarSpec avatar;
    avatar.name = who;
    avatar.radius = 16;
    if (_params.senderAvatar)
        avatar.avatarUrl = _params.senderAvatar(message);
    row->addWidget(new AvatarIcon(avatar, tile), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    auto* name = new QLabel(tile);
    QFont semibold = appFont(13);
    semibold.setWeight(QFont::DemiBold);
    name->setFont(semibold);
    name->setText(QFontMetrics(semibold).elidedText(who, Qt::ElideRight, 220));
    top->addWidget(name);
    if (!message.createdAt.isEmpty()) {
        auto* when = new QLabel(formatMessageTime(
                                    message.createdAt, now, [](const QString& key) { return l10n::tr(key); },
                                    QLocale(l10n::getDateLocale())),
                                tile);
        when->setFont(appFont(11));
        when->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
        top->addWidget(when);
    }
    top->addStretch(1);
    column->addLayout(top);
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.22);
    QString html;
    for (const DmSnippetPart& part : dmSearchSnippet(collapseBlankLines(message.content), _field->text())) {
        // Escaping comes first, or the inserted line breaks would be escaped as well: "a<b", a
        // newline and "c" become "a&lt;b<br>c".
        const QString text = part.text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
        // Colour and text go into a single arg() call, which replaces both in one pass, so a "%1"
        // typed in a message is not taken for a placeholder.
        html += part.marked ? QStringLiteral("<span style=\"font-weight:600; background-color:%1;\">%2</span>")
                                  .arg(tint.name(QColor::HexArgb), text)
                            : text;
    }
    auto* snippet = new QLabel(tile);
    snippet->setObjectName(QStringLiteral("dm_search_snippet"));
    snippet->setTextFormat(Qt::RichText);
    snippet->setWordWrap(true);
    snippet->setText(html);
    snippet->setFont(appFont(13));
    // Longer text is cut off by the height, not shortened with an ellipsis; the 2 extra pixels are
    // slack below the second line.
    snippet->setMaximumHeight(QFontMetrics(snippet->font()).lineSpacing() * 2 + 2);
    column->addWidget(snippet);
    row->addLayout(column, 1);
    return tile;
}

void DmSearchPanel::showResults() {
    const bool hasQuery = !_field->text().trimmed().isEmpty();
    _heading->setText(hasQuery ? l10n::trArgs(QStringLiteral("search_results"),
                                              {{QStringLiteral("count"), QString::number(_results.size())}})
                                     .toUpper()
                               : l10n::tr(QStringLiteral("search_messages")));
    _list->clear();
    // Read once, so all tiles of a rebuild are dated against the same moment.
    const QDateTime now = clock().now();
    for (const DmMessage& message : std::as_const(_results)) {
        auto* item = new QListWidgetItem(_list);
        item->setData(Qt::UserRole, QStringLiteral("dm_search_result_") + message.id);
        QWidget* tile = resultTile(message, now);
        // The list does not size a row from its item widget, so the tile's own hint has to be
        // copied to the item.
        item->setSizeHint(tile->sizeHint());
        _list->setItemWidget(item, tile);
    }
    // List and label take turns in the same space. The label's text matters only without hits,
    // where it tells an empty query, a running scan and a finished search apart.
    _list->setVisible(!_results.isEmpty());
    _empty->setVisible(_results.isEmpty());
    if (!hasQuery)
        _empty->setText(l10n::tr(QStringLiteral("search_messages")));
    else if (_scanning)
        _empty->setText(l10n::tr(QStringLiteral("searching")) + QStringLiteral("..."));
    else
        _empty->setText(l10n::tr(QStringLiteral("no_search_results")));
}

} // namespace belmiq
