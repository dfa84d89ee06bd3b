/*
 * Runs a debounced message search and lists the hits as painted rows, grouped by channel. An edit
 * in the field re-marks the rows at once and restarts a timer; when it fires, search() asks the
 * message service, replaces _groups, _total and _channelOfHit together, and refresh() picks the
 * page and the status text. rebuildRows() turns _groups into list rows whose paint closures carry
 * their own copies of the data. Authors missing from the user cache are fetched afterwards and the
 * rows are built again. _searchSerial decides which answer may still change this state, so a late
 * one is dropped.
 */
#include "features/chat/widgets/search_results_panel.h"

#include "core/api/token_manager.h"
#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/channel_profile.h"
#include "core/services/message_service.h"
#include "core/services/profile_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/text/hidden_roll.h"
#include "features/chat/utils/message_search.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/marked_text.h"
#include "shared/widgets/row_list_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kAvatarRadius = 16;
constexpr int kRowPadding = 8;
constexpr int kSidePadding = 12;
constexpr int kHitAvatarGap = 10;
// Read both by hitRowHeight() and by the text painting in hitRow(), so the reserved space and the
// drawn lines change together.
constexpr int kContentLines = 2;
constexpr int kGroupHeaderHeight = 34;
// Odd, so that the one-pixel line sits in the middle with 4 px on either side.
constexpr int kDividerHeight = 9;

QFont hitNameFont() {
    QFont font = appFont(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Has to add up the same parts that hitRow() paints: padding, name, a 2 px gap, the content lines,
// padding. With a name height of 16 and a line spacing of 16 that is 8 + 16 + 2 + 32 + 8 = 66.
int hitRowHeight() {
    const QFontMetrics name(hitNameFont());
    const QFontMetrics content(appFont(13));
    return kRowPadding + name.height() + 2 + kContentLines * content.lineSpacing() + kRowPadding;
}

// Where a hit row's avatar starts: in the corner of its padded box.
QPointF hitAvatarAt(const QRect& box) {
    return QPointF(box.left() + kSidePadding, box.top() + kRowPadding);
}

// Who wrote a hit, as far as the app-wide user cache knows them.
struct HitAuthor {
    QString name = QStringLiteral("...");
    std::optional<QString> avatarUrl;
    std::optional<QString> hatId;
};

// Reads the cache and never fetches; ensureProfile() fills the cache later and has the rows
// rebuilt. A user who is not cached keeps the "..." name, with no avatar and no hat.
HitAuthor authorOf(const QString& userId) {
    HitAuthor author;
    const std::optional<User> user = CacheManager::instance().users.get(userId);
    if (!user)
        return author;
    const Json map = buildChannelProfileMap(*user, overlayForCurrentCommunity(userId));
    const JsonReader profile(map);
    // The name falls back step by step: display_name of the built profile, then the user's own
    // displayName, then the username. If all three are empty, the "..." default stays.
    QString name = profile.tolerantText("display_name");
    if (name.isEmpty())
        name = user->displayName.value_or(QString());
    if (name.isEmpty())
        name = user->username;
    if (!name.isEmpty())
        author.name = name;
    const QString avatar = profile.tolerantText("avatar_url");
    if (!avatar.isEmpty())
        author.avatarUrl = avatar;
    author.hatId = resolveHatFromProfile(map);
    return author;
}

// The text a row really shows, which can differ from hit.content. With nobody signed in, the "is
// mine" argument is false, because the empty optional is tested before it is compared.
QString shownContent(const Message& hit) {
    const std::optional<QString> me = TokenManager::instance().currentUserId();
    QString content = dmRollDisplay(hit.content, me && *me == hit.authorId, me,
                                    [](const QString& key) { return l10n::tr(key); });
    // One paragraph: a line break would end the two lines early. The positions stay as they are.
    content.replace(u'\n', u' ');
    return content;
}

} // namespace

// Builds the widgets first, then connects the signals, then registers the palette callback, and
// calls refresh() last. The later steps reach into _field, _list, _status and _body, so moving
// them up would use null pointers.
SearchResultsPanel::SearchResultsPanel(Params params, QWidget* parent)
    : QWidget(parent)
    , _params(std::move(params)) {
    setObjectName(QStringLiteral("search_results_panel"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 10, 0);
    headerRow->setSpacing(10);
    auto* icon = new QLabel(header);
    auto* title = new QLabel(l10n::tr(QStringLiteral("search")), header);
    QFont bold = appFont(16);
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    headerRow->addWidget(icon);
    headerRow->addWidget(title, 1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("search_close"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(l10n::tr(QStringLiteral("close")));
    close->setFixedSize(28, 28);
    connect(close, &QToolButton::clicked, this, &SearchResultsPanel::closeRequested);
    headerRow->addWidget(close);
    column->addWidget(header);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(12, 0, 12, 8);
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("search_field"));
    _field->setPlaceholderText(l10n::tr(QStringLiteral("search_messages")));
    // The clear button empties the field like any edit, so the results clear with the timer.
    _field->setClearButtonEnabled(true);
    // Added with an empty icon; the palette callback below draws it in the current colour.
    QAction* lens = _field->addAction(QIcon(), QLineEdit::LeadingPosition);
    // Typing and the clear button alike.
    connect(_field, &QLineEdit::textChanged, this, &SearchResultsPanel::onQueryChanged);
    fieldRow->addWidget(_field);
    column->addLayout(fieldRow);

    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("search_status"));
    QFont small = appFont(11);
    small.setWeight(QFont::DemiBold);
    _status->setFont(small);
    _status->setContentsMargins(16, 0, 16, 8);
    column->addWidget(_status);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(divider);

    _body = new QStackedWidget(this);
    _busy = new QWidget(_body);
    auto* busyRow = new QHBoxLayout(_busy);
    busyRow->addStretch(1);
    busyRow->addWidget(new BusyRing(28, 3, _busy));
    busyRow->addStretch(1);
    _notSearched =
        new EmptyState(HomeIcon::manageSearch, l10n::tr(QStringLiteral("search_messages")), nullptr, _body);
    _notSearched->setObjectName(QStringLiteral("search_not_searched"));
    _noResults =
        new EmptyState(HomeIcon::searchOff, l10n::tr(QStringLiteral("no_search_results")), nullptr, _body);
    _noResults->setObjectName(QStringLiteral("search_no_results"));
    _list = new RowListView(_body);
    _list->setObjectName(QStringLiteral("search_results"));
    _list->setFrameShape(QFrame::NoFrame);
    // The cast gives the braced list one element type; without it, mixing QWidget* and
    // RowListView* would not deduce. The stack shows the first page added, _busy, until refresh()
    // at the end of the constructor picks the right one.
    for (QWidget* page : {_busy, _notSearched, _noResults, static_cast<QWidget*>(_list)})
        _body->addWidget(page);
    column->addWidget(_body, 1);

    // The row key of a hit is its message id, and _channelOfHit leads from there to the channel. A
    // key that is not in the hash, such as that of a header or divider row, emits nothing.
    connect(_list, &RowListView::rowClicked, this, [this](const QString& key) {
        const auto channel = _channelOfHit.constFind(key);
        if (channel != _channelOfHit.cend())
            emit jumpRequested(*channel, key);
    });
    connect(_list, &RowListView::widthChanged, this, &SearchResultsPanel::rebuildRows);
    // A repaint is enough when an image arrives, since the row painting goes to ImageStore again
    // each time. The viewport is the context object, so the connection ends with it.
    connect(&ImageStore::instance(), &ImageStore::imageReady, _list->viewport(),
            [this] { _list->viewport()->update(); });

    // The style sheets and icons have colours written into them, so they must be made anew for
    // another palette. The callback uses _field and _list, also through rebuildRows(), and both
    // exist by now.
    followPalette(this, [this, icon, title, close, lens, divider] {
        // The host draws the panel's ground and its edge; this is the ground where it draws none.
        QPalette ground = palette();
        ground.setColor(QPalette::Window, AppColors::panelBackground());
        setPalette(ground);
        icon->setPixmap(chatIcon(ChatIcon::search, AppColors::onSurface(), 20).pixmap(20, 20));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface().name(QColor::HexArgb)));
        close->setStyleSheet(
            QStringLiteral(
                "QToolButton { color: %1; border: none; background: transparent; font-size: 16px; }"
                "QToolButton:hover { color: %2; }")
                .arg(AppColors::textSecondary().name(QColor::HexArgb),
                     AppColors::onSurface().name(QColor::HexArgb)));
        lens->setIcon(chatIcon(ChatIcon::search, AppColors::textSecondary(), 16));
        _field->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                           " padding: 6px 8px; font-size: 13px; } QLineEdit:focus { border-color: %4; }")
                .arg(AppColors::inputFill().name(QColor::HexArgb),
                     AppColors::onSurface().name(QColor::HexArgb), AppColors::divider().name(QColor::HexArgb),
                     AppColors::primary().name(QColor::HexArgb)));
        _status->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
        divider->setStyleSheet(
            QStringLiteral("background: %1;").arg(AppColors::divider().name(QColor::HexArgb)));
        rebuildRows();
    });
    refresh();
}

void SearchResultsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _field->setFocus();
}

// A key that the focused child ignores travels up to here. Returning without the base call leaves
// Escape accepted, so it does not go on to the host; other keys take the base class's way.
void SearchResultsPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// _searched is already true while a search runs, so _searching has to be tested first. The count
// is _total, the hits of all groups together.
QString SearchResultsPanel::statusText() const {
    if (_searching)
        return l10n::tr(QStringLiteral("searching")) + QStringLiteral("...");
    if (_searched)
        return l10n::trArgs(QStringLiteral("search_results"),
                            {{QStringLiteral("count"), QString::number(_total)}})
            .toUpper();
    return l10n::tr(QStringLiteral("search_messages"));
}

// Restarts the wait on every edit: with changes at 0, 100 and 200 ms, one search starts at 500 ms.
// Trimming happens here, so a field with nothing but spaces counts as an empty query.
void SearchResultsPanel::onQueryChanged(const QString& text) {
    // The shown hits are marked with what the field holds now, before the next search returns.
    rebuildRows();
    Clock& clock = Clock::instance();
    if (_debounce)
        clock.cancel(_debounce);
    _debounce = clock.singleShot(kDebounceMs, this, [this, query = text.trimmed()] {
        // The timer is spent, so its id is dropped before the search starts; the next edit must
        // not cancel an id that is no longer pending.
        _debounce = 0;
        spawn(search(query), this, QStringLiteral("searching messages"));
    });
}

// Takes the query by value, because the coroutine outlives the call that started it and a
// reference could dangle across the co_await.
QCoro::Task<> SearchResultsPanel::search(QString query) {
    if (query.isEmpty()) {
        // Raising the serial also disowns a search still under way; otherwise its answer would
        // fill the list again after the field was emptied.
        ++_searchSerial;
        _groups.clear();
        _channelOfHit.clear();
        _total = 0;
        _searching = _searched = false;
        refresh();
        co_return;
    }
    // Both flags go up before the request, so the busy page shows while waiting. _searched stays
    // up afterwards and tells "found nothing" from "never asked". The old groups are kept until
    // the answer comes.
    _searching = _searched = true;
    refresh();
    // A search typed later may answer first: only the latest one's hits are shown.
    const int serial = ++_searchSerial;
    StillShown shown(this);
    QCoro::Task<QList<ChannelSearchHits>> asking =
        _params.messages->searchServerMessages(searchableChannelIds(_params.channels), query);
    const QList<ChannelSearchHits> found = co_await std::move(asking);
    // If "ab" took serial 4 and "abc" took 5, an answer to "ab" arriving last finds 4 != 5 and
    // stops here. shown is tested first, so that the member is not read once the panel is gone.
    if (!shown || serial != _searchSerial)
        co_return;
    // Groups, total and the id lookup describe the same answer and are replaced with no suspension
    // in between. Two channels with 3 and 2 hits give two groups and a total of 5.
    _groups.clear();
    _channelOfHit.clear();
    _total = 0;
    for (const ChannelSearchHits& channel : found) {
        _groups.append({channel.channelId, channel.messages});
        _total += channel.messages.size();
        for (const Message& hit : channel.messages)
            _channelOfHit.insert(hit.id, channel.channelId);
    }
    _searching = false;
    refresh();
    // Runs after refresh(), so the hits are readable at once with "..." for unknown authors. The
    // loop may name one author many times; ensureProfile() sorts out the repeats. It changes no
    // group, so the iteration stays valid.
    for (const Group& group : std::as_const(_groups))
        for (const Message& hit : group.hits)
            spawn(ensureProfile(hit.authorId), this, QStringLiteral("loading a search hit's author"));
}

// Fetches an author at most once at a time. The id enters _loadingProfiles before the co_await, so
// with three hits by one uncached author the second and third call return at once while the first
// is waiting.
QCoro::Task<> SearchResultsPanel::ensureProfile(QString userId) {
    if (userId.isEmpty() || _loadingProfiles.contains(userId) || CacheManager::instance().users.get(userId))
        co_return;
    _loadingProfiles.insert(userId);
    StillShown shown(this);
    QCoro::Task<std::optional<User>> loading = _params.profiles->getProfile(userId);
    const std::optional<User> user = co_await std::move(loading);
    if (!shown)
        co_return;
    // Whatever came of it, a later search asks again.
    _loadingProfiles.remove(userId);
    if (!user)
        co_return;
    // The cache is filled before the rows are rebuilt, because authorOf() reads the name and
    // avatar from there.
    CacheManager::instance().users.put(userId, *user);
    rebuildRows();
}

void SearchResultsPanel::refresh() {
    _status->setText(statusText());
    // The order of the tests matters: a running search wins over old results, and a total of 0
    // means "no results" only once something was searched.
    QWidget* page = _searching ? _busy : !_searched ? _notSearched : _total == 0 ? _noResults : _list;
    _body->setCurrentWidget(page);
    rebuildRows();
}

// Builds the whole list anew from _groups: a header, its hits, and a divider between groups, so
// three groups get two dividers. It is called for new results, edits, width and palette changes
// and loaded profiles, and must not change the search state.
void SearchResultsPanel::rebuildRows() {
    QList<ListRow> rows;
    for (qsizetype i = 0; i < _groups.size(); ++i) {
        const Group& group = _groups[i];
        rows.append(headerRow(group));
        for (const Message& hit : group.hits)
            rows.append(hitRow(hit));
        if (i + 1 < _groups.size()) {
            ListRow divider;
            // The prefixes of divider and header keys keep them apart from each other for the same
            // channel, and from the bare message ids of the hits.
            divider.key = QStringLiteral("divider_") + group.channelId;
            divider.height = kDividerHeight;
            divider.paint = [](QPainter& painter, const QRect& box, const ListRowState&) {
                painter.fillRect(
                    QRect(box.left() + kSidePadding, box.center().y(), box.width() - 2 * kSidePadding, 1),
                    AppColors::divider());
            };
            rows.append(std::move(divider));
        }
    }
    _list->setRows(std::move(rows));
}

ListRow SearchResultsPanel::headerRow(const Group& group) const {
    ListRow row;
    row.key = QStringLiteral("group_") + group.channelId;
    row.height = kGroupHeaderHeight;
    // Settled while the row is built, so painting does not search the channel list. A channel that
    // is not in the list gets the hash icon.
    const bool thread = [&] {
        for (const Channel& channel : _params.channels)
            if (channel.id == group.channelId)
                return channel.parentChannelId.has_value();
        return false;
    }();
    const QString label = searchGroupLabel(group.channelId, _params.channels, _params.categories);
    const QString count = QString::number(group.hits.size());
    row.paint = [thread, label, count](QPainter& painter, const QRect& box, const ListRowState&) {
        const QRect inner = box.adjusted(kSidePadding, 10, -kSidePadding, -4);
        const QColor colour = AppColors::textSecondary();
        paintChatIcon(painter, thread ? ChatIcon::forum : ChatIcon::hash,
                      QRectF(inner.left(), inner.center().y() - 8, 16, 16), colour);
        QFont font = appFont(12);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(colour);
        const QFontMetrics metrics(font);
        const int countWidth = metrics.horizontalAdvance(count);
        painter.drawText(QRect(inner.right() - countWidth, inner.top(), countWidth, inner.height()),
                         Qt::AlignRight | Qt::AlignVCenter, count);
        // The label starts 22 px in, 16 for the icon and 6 of gap, and ends 8 px before the count.
        // In a 340 px row with a 14 px count, 316 - 22 - 14 - 8 leaves 272 px before it is elided.
        const QRect text(inner.left() + 22, inner.top(), inner.width() - 22 - countWidth - 8, inner.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(label, Qt::ElideRight, text.width()));
    };
    return row;
}

// Works out author, text, marks and time once and copies them into the closures. They hold no
// reference to the hit, so they stay valid when _groups is replaced. What depends on the field or
// the cache changes only through rebuildRows().
ListRow SearchResultsPanel::hitRow(const Message& hit) const {
    ListRow row;
    row.key = hit.id;
    row.height = hitRowHeight();
    row.clickable = true;
    HitAuthor author = authorOf(hit.authorId);
    // The profile's own hat comes first. The lookup is optional, and calling an empty
    // std::function would throw, so it is tested before use.
    if (!author.hatId && _params.hatLookup)
        author.hatId = _params.hatLookup(hit.authorId);
    UserAvatarSpec avatar;
    avatar.name = author.name;
    avatar.radius = kAvatarRadius;
    avatar.avatarUrl = author.avatarUrl;
    UserAvatar::dress(avatar, hit.authorId, author.hatId);
    // The marks are positions in this shown text, so they have to be searched in it and not in
    // hit.content.
    const QString content = shownContent(hit);
    // The field as it reads now, not the query of the last search.
    const QList<TextRange> marks = searchMatches(content, _field->text().trimmed());
    const QString time = searchHitTime(hit.createdAt, Clock::instance().now());
    row.paint = [avatar, name = author.name, content, marks, time](QPainter& painter, const QRect& box,
                                                                   const ListRowState& state) {
        if (state.hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::hover());
            painter.drawRoundedRect(QRectF(box).adjusted(6, 1, -6, -1), 8, 8);
        }
        UserAvatar::paint(painter, hitAvatarAt(box), avatar, ImageStore::instance());
        const QRect inner = box.adjusted(kSidePadding, kRowPadding, -kSidePadding, -kRowPadding);
        // The text column starts beside the avatar: 12 + 2 * 16 + 10 = 54 px into the row. In a
        // 340 px row that leaves a width of 327 - 54 = 273.
        const int left = inner.left() + 2 * kAvatarRadius + kHitAvatarGap;
        const int width = inner.right() - left;
        const QFont font = hitNameFont();
        const QFontMetrics nameMetrics(font);
        const QFont timeFont = appFont(11);
        // The 6 px are the gap between name and time. They are taken off before the name is
        // elided, so a long name shortens and the time stays visible; without a time the name may
        // use the full width.
        const int timeWidth = time.isEmpty() ? 0 : QFontMetrics(timeFont).horizontalAdvance(time) + 6;
        const QString shownName = nameMetrics.elidedText(name, Qt::ElideRight, width - timeWidth);
        const QRect nameBox(left, inner.top(), nameMetrics.horizontalAdvance(shownName),
                            nameMetrics.height());
        painter.setFont(font);
        painter.setPen(AppColors::onSurface());
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, shownName);
        if (!time.isEmpty()) {
            painter.setFont(timeFont);
            painter.setPen(AppColors::textTertiary());
            painter.drawText(QRect(nameBox.right() + 7, nameBox.top(), timeWidth, nameBox.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, time);
        }
        QColor markFill = AppColors::primary();
        markFill.setAlphaF(0.25);
        // QRect::bottom() is the last pixel inside, hence + 3 for a 2 px gap. In a 66 px row with
        // a 16 px name the height is 57 - 23 - 2 = 32, just the two lines hitRowHeight() reserved.
        paintMarkedText(painter,
                        QRectF(left, nameBox.bottom() + 3, width, inner.bottom() - nameBox.bottom() - 2),
                        {content, marks, appFont(13), AppColors::onSurface70(), AppColors::onSurface(),
                         markFill, kContentLines});
    };
    // The pointer on the author's hat or weapon names it, as on the member rows.
    row.tooltipAt = [avatar](const QRect& box, QPoint point) {
        // Uses the same corner as the painting, so the sensitive area lies on the drawn avatar.
        return UserAvatar::cosmeticTooltipAt(hitAvatarAt(box), avatar, point);
    };
    return row;
}

} // namespace belmiq
