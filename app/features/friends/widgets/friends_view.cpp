/*
 * Shows friends, requests and the form for adding someone, switched by a segmented bar. The friend
 * store holds the data: its change signal leads to a refresh, which sets the badge and builds the
 * lists anew. Clicks and swipes come back with a row key, which is looked up in the store again
 * and handed to a coroutine that asks, calls the store and reports. The form runs its own chain:
 * find the user, send the request, and offer to unblock if that is the reason for a refusal.
 */
#include "features/friends/widgets/friends_view.h"

#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/dm_service.h"
#include "core/services/friend_store.h"
#include "core/services/profile_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/breakpoints.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/auth/widgets/upgrade_account_dialog.h"
#include "features/friends/widgets/friend_rows.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/segmented_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QColor green() {
    return AppColors::statusText(QColor(0xFF4CAF50));
}
QColor red() {
    return AppColors::statusText(QColor(0xFFF44336));
}

// Looks a text up by a plain literal, so the calls below stay short.
QString friendsText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

// The person the server resolves a typed name to: the same username (or username and tag),
// letter case aside. A search answers every name that begins with the text, so its first
// hit may be someone else.
const User* resolvedUser(const QList<User>& found, const QString& name) {
    // For the text "sam", a first hit "samuel" is passed over and a later "Sam" is taken; "sam#12"
    // matches a user "Sam" with the tag "12". The result points into the given list and is valid
    // as long as that list lives.
    for (const User& user : found) {
        if (user.username.compare(name, Qt::CaseInsensitive) == 0)
            return &user;
        if (user.tag && (user.username + u'#' + *user.tag).compare(name, Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

// The friend of a row, whichever side of it the signed-in user is on.
QString otherOf(const Friend& row) {
    // Asks for the signed-in user at each call; with nobody signed in, the empty string is
    // compared.
    return row.otherPartyId(TokenManager::instance().currentUserId().value_or(QString()));
}

// Returns a page without a parent; the stacked widget it is added to becomes its owner.
QWidget* emptyState(PeopleIcon icon, const QString& message, const QString& subtitle = {}) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("friends_empty"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* circle = new QLabel;
    // The painter is kept for later repaints, so it takes the icon by value. The circle of 72 less
    // 16 per side leaves 40 for the glyph.
    followPaintedPixmap(circle, QSize(72, 72), [icon](QPainter& painter, const QRectF& box) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::onSurfaceAlpha(0.05));
        painter.drawEllipse(box);
        paintPeopleIcon(painter, icon, box.adjusted(16, 16, -16, -16), AppColors::textTertiary());
    });
    circle->setAlignment(Qt::AlignCenter);
    layout->addWidget(circle);
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("friends_empty_message"));
    QFont font = appFont(14);
    font.setWeight(QFont::Medium);
    text->setFont(font);
    text->setAlignment(Qt::AlignCenter);
    layout->addSpacing(12);
    layout->addWidget(text);
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle);
        sub->setFont(appFont(12));
        sub->setAlignment(Qt::AlignCenter);
        followTextColour(sub, &AppColors::textSecondary);
        layout->addWidget(sub);
    }
    layout->addStretch();
    return page;
}

// One list page: the rows, or the empty state when there are none.
class FriendsPage : public QStackedWidget {
public:
    FriendsPage(RowListView* list, QWidget* empty)
        : _list(list)
        , _empty(empty) {
        addWidget(list);
        addWidget(empty);
    }
    void setEmpty(QWidget* empty) {
        removeWidget(_empty);
        _empty->deleteLater();
        _empty = empty;
        addWidget(_empty);
    }
    void showList(bool rows) { setCurrentWidget(rows ? static_cast<QWidget*>(_list) : _empty); }

private:
    RowListView* _list;
    QWidget* _empty;
};

} // namespace

// The segmented bar: a green dot before "Online", the count of incoming requests after
// "Pending" and a person-add glyph for the form.
class FriendsTabBar : public SegmentedTabs {
public:
    // The segments stand in the order of FriendsTab, whose values are used as their indexes. The
    // fourth label is empty, because a glyph is painted in its place.
    explicit FriendsTabBar(int selected)
        : SegmentedTabs({friendsText("online"), friendsText("all"), friendsText("pending"), QString()},
                        selected, 38) {
        setObjectName(QStringLiteral("friends_tabs"));
    }
    void setPendingCount(int count) {
        if (count == _pending)
            return;
        _pending = count;
        update();
    }
    int pendingCount() const { return _pending; }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base paints the segments first; the dot, the badge and the glyph go on top of them.
        SegmentedTabs::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = appFont(13);
        const QFontMetrics metrics(font);
        const QRect online = segmentRect(0);
        // The dot's place follows from the width of the translated label: for a text 40 wide it
        // spans from 34 to 26 left of the segment's centre, which leaves 6 before the text at 20.
        const int onlineText = metrics.horizontalAdvance(labels()[0]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(green());
        painter.drawEllipse(
            QRectF(online.center().x() - onlineText / 2.0 - 14, online.center().y() - 4, 8, 8));
        if (_pending > 0) {
            const QRect pending = segmentRect(2);
            const QString count = QString::number(_pending);
            QFont small = appFont(9);
            small.setBold(true);
            // At least as wide as it is high, so a single digit sits in a circle; longer numbers
            // stretch it into a pill.
            const int width = std::max(16, QFontMetrics(small).horizontalAdvance(count) + 8);
            const QRectF pill(pending.center().x() + metrics.horizontalAdvance(labels()[2]) / 2.0 + 6,
                              pending.center().y() - 8, width, 16);
            painter.setBrush(QColor(0xFFF44336));
            painter.drawRoundedRect(pill, 8, 8);
            painter.setFont(small);
            painter.setPen(Qt::white);
            painter.drawText(pill, Qt::AlignCenter, count);
        }
        const QRect add = segmentRect(3);
        // The chosen segment has the primary colour behind it, so the glyph takes the colour meant
        // for that fill.
        const QColor tint =
            selected() == 3 ? AppColors::onFill(AppColors::primary()) : AppColors::textSecondary();
        paintPeopleIcon(painter, PeopleIcon::personAdd,
                        QRectF(add.center().x() - 8.5, add.center().y() - 8.5, 17, 17), tint);
    }

private:
    int _pending = 0;
};

FriendsView::FriendsView(FriendsTab initialTab, FriendStore* store, QWidget* parent)
    : QWidget(parent)
    , _store(store ? *store : FriendStore::instance())
    , _tab(initialTab) {
    setObjectName(QStringLiteral("friends_view"));
    // Becomes this widget's layout; refresh relies on that type when it switches between the ring
    // and the content.
    auto* stack = new QStackedLayout(this);
    _loader = new BusyRing(32);
    _loader->setObjectName(QStringLiteral("friends_loader"));
    stack->addWidget(_loader);

    _content = new QWidget;
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(0);
    _tabs = new FriendsTabBar(int(initialTab));
    column->addWidget(_tabs);
    auto* border = new QWidget;
    border->setFixedHeight(1);
    border->setAttribute(Qt::WA_StyledBackground);
    followPalette(border, [border] {
        border->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::dividerLight().name(QColor::HexArgb)));
    });
    column->addSpacing(10);
    column->addWidget(border);
    column->addSpacing(8);
    _pages = new QStackedWidget;
    // The three lists share their handlers. Nothing tells a handler which list called: the prefix
    // of the row key says what was touched.
    const auto makeList = [this](const char* name) {
        auto* list = new RowListView;
        list->setObjectName(QString::fromLatin1(name));
        list->setBottomPadding(8);
        connect(list, &RowListView::hotspotClicked, this, &FriendsView::onHotspot);
        connect(list, &RowListView::rowClicked, this, &FriendsView::onRowClicked);
        connect(list, &RowListView::swiped, this, [this](const QString& key, RowListView::SwipeSide side) {
            onSwiped(key, side == RowListView::SwipeSide::toEnd);
        });
        connect(list, &RowListView::widthChanged, this, [this] { rebuildLists(); });
        // The rows paint the people's pictures as the image store has them: one that arrives
        // replaces the initial.
        connect(&ImageStore::instance(), &ImageStore::imageReady, list->viewport(),
                [viewport = list->viewport()] { viewport->update(); });
        return list;
    };
    _online = makeList("friends_online_list");
    _all = makeList("friends_all_list");
    _pending = makeList("friends_pending_list");
    // The pages are added in the order of FriendsTab, as the tab's value is also the page's index.
    // Moving one means changing the enum, the segments and the indexes in rebuildLists too.
    _pages->addWidget(
        new FriendsPage(_online, emptyState(PeopleIcon::personOff, friendsText("no_friends_online"))));
    _pages->addWidget(new FriendsPage(
        _all, emptyState(PeopleIcon::people, friendsText("no_friends"), friendsText("add_friends_hint"))));
    _pages->addWidget(new FriendsPage(_pending, emptyState(PeopleIcon::inbox, friendsText("no_invites"))));
    // Decided once, when the view is built. A guest gets no form, so the functions that use the
    // form's widgets check for null first.
    _pages->addWidget(TokenManager::instance().isGuest() ? buildGuestLocked() : buildAddFriendPage());
    column->addWidget(_pages, 1);
    stack->addWidget(_content);

    connect(_tabs, &SegmentedTabs::chosen, this, [this](int index) { selectTab(FriendsTab(index)); });
    connect(&_store, &FriendStore::changed, this, &FriendsView::refresh);
    AppResumeRefresh::listen(
        this, [this] { spawn(_store.refresh(true), this, QStringLiteral("refreshing friends")); });
    selectTab(initialTab);
    // The rows copy theme colours into their pictures: a new palette builds them again.
    followPalette(this, [this] { refresh(); });
    // The rows come through the store's change signal, which was connected above before this load
    // starts.
    spawn(_store.refresh(), this, QStringLiteral("loading friends"));
}

// In the isRivovur mode the view doesn't wait for the store and shows its content at once.
bool FriendsView::isLoading() const {
    return !AppModeController::isRivovur() && !_store.isLoaded();
}

int FriendsView::pendingBadge() const {
    return _tabs->pendingCount();
}

// The form has no list, so the add tab gives null and callers must be ready for it.
RowListView* FriendsView::list(FriendsTab tab) const {
    switch (tab) {
    case FriendsTab::online:
        return _online;
    case FriendsTab::all:
        return _all;
    case FriendsTab::pending:
        return _pending;
    case FriendsTab::add:
        break;
    }
    return nullptr;
}

void FriendsView::selectTab(FriendsTab tab) {
    _tab = tab;
    _tabs->setSelected(int(tab));
    _pages->setCurrentIndex(int(tab));
}

void FriendsView::refresh() {
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(isLoading() ? static_cast<QWidget*>(_loader)
                                                                         : _content);
    // Counts the requests the user received; the ones sent are listed on the same tab but don't
    // add to the badge.
    _tabs->setPendingCount(int(_store.incoming().size()));
    rebuildLists();
}

// Each list lays its rows out for its own width: the action spots sit where the rows paint
// their buttons. A page not yet shown has no width of its own; it rebuilds when it gets one.
void FriendsView::rebuildLists() {
    // The widths are read separately, because a page that hasn't been shown may still have another
    // width than the visible one.
    const int friendsWidth = _all->viewport()->width();
    const int onlineWidth = _online->viewport()->width();
    const int pendingWidth = _pending->viewport()->width();
    // Builds a friend's row for the given width. The key holds the other person's id rather than
    // the friendship's, and rowByKey compares it in the same way.
    const auto friendRow = [&](const Friend& row, int width) {
        PersonRowSpec spec;
        spec.key = QStringLiteral("friend_") + otherOf(row);
        spec.name = friend_rows::nameOf(row);
        spec.userId = otherOf(row);
        if (row.friendProfile) {
            spec.avatarUrl = row.friendProfile->avatarUrl;
            spec.status = getActualUserStatus(row.friendProfile->toJson());
            spec.subtitle = row.friendProfile->statusMessage.value_or(QString());
        } else {
            // Agrees with isConnected, which puts a friend without a profile into the offline
            // section.
            spec.status = QStringLiteral("offline");
        }
        spec.actions = {iconAction(QStringLiteral("message"), PeopleIcon::chat, AppColors::primary(),
                                   friendsText("send_message")),
                        iconAction(QStringLiteral("remove"), PeopleIcon::personRemove,
                                   AppColors::textSecondary(), friendsText("remove_friend"))};
        ListRow built = friend_rows::person(spec, width);
        built.swipeToStart = friend_rows::swipe(PeopleIcon::personRemove, red());
        return built;
    };
    QList<ListRow> online, all, connected, offline;
    for (const Friend& row : _store.friends()) {
        // A connected friend is built twice, once for the width of each list it appears in. With
        // five friends, two of them connected, Online gets a label and two rows, and All gets
        // eight: label, two rows, gap, label, three rows.
        if (!friend_rows::isConnected(row)) {
            offline.append(friendRow(row, friendsWidth));
            continue;
        }
        connected.append(friendRow(row, friendsWidth));
        online.append(friendRow(row, onlineWidth));
    }
    if (!connected.isEmpty()) {
        // The label is added after the rows and just when there are some: a label alone would make
        // the list count as filled and hide the empty page.
        online.prepend(
            friend_rows::sectionLabel(QStringLiteral("hdr_online"), friendsText("online"), connected.size()));
        all.append(friend_rows::sectionLabel(QStringLiteral("hdr_all_online"), friendsText("online"),
                                             connected.size()));
        all.append(connected);
    }
    if (!offline.isEmpty()) {
        // A gap separates two sections, so it is left out when the offline one comes first.
        if (!all.isEmpty())
            all.append(friend_rows::gap(12));
        all.append(friend_rows::sectionLabel(QStringLiteral("hdr_offline"), friendsText("status_offline"),
                                             offline.size()));
        all.append(offline);
    }
    QList<ListRow> pending;
    const QList<Friend>& incoming = _store.incoming();
    const QList<Friend>& outgoing = _store.outgoing();
    if (!incoming.isEmpty())
        pending.append(friend_rows::sectionLabel(QStringLiteral("hdr_received"),
                                                 friendsText("received_requests"), incoming.size()));
    for (const Friend& row : incoming) {
        PersonRowSpec spec;
        // Requests are keyed by the row's own id, which accepting, declining and withdrawing take,
        // unlike the friend rows.
        spec.key = QStringLiteral("in_") + row.id;
        spec.name = friend_rows::nameOf(row);
        spec.avatarUrl = row.friendProfile ? row.friendProfile->avatarUrl : std::nullopt;
        spec.subtitle = friendsText("wants_to_be_friend");
        spec.clickable = false;
        spec.actions = {
            iconAction(QStringLiteral("accept"), PeopleIcon::check, green(), friendsText("accept")),
            iconAction(QStringLiteral("reject"), PeopleIcon::close, red(), friendsText("reject"))};
        ListRow built = friend_rows::person(spec, pendingWidth);
        // Sides and colours must match onSwiped, where a swipe to the end accepts and one to the
        // start rejects.
        built.swipeToEnd = friend_rows::swipe(PeopleIcon::check, green());
        built.swipeToStart = friend_rows::swipe(PeopleIcon::close, red());
        pending.append(built);
    }
    if (!outgoing.isEmpty()) {
        if (!incoming.isEmpty())
            pending.append(friend_rows::gap(12));
        pending.append(friend_rows::sectionLabel(QStringLiteral("hdr_sent"), friendsText("sent_requests"),
                                                 outgoing.size()));
    }
    for (const Friend& row : outgoing) {
        PersonRowSpec spec;
        spec.key = QStringLiteral("out_") + row.id;
        spec.name = friend_rows::nameOf(row);
        spec.avatarUrl = row.friendProfile ? row.friendProfile->avatarUrl : std::nullopt;
        spec.subtitle = friendsText("request_awaiting_reply");
        spec.clickable = false;
        // A sent request can be withdrawn with its button alone: it has no swipe here and no
        // branch in onSwiped.
        spec.actions = {iconAction(QStringLiteral("withdraw"), PeopleIcon::undo, AppColors::textSecondary(),
                                   friendsText("cancel_request"))};
        pending.append(friend_rows::person(spec, pendingWidth));
    }
    const auto show = [this](RowListView* list, QList<ListRow> rows, int page) {
        // Read before the rows are moved into the list; afterwards their content can't be relied
        // on.
        const bool any = !rows.isEmpty();
        list->setRows(std::move(rows));
        static_cast<FriendsPage*>(_pages->widget(page))->showList(any);
    };
    // The numbers are the page indexes from the constructor.
    show(_online, std::move(online), 0);
    show(_all, std::move(all), 1);
    show(_pending, std::move(pending), 2);
}

// Finds the store's row behind a key; labels, gaps and rows that have gone meanwhile give null.
// The pointer leads into the store's own list and may dangle once that list changes, so it must
// not be kept across a wait.
const Friend* FriendsView::rowByKey(const QString& key) const {
    const auto find = [](const QList<Friend>& rows, auto matches) -> const Friend* {
        for (const Friend& row : rows)
            if (matches(row))
                return &row;
        return nullptr;
    };
    // The numbers cut off the prefixes: 7 letters for "friend_", 3 for "in_", 4 for "out_".
    if (key.startsWith(u"friend_"))
        return find(_store.friends(), [&](const Friend& row) { return key.mid(7) == otherOf(row); });
    if (key.startsWith(u"in_"))
        return find(_store.incoming(), [&](const Friend& row) { return key.mid(3) == row.id; });
    if (key.startsWith(u"out_"))
        return find(_store.outgoing(), [&](const Friend& row) { return key.mid(4) == row.id; });
    return nullptr;
}

void FriendsView::onHotspot(const QString& key, const QString& hotspot) {
    const Friend* found = rowByKey(key);
    // The store may have changed since the row was painted; a click on a vanished row is dropped.
    if (!found)
        return;
    // A copy, so nothing below depends on the store's list staying as it is.
    const Friend row = *found;
    if (hotspot == u"message")
        spawn(openConversation(row), this, QStringLiteral("opening a conversation"));
    else if (hotspot == u"remove")
        spawn(confirmRemoveFriend(row), this, QStringLiteral("removing a friend"));
    else if (hotspot == u"accept" || hotspot == u"reject")
        spawn(answerRequest(row, hotspot == u"accept"), this, QStringLiteral("answering a friend request"));
    else if (hotspot == u"withdraw")
        spawn(cancelRequest(row), this, QStringLiteral("withdrawing a friend request"));
}

void FriendsView::onRowClicked(const QString& key) {
    // Request rows are not clickable; the prefix test makes sure that just a friend opens a
    // conversation.
    if (const Friend* row = rowByKey(key); row && key.startsWith(u"friend_"))
        spawn(openConversation(*row), this, QStringLiteral("opening a conversation"));
}

void FriendsView::onSwiped(const QString& key, bool towardsEnd) {
    const Friend* found = rowByKey(key);
    if (!found)
        return;
    // A friend swiped to the end does nothing, in line with the row, which has just a swipe to the
    // start. For a received request the direction itself is the answer.
    if (key.startsWith(u"friend_") && !towardsEnd)
        spawn(confirmRemoveFriend(*found), this, QStringLiteral("removing a friend"));
    else if (key.startsWith(u"in_"))
        spawn(answerRequest(*found, towardsEnd), this, QStringLiteral("answering a friend request"));
}

// Takes the row by value, as the other coroutines here do: the store can replace its lists during
// the wait, and a reference into them would dangle.
QCoro::Task<> FriendsView::openConversation(Friend row) {
    StillShown shown(this);
    QCoro::Task<std::optional<Conversation>> opening =
        DMService::instance().getOrCreateConversation(otherOf(row));
    const std::optional<Conversation> conversation = co_await std::move(opening);
    // Without a conversation it ends quietly and no signal is sent.
    if (!shown || !conversation)
        co_return;
    // Passes the partner's profile along with the id; a friend without a profile gives an empty
    // Json.
    emit conversationOpened(Json{{"id", conversation->id},
                                 {"partner", row.friendProfile ? row.friendProfile->toJson() : Json()}});
}

// Waits twice, for the answer and for the store, and tests after both whether the view is still
// there before going on.
QCoro::Task<> FriendsView::confirmRemoveFriend(Friend row) {
    StillShown shown(this);
    const QString name = friend_rows::nameOf(row);
    // The question is put together from the translated text, a space, the name and a question
    // mark.
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("remove_friend"), friendsText("remove_friend"),
                                  friendsText("remove_friend_confirm") + u' ' + name + u'?',
                                  friendsText("cancel"), friendsText("remove_friend"), true});
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return;
    // The store removes by the other person's id, not by the id of the row.
    QCoro::Task<bool> removing = _store.remove(otherOf(row));
    const bool removed = co_await std::move(removing);
    // Success alone is reported here, the reverse of cancelRequest, which speaks up when the call
    // fails.
    if (shown && removed)
        showSnack(friendsText("friend_removed"));
}

QCoro::Task<> FriendsView::cancelRequest(Friend row) {
    StillShown shown(this);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("cancel_request"), friendsText("cancel_request"),
                                  l10n::trArgs(QStringLiteral("cancel_request_confirm"),
                                               {{QStringLiteral("name"), friend_rows::nameOf(row)}}),
                                  friendsText("cancel"), friendsText("withdraw_request"), true});
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return;
    // Takes the id of the request itself, since a request is withdrawn and not a person.
    QCoro::Task<bool> cancelling = _store.cancel(row.id);
    const bool cancelled = co_await std::move(cancelling);
    if (shown && !cancelled)
        showSnack(friendsText("action_failed"), true);
}

// Neither answer reports a failure: the store's own refresh puts the lists right.
QCoro::Task<> FriendsView::answerRequest(Friend row, bool accept) {
    // Nothing of the view is used after the wait, so there is no test whether it still exists.
    QCoro::Task<bool> answering = accept ? _store.accept(row.id) : _store.decline(row.id);
    co_await std::move(answering);
}

QWidget* FriendsView::buildGuestLocked() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("friends_guest_locked"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    auto* icon = new QLabel;
    followPaintedPixmap(icon, QSize(40, 40), [](QPainter& painter, const QRectF& box) {
        paintPeopleIcon(painter, PeopleIcon::lock, box, AppColors::textSecondary());
    });
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* text = new QLabel(friendsText("guest_feature_locked"));
    text->setFont(appFont(15));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addSpacing(12);
    layout->addWidget(text);
    auto* upgrade = new QPushButton(friendsText("upgrade_account_cta"));
    upgrade->setObjectName(QStringLiteral("friends_upgrade"));
    upgrade->setCursor(Qt::PointingHandCursor);
    connect(upgrade, &QPushButton::clicked, this, [this] {
        // The view goes in as a parameter, not as a capture: the temporary lambda is gone while
        // the dialog is open, and its captures with it.
        spawn(
            [](QPointer<FriendsView> view) -> QCoro::Task<> {
                if (view)
                    co_await showUpgradeAccountDialog(view);
            }(this),
            this, QStringLiteral("opening the account upgrade"));
    });
    layout->addSpacing(16);
    layout->addWidget(upgrade, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

QWidget* FriendsView::buildAddFriendPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("friends_add_page"));
    auto* outer = new QHBoxLayout(page);
    outer->addStretch();
    auto* column = new QWidget;
    // Keeps the form readable in a wide window; in a narrow one the column shrinks with the page.
    column->setMaximumWidth(500);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(0);
    auto* badge = new QLabel;
    followPaintedPixmap(badge, QSize(52, 52), [](QPainter& painter, const QRectF& box) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::primary());
        painter.drawEllipse(box);
        paintPeopleIcon(painter, PeopleIcon::personAdd, box.adjusted(14, 14, -14, -14),
                        AppColors::onFill(AppColors::primary()));
    });
    badge->setAlignment(Qt::AlignCenter);
    layout->addWidget(badge);
    layout->addSpacing(16);
    auto* header = new QLabel(friendsText("add_friend_header"));
    QFont headerFont = appFont(18);
    headerFont.setBold(true);
    header->setFont(headerFont);
    header->setAlignment(Qt::AlignCenter);
    layout->addWidget(header);
    layout->addSpacing(8);
    auto* description = new QLabel(friendsText("add_friend_desc"));
    description->setFont(appFont(14));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    followTextColour(description, &AppColors::textSecondary);
    layout->addWidget(description);
    layout->addSpacing(20);
    _username = new QLineEdit;
    _username->setObjectName(QStringLiteral("friends_username"));
    _username->setPlaceholderText(friendsText("enter_username_placeholder"));
    _username->setMinimumHeight(44);
    // Added without a picture; the palette callback below paints the icon, and does so again in
    // the colours of a new theme.
    QAction* search = _username->addAction(QIcon(), QLineEdit::LeadingPosition);
    followPalette(_username, [field = _username, search] {
        search->setIcon(paintedIcon(18, [](QPainter& painter, const QRectF& box) {
            paintPeopleIcon(painter, PeopleIcon::search, box, AppColors::textSecondary());
        }));
        field->setStyleSheet(
            QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px;"
                           " padding: 0 12px; font-size: 14px; } QLineEdit:focus { border-color: %3; }")
                .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::divider().name(QColor::HexArgb),
                     AppColors::primary().name(QColor::HexArgb)));
    });
    // Enter and the button both lead to submit, whose guard stops a second request while one is
    // running.
    connect(_username, &QLineEdit::returnPressed, this, &FriendsView::submit);
    layout->addWidget(_username);
    layout->addSpacing(12);
    _sendButton = new QPushButton(friendsText("send_invite"));
    _sendButton->setObjectName(QStringLiteral("friends_send_invite"));
    _sendButton->setMinimumHeight(44);
    _sendButton->setCursor(Qt::PointingHandCursor);
    followPalette(_sendButton, [button = _sendButton] {
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                           " font-size: 14px; font-weight: 600; } QPushButton:hover { background: %3; }"
                           " QPushButton:disabled { background: %4; }")
                .arg(AppColors::primary().name(QColor::HexArgb),
                     AppColors::onFill(AppColors::primary()).name(QColor::HexArgb),
                     AppColors::primaryDark().name(QColor::HexArgb),
                     AppColors::onSurface24().name(QColor::HexArgb)));
    });
    // A layout inside the button holds the ring in its middle; setSending blanks the button's text
    // while the ring shows, so the two don't overlap.
    auto* spinnerLayout = new QHBoxLayout(_sendButton);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    _sendSpinner = new BusyRing(18);
    _sendSpinner->setArcColor(Qt::white);
    _sendSpinner->hide();
    spinnerLayout->addWidget(_sendSpinner, 0, Qt::AlignCenter);
    connect(_sendButton, &QPushButton::clicked, this, &FriendsView::submit);
    layout->addWidget(_sendButton);
    layout->addStretch();
    outer->addWidget(column, 1);
    outer->addStretch();
    return page;
}

void FriendsView::submit() {
    if (_sending || !_username)
        return;
    spawn(sendFriendRequestByUsername(_username->text()), this, QStringLiteral("sending a friend request"));
}

// The flag is set before the null check, so the guard against a second request works even when the
// form wasn't built.
void FriendsView::setSending(bool sending) {
    _sending = sending;
    if (!_sendButton)
        return;
    _sendButton->setEnabled(!sending);
    _sendButton->setText(sending ? QString() : friendsText("send_invite"));
    _sendSpinner->setVisible(sending);
}

QCoro::Task<> FriendsView::sendFriendRequestByUsername(QString text) {
    // Spaces around the name are dropped before the search, and a name of nothing but spaces sends
    // nothing.
    const QString name = text.trimmed();
    if (name.isEmpty() || _sending)
        co_return;
    StillShown shown(this);
    // Stays set through the whole chain, including the question about unblocking, and is cleared
    // at the end if the view is still there.
    setSending(true);
    try {
        const std::optional<QString> me = TokenManager::instance().currentUserId();
        // With nobody signed in there is no search and no message; the form just becomes usable
        // again.
        if (me) {
            QCoro::Task<QList<User>> searching = ProfileService::instance().searchByUsername(name);
            const QList<User> found = co_await std::move(searching);
            // Leaves without resetting the form, because its widgets are gone together with the
            // view.
            if (!shown)
                co_return;
            // Points into the list of hits, which lives in this coroutine until the request is
            // finished; the id is handed on as a copy.
            const User* target = resolvedUser(found, name);
            if (!target)
                showSnack(friendsText("user_not_found"), true);
            else if (target->id == *me)
                showSnack(friendsText("cannot_add_self"), true);
            else
                co_await finishRequest(name, target->id);
        }
    } catch (const std::exception& error) {
        // Catches errors of the search and also those of finishRequest, which is awaited inside
        // the try block. A refusal by the server comes back as a value and doesn't pass through
        // here.
        if (shown)
            showSnack(friendsText("error_prefix") + QStringLiteral(": ") + QString::fromUtf8(error.what()),
                      true);
    }
    if (shown)
        setSending(false);
}

// Sends the request and reports it; a refusal because the user blocked them offers to undo that.
QCoro::Task<> FriendsView::finishRequest(QString name, QString userId) {
    StillShown shown(this);
    // An empty result means the request went out; a filled one holds the reason for the refusal.
    QCoro::Task<std::optional<ApiException>> sending = _store.sendRequest(name, userId);
    const std::optional<ApiException> refusal = co_await std::move(sending);
    if (!shown)
        co_return;
    if (refusal && refusal->code == u"BLOCKED_BY_YOU")
        co_await handleBlockedByYou(userId, name);
    else
        reportRequest(refusal);
}

// Ends both ways of sending, the direct one and the one after unblocking. After a refusal the
// typed name stays in the field to be corrected; it is cleared on success.
void FriendsView::reportRequest(const std::optional<ApiException>& refusal) {
    if (refusal) {
        showSnack(refusal->error, true);
        return;
    }
    showSnack(friendsText("invite_sent"));
    if (_username)
        _username->clear();
    // Loads the store again, so the new request shows up among the sent ones.
    spawn(_store.refresh(true), this, QStringLiteral("refreshing friends"));
}

QCoro::Task<> FriendsView::handleBlockedByYou(QString userId, QString name) {
    StillShown shown(this);
    QString text = friendsText("unblock_and_add_confirm");
    // The translated text holds the placeholder {name}; with "Ann" that part reads "Ann" in the
    // question.
    text.replace(QStringLiteral("{name}"), name);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("unblock_and_add"), friendsText("unblock_and_add_title"),
                                  text, friendsText("cancel"), friendsText("unblock_and_add_cta")});
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return;
    // The block has to go first, as it was the reason for the refusal. If that fails, no second
    // request is sent.
    QCoro::Task<bool> unblocking = _store.unblock(userId);
    const bool unblocked = co_await std::move(unblocking);
    if (!shown)
        co_return;
    if (!unblocked) {
        showSnack(friendsText("unblock_failed"), true);
        co_return;
    }
    QCoro::Task<std::optional<ApiException>> sending = _store.sendRequest(name, userId);
    const std::optional<ApiException> refusal = co_await std::move(sending);
    // A second refusal goes straight to the report, even with the same code, so the question can't
    // come up again and again.
    if (shown)
        reportRequest(refusal);
}

void FriendsView::showSnack(const QString& message, bool) {
    showTransientNotice(message);
}

} // namespace belmiq
