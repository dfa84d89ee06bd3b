/*
 * Shows the list of direct conversations and keeps it current. load() fetches the conversations,
 * maps them to JSON rows in _rows and calls render(), which turns them into list rows whose paint
 * functions draw on demand. Fresher facts live beside the rows: _partners holds fetched profiles,
 * _unread the local counts and _conversations the full objects handed out on opening. Socket
 * events, friend changes, app resume and encryption becoming ready all lead to another silent
 * load, so the rows are replaced often. Whatever waits on a service must therefore check that the
 * sidebar still exists and must not keep references into _rows across the wait.
 */
#include "features/direct_messages/widgets/dms_sidebar.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/constants/app_colors.h"
#include "core/crypto/e2ee_service.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/models/user_status.h"
#include "core/services/dm_service.h"
#include "core/services/friend_store.h"
#include "core/services/profile_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/platform/sighted_poll.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/direct_messages/widgets/dm_list_rows.h"
#include "shared/avatar/user_avatar.h"
#include "shared/banners/banner_catalog.h"
#include "shared/banners/banner_view.h"
#include "shared/clans/clan_cache.h"
#include "shared/clans/clan_tag_chip.h"
#include "shared/hats/hat_tints.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/row_list_view.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

// These two keys share one key space with the conversation ids, so handlers that take a row key
// have to sort them out before treating it as a conversation.
const QString kFriendsKey = QStringLiteral("friends");
const QString kHeadingKey = QStringLiteral("heading");
constexpr int kRowHeight = 56;
constexpr double kRowAvatarRadius = 16;
constexpr double kClanChipSize = 9;
constexpr qreal kClanChipGap = 6;

// The type is checked first because value() throws on anything but an object. A missing key counts
// as false.
bool isTrue(const Json& row, const char* key) {
    return row.is_object() && row.value(key, Json(false)) == Json(true);
}

// Leaves its own pen, brush and font on the painter. paintFriends() therefore sets font and pen
// again afterwards, and paintRow() draws the pill last, just before restoring.
void paintPill(QPainter& painter, const QRectF& box, const QString& text) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::danger());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(Qt::white);
    QFont font = appFont(11);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
}

// endCentre is the middle of the pill's right edge, so longer texts grow to the left. A text 6
// wide would need 16 and gets the minimum of 18; one 20 wide gets 30.
QRectF pillBox(const QFontMetrics& metrics, const QString& text, const QPointF& endCentre) {
    const qreal width = std::max<qreal>(18, metrics.horizontalAdvance(text) + 10);
    return {endCentre.x() - width, endCentre.y() - 9, width, 18};
}

QRectF rowInnerBox(const QRect& box) {
    return QRectF(box).adjusted(8, 2, -8, -2);
}

// Right of the avatar: the name line over the preview line.
QRectF rowTextBox(const QRect& box) {
    // The left inset is 8 of padding, 32 of avatar and a gap of 10, so 50. A row 300 wide at x 0
    // has its inner box from 8 to 292 and its text from 58 to 282; with a height of 56 the text is
    // 36 high, 18 for each line.
    return rowInnerBox(box).adjusted(8 + 2 * kRowAvatarRadius + 10, 8, -10, -8);
}

// nameLineOf() measures with this font and paintRow() draws with it. If the two differed, the name
// would be cut at the wrong place and the clan chip would not sit right behind it.
QFont rowNameFont(bool unread) {
    QFont font = appFont(14);
    font.setWeight(unread ? QFont::Bold : QFont::Medium);
    return font;
}

// The banner the row's partner wears; the notes-to-self row has none.
const BannerItem* partnerBanner(const Json& row) {
    const QString partnerId = dmRowText(row, "partner_id");
    return partnerId.isEmpty() ? nullptr : bannerById(bannerOf(partnerId));
}

} // namespace

// Where a row's top line puts the name, the partner's clan tag chip right after it and the time
// at the far end; the name gives way to both.
struct DmNameLine {
    QString name; // elided to fit the box
    // The whole room the name may use, not the width of its text; a short name leaves part of it
    // empty and the chip moves in there.
    QRectF nameBox;
    std::optional<ClanTag> clan;
    // Stays an empty rectangle when the partner has no clan.
    QRectF chipBox;
    QString time;
    // Has no width when there is no time to show.
    QRectF timeBox;
};

// The loader and the empty text are children of the list and not part of the layout, so they lie
// over the rows and resizeEvent() has to place them. Since both are built from _list, it must stay
// declared before them in the class.
DMsSidebar::DMsSidebar(DMsSidebarInputs inputs, DMsSidebarServices services, QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)), _services(services), _list(new RowListView),
      _loader(new BusyRing(24, 2, _list)), _empty(new QLabel(_list)), _bannerClock(new BannerClock(0.9, this)) {
    setObjectName(QStringLiteral("dm_list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _list->setObjectName(QStringLiteral("dm_list_rows"));
    column->addWidget(_list, 1);
    _empty->setObjectName(QStringLiteral("no_messages"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));

    // Clicks on the heading are ignored, and everything that is neither friends nor heading is
    // taken as a conversation id.
    connect(_list, &RowListView::rowClicked, this, [this](const QString& key) {
        if (key == kFriendsKey)
            emit friendsTapped();
        else if (key != kHeadingKey)
            openRow(key);
    });
    connect(_list, &RowListView::swiped, this, [this](const QString& key, RowListView::SwipeSide side) {
        if (side == RowListView::SwipeSide::toStart)
            spawn(toggleMute(key), this, QStringLiteral("muting a conversation"));
    });
    connect(_list, &RowListView::contextMenuRequested, this, [this](const QString& key, const QPoint&) {
        if (key != kFriendsKey && key != kHeadingKey)
            spawn(showMenu(key), this, QStringLiteral("showing a conversation's menu"));
    });
    connect(_list, &RowListView::hoveredRowChanged, this, &DMsSidebar::followHover);
    // A tick of the banner clock repaints only the row under the pointer, since the other rows
    // show their banner as a still.
    connect(_bannerClock, &BannerClock::ticked, this, [this] { _list->updateRow(_hoveredRow); });
    // Banners and images are looked up while painting, so when one changes a repaint is enough and
    // the rows need not be rebuilt. The same goes for the image store below.
    connect(&bannerChanges(), &BannerChanges::changed, _list->viewport(), [this] { _list->viewport()->update(); });
    connect(&ImageStore::instance(), &ImageStore::imageReady, _list->viewport(), [this] { _list->viewport()->update(); });
    connect(&dms(), &DMService::mutedChanged, this, &DMsSidebar::render);
    // Taken before subscribe(), so that the first change of the friend store is compared with the
    // real starting point and does not cause a needless reload.
    _lastBlockedSignature = blockedSignature();
    subscribe();
    l10n::followLanguage(this, [this] { render(); });
    spawn(load(), this, QStringLiteral("loading the conversations"));
}

// Both socket handlers capture this, so the listeners are ended together with the sidebar.
DMsSidebar::~DMsSidebar() {
    _newMessages.cancel();
    _updates.cancel();
}

// A service passed in wins over the shared one; session() and clock() work the same way.
DMService& DMsSidebar::dms() const {
    return _services.dms ? *_services.dms : DMService::instance();
}

TokenManager& DMsSidebar::session() const {
    return _services.tokens ? *_services.tokens : TokenManager::instance();
}

Clock& DMsSidebar::clock() const {
    return _services.clock ? *_services.clock : Clock::instance();
}

// An empty string means that no user is known. Callers test for it before they load, count or
// create anything.
QString DMsSidebar::myId() const {
    return session().currentUserId().value_or(QString());
}

void DMsSidebar::subscribe() {
    connect(&FriendStore::instance(), &FriendStore::changed, this, [this] {
        // The store reports all kinds of changes, but only a change in who is blocked affects
        // which rows are shown. Comparing signatures keeps the others from causing a reload.
        const QString signature = blockedSignature();
        if (signature == _lastBlockedSignature)
            return;
        _lastBlockedSignature = signature;
        // Rendering first hides or brings back rows at once through shownInList(), without waiting
        // for the reload that follows.
        render();
        spawn(load(true), this, QStringLiteral("loading the conversations"));
    });
    spawn(FriendStore::instance().ensureBlockedLoaded(), this, QStringLiteral("loading the blocked people"));
    _statusRefresh = new SightedPoll(
        clock(), kStatusRefreshMs,
        [this] { spawn(refreshPartnerStatuses(), this, QStringLiteral("refreshing partners")); }, this);
    _statusRefresh->restart();
    // A load ends with the partners' statuses.
    AppResumeRefresh::listen(this, [this] {
        // Restarting the poll begins a new interval, because the load itself refreshes the
        // partners. The load is silent only if there are rows to keep on screen; an empty list
        // shows the loader.
        _statusRefresh->restart();
        spawn(load(!_rows.isEmpty()), this, QStringLiteral("loading the conversations"));
    });
    connect(&dms(), &DMService::previewKeysWarmedChanged, this,
            [this] { spawn(load(true), this, QStringLiteral("loading the conversations")); });
    // Only the change to ready triggers a reload; other states leave the rows as they are.
    connect(_services.e2ee ? _services.e2ee : &E2eeService::instance(), &E2eeService::statusChanged, this,
            [this](E2eeStatus status) {
                if (status == E2eeStatus::ready)
                    spawn(load(true), this, QStringLiteral("loading the conversations"));
            });
    ApiConfig& endpoints = _services.endpoints ? *_services.endpoints : ApiConfig::instance();
    // There may be no socket, and then the two listeners are simply never started.
    if (WsClient* core = endpoints.coreWs()) {
        _newMessages = listen(core->on(QStringLiteral("new_message")), &WsEventChannel::event, this,
                              [this](const Json& event) { onNewMessage(event); });
        _updates = listen(core->on(QStringLiteral("dm_message_updated")), &WsEventChannel::event, this,
                          [this](const Json&) { spawn(load(true), this, QStringLiteral("loading the conversations")); });
    }
}

QString DMsSidebar::blockedSignature() const {
    QStringList ids;
    for (const Friend& blocked : FriendStore::instance().blocked())
        ids << blocked.friendId;
    // Sorting makes the signature independent of the store's order: the ids b and a give "a,b"
    // whichever comes first.
    ids.sort();
    return ids.join(u',');
}

// Hides a conversation only if it has exactly two participants and the partner is blocked. Groups
// stay even with a blocked member, and so does a row whose participants are missing or whose
// partner is unknown.
bool DMsSidebar::shownInList(const Json& row) const {
    const Json participants = row.value("participants", Json::array());
    if (!participants.is_array() || participants.size() != 2)
        return true;
    const QString partner = dmRowText(row, "partner_id");
    return partner.isEmpty() || FriendStore::instance().stateOf(partner) != FriendState::blocked;
}

// A silent load leaves the present rows on screen until the new ones arrive; otherwise the rows
// give way to the loader. Several loads can be under way together, and each one that finishes
// replaces _rows.
QCoro::Task<> DMsSidebar::load(bool silent) {
    const QPointer<DMsSidebar> self(this);
    if (!silent) {
        _loading = true;
        render();
    }
    const QString me = myId();
    // Without a user there is nothing to ask for, but the loader must still be taken down or it
    // would spin on.
    if (me.isEmpty()) {
        _loading = false;
        render();
        co_return;
    }
    DmSelfFallback fallback{ProfileService::instance().cachedMe(), ProfileService::instance().cachedMyName(),
                            _inputs.username};
    // On the first visible load, the conversations the service still holds are shown at once in
    // place of the loader, and the request below replaces them.
    if (!silent && _rows.isEmpty() && !dms().lastConversations().isEmpty()) {
        _rows = mapDmConversations(dms().lastConversations(), me, _partners, _unread, fallback);
        _loading = false;
        render();
    }
    try {
        // Muted conversations load alongside, so the list does not wait for them. The lambda
        // captures nothing and takes its values as parameters, because the lambda object is gone
        // after this statement while the coroutine runs on; parameters live in the coroutine's own
        // frame.
        spawn(
            [](QPointer<DMsSidebar> list, DMService* service) -> QCoro::Task<> {
                QCoro::Task<> loading = service->loadMutedConversations();
                co_await std::move(loading);
                if (list)
                    list->render();
            }(self, &dms()),
            this, QStringLiteral("loading the muted conversations"));
        QCoro::Task<std::optional<QList<Conversation>>> loading = dms().loadConversations();
        const std::optional<QList<Conversation>> conversations = co_await std::move(loading);
        if (!self)
            co_return;
        _rows = mapDmConversations(conversations.value_or(QList<Conversation>()), me, _partners, _unread, fallback);
        // Rebuilt together with _rows so that openRow() can attach the full conversation to the
        // row it hands out.
        _conversations.clear();
        for (const Conversation& conversation : conversations.value_or(QList<Conversation>()))
            _conversations.insert(conversation.id, conversation);
        _loading = false;
        render();
        emit conversationsLoaded(_rows);
        spawn(refreshPartnerStatuses(), this, QStringLiteral("refreshing partners"));
    } catch (const std::exception&) {
        // The exception may arrive after the wait, when the sidebar no longer exists. If it does,
        // the old rows stay and only the loader is removed.
        if (self) {
            _loading = false;
            render();
        }
    }
}

// The reload starts for each event, even one whose content cannot be read. The local count goes up
// only when conversation, sender and own id are all known.
void DMsSidebar::onNewMessage(const Json& event) {
    spawn(load(true), this, QStringLiteral("loading the conversations"));
    const Json message = event.is_object() ? event.value("message", Json()) : Json();
    const QString conversation = dmRowText(message, "conversation_id");
    const QString sender = dmRowText(message, "sender_id");
    if (conversation.isEmpty() || sender.isEmpty() || myId().isEmpty())
        return;
    // The user's own messages and those in the open conversation are not unread. With nothing
    // selected the comparison is against an empty string, which cannot match because empty ids
    // were turned away above.
    if (sender == myId() || conversation == _inputs.selectedConversationId.value_or(QString()))
        return;
    // The home shell's message sounds play for it; the list counts it until the server's count arrives.
    _unread[conversation] += 1;
    render();
}

QCoro::Task<> DMsSidebar::refreshPartnerStatuses() {
    const QPointer<DMsSidebar> self(this);
    // The ids are gathered before the first wait, because a load may replace _rows while a profile
    // is being fetched. A partner who appears in several rows is asked for once.
    QStringList ids;
    for (const Json& row : std::as_const(_rows)) {
        const QString partner = dmRowText(row, "partner_id");
        if (!partner.isEmpty() && !ids.contains(partner))
            ids << partner;
    }
    bool any = false;
    for (const QString& id : std::as_const(ids)) {
        QCoro::Task<std::optional<User>> fetching = ProfileService::instance().getProfile(id);
        const std::optional<User> profile = co_await std::move(fetching);
        if (!self)
            co_return;
        // A profile that could not be fetched is skipped, so the one already in _partners stays in
        // use.
        if (!profile)
            continue;
        _partners.insert(id, *profile);
        emit partnerUpdated(id, profile->toJson());
        any = true;
    }
    // The profiles are fetched one after another and the list is rebuilt once at the end, not
    // after each of them.
    if (any)
        render();
}

void DMsSidebar::setInputs(DMsSidebarInputs inputs) {
    // The old values are copied before the new inputs overwrite them, since both checks below need
    // to compare the two.
    const std::optional<QString> previous = _inputs.selectedConversationId;
    const QHash<QString, Json> knownBefore = _inputs.knownUsers;
    _inputs = std::move(inputs);
    // Marks a conversation as read only when the selection moves to it. Passing the same selection
    // again, for example along with a new request count, sends nothing.
    if (_inputs.selectedConversationId && _inputs.selectedConversationId != previous) {
        _unread.remove(*_inputs.selectedConversationId);
        spawn(dms().markAsRead(*_inputs.selectedConversationId), this, QStringLiteral("marking a DM read"));
    }
    if (_inputs.knownUsers != knownBefore)
        for (auto it = _inputs.knownUsers.cbegin(); it != _inputs.knownUsers.cend(); ++it) {
            // Each entry has its own try, so a profile that cannot be parsed is left out without
            // stopping the rest.
            try {
                const User user = User::fromJson(it.value());
                if (!_partners.contains(it.key()) || _partners.value(it.key()).toJson() != user.toJson())
                    _partners.insert(it.key(), user);
            } catch (const std::exception&) {
            }
        }
    render();
}

// The previous panel is hidden but neither deleted nor taken out of the layout. Adding the new one
// makes the sidebar its parent. A null panel only hides the old one.
void DMsSidebar::setVoicePanel(QWidget* panel) {
    if (_voicePanel == panel)
        return;
    if (_voicePanel)
        _voicePanel->hide();
    _voicePanel = panel;
    if (panel)
        layout()->addWidget(panel);
}

void DMsSidebar::openRow(const QString& conversationId) {
    const auto found = std::find_if(_rows.begin(), _rows.end(),
                                    [&](const Json& row) { return dmRowText(row, "id") == conversationId; });
    if (found == _rows.end())
        return;
    // This row stands for notes to self that do not exist as a conversation yet, so one has to be
    // created before anything can be opened.
    if (isTrue(*found, "_pending_self")) {
        spawn(openPendingSelf(), this, QStringLiteral("opening the notes to self"));
        return;
    }
    _unread.remove(conversationId);
    // Works on a copy: the fetched profile is laid over the partner for the receiver of the
    // signal, while _rows stays as loaded.
    Json row = *found;
    const QString partnerId = dmRowText(row, "partner_id");
    if (const auto fresh = _partners.constFind(partnerId); fresh != _partners.cend()) {
        Json partner = row.value("partner", Json::object());
        partner["id"] = fresh->id.toStdString();
        partner["status"] = fresh->status.toStdString();
        // A missing value is written as null on purpose, which replaces an outdated one in the row
        // instead of letting it show through.
        partner["last_seen"] = fresh->lastSeen ? Json(fresh->lastSeen->toStdString()) : Json();
        partner["avatar_url"] = fresh->avatarUrl ? Json(fresh->avatarUrl->toStdString()) : Json();
        row["partner"] = partner;
    }
    render();
    // If no conversation object is stored for the id, the signal still goes out with the row
    // alone.
    const auto known = _conversations.constFind(conversationId);
    emit conversationSelected(
        dmRowWithConversation(row, known == _conversations.cend() ? std::nullopt : std::optional(*known)));
}

QCoro::Task<> DMsSidebar::openPendingSelf() {
    // The flag keeps a second click from asking for another conversation while the first request
    // is under way.
    if (_openingSelf || myId().isEmpty())
        co_return;
    const QPointer<DMsSidebar> self(this);
    _openingSelf = true;
    std::optional<Conversation> made;
    try {
        QCoro::Task<std::optional<Conversation>> making = dms().getOrCreateSelfConversation();
        made = co_await std::move(making);
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    // Cleared before the result is looked at, so a failed attempt can be repeated. An exception
    // leaves made empty and ends in the same notice as an empty answer.
    _openingSelf = false;
    if (!made) {
        showTransientNotice(l10n::tr(QStringLiteral("dm_self_open_failed")));
        co_return;
    }
    const DmSelfFallback fallback{ProfileService::instance().cachedMe(), ProfileService::instance().cachedMyName(),
                                  _inputs.username};
    const Json row = dmSelfRow(made, myId(), dms().lastConversations(), fallback);
    // The placeholder is replaced in place, so the row keeps its position and from now on opens
    // like any other without a reload.
    for (Json& shown : _rows)
        if (isTrue(shown, "_pending_self"))
            shown = row;
    _conversations.insert(made->id, *made);
    render();
    emit conversationSelected(dmRowWithConversation(row, made));
}

// Muting silences the conversation's sound too: the home shell's message sounds ask the service.
QCoro::Task<> DMsSidebar::toggleMute(QString conversationId) {
    // The placeholder for the notes to self has no conversation behind it, so there is nothing to
    // mute; showMenu() turns it away for the same reason.
    const auto found = std::find_if(_rows.begin(), _rows.end(),
                                    [&](const Json& row) { return dmRowText(row, "id") == conversationId; });
    if (found == _rows.end() || isTrue(*found, "_pending_self"))
        co_return;
    const QPointer<DMsSidebar> self(this);
    // The direction comes from the service's state at this moment, not from what a label or swipe
    // showed. The returned result is not used, because render() asks the service again.
    QCoro::Task<bool> changing = dms().isConversationMuted(conversationId) ? dms().unmuteConversation(conversationId)
                                                                          : dms().muteConversation(conversationId);
    co_await std::move(changing);
    if (self)
        render();
}

QCoro::Task<> DMsSidebar::showMenu(QString conversationId) {
    const auto found = std::find_if(_rows.begin(), _rows.end(),
                                    [&](const Json& row) { return dmRowText(row, "id") == conversationId; });
    if (found == _rows.end() || isTrue(*found, "_pending_self"))
        co_return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("dm_menu"));
    // Nobody keeps the dialog, so it deletes itself when it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(dmRowName(*found));
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(dmRowName(*found));
    QFont titleFont = appFont(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    auto* entry = new QPushButton;
    entry->setObjectName(QStringLiteral("dm_menu_mute"));
    entry->setProperty("variant", QStringLiteral("text"));
    const QPointer<DMsSidebar> self(this);
    const auto label = [self, entry, conversationId] {
        if (!self)
            return;
        const bool muted = self->dms().isConversationMuted(conversationId);
        entry->setText(l10n::tr(muted ? QStringLiteral("unmute_conversation") : QStringLiteral("mute_conversation")));
    };
    label();
    connect(entry, &QPushButton::clicked, entry, [self, conversationId, label] {
        if (!self)
            return;
        spawn(
            [](QPointer<DMsSidebar> list, QString id, std::function<void()> relabel) -> QCoro::Task<> {
                QCoro::Task<> toggling = list->toggleMute(id);
                relabel();
                co_await std::move(toggling);
                relabel();
            }(self, conversationId, label),
            self, QStringLiteral("muting a conversation"));
    });
    column->addWidget(entry);
    placeOverWindow(*dialog);
    // open() shows the dialog without blocking, so this coroutine ends here while the dialog stays
    // up.
    dialog->open();
}

// Builds the complete list anew each time: the friends entry, the heading, then the conversations
// in the order of _rows. While loading, only the first two are there. Call it after a change to
// the rows, the mute state or the language.
void DMsSidebar::render() {
    QList<ListRow> rows;
    ListRow friends;
    friends.key = kFriendsKey;
    friends.height = 48;
    friends.clickable = true;
    friends.paint = [this](QPainter& painter, const QRect& box, const ListRowState& state) {
        paintFriends(painter, box, state.hovered);
    };
    rows << friends;
    ListRow heading;
    heading.key = kHeadingKey;
    heading.height = 32;
    heading.paint = [](QPainter& painter, const QRect& box, const ListRowState&) {
        QFont font = appFont(11);
        font.setWeight(QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        painter.setFont(font);
        painter.setPen(AppColors::textSecondary());
        painter.drawText(box.adjusted(16, 0, -16, -4), Qt::AlignLeft | Qt::AlignBottom,
                         l10n::tr(QStringLiteral("direct_messages")).toUpper());
    };
    rows << heading;
    if (!_loading)
        for (const Json& row : std::as_const(_rows)) {
            if (!shownInList(row))
                continue;
            ListRow item;
            item.key = dmRowText(row, "id");
            item.height = kRowHeight;
            item.clickable = true;
            // The row is captured by value, so the function still works after a load has replaced
            // _rows. Selection, unread count and fetched profile are read from the members while
            // painting.
            item.paint = [this, row](QPainter& painter, const QRect& box, const ListRowState& state) {
                paintRow(painter, box, row, state.hovered);
            };
            // Uses the same geometry as paintRow(), so the area that answers with a tooltip is
            // exactly where the chip is drawn.
            item.tooltipAt = [this, row](const QRect& box, QPoint point) {
                const DmNameLine line = nameLineOf(rowTextBox(box), row);
                return line.clan && line.chipBox.contains(point) ? clanTagChipTooltip(*line.clan) : QString();
            };
            if (!isTrue(row, "_pending_self")) {
                // The mute state is fixed into the swipe label here, so a change becomes visible
                // only through another render(); that is why mutedChanged is connected to it.
                const bool muted = dms().isConversationMuted(item.key);
                RowSwipe swipe;
                swipe.color = AppColors::warnFill();
                swipe.glyph = [muted](QPainter& painter, const QRectF& box, const QColor&) {
                    painter.setPen(Qt::white);
                    painter.setFont(appFont(12));
                    painter.drawText(box.adjusted(12, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter,
                                     l10n::tr(muted ? QStringLiteral("unmute_conversation")
                                                    : QStringLiteral("mute_conversation")));
                };
                item.swipeToStart = swipe;
            }
            rows << item;
        }
    _list->setRows(std::move(rows));
    _loader->setVisible(_loading);
    _empty->setText(l10n::tr(QStringLiteral("no_messages")));
    _empty->setVisible(!_loading && _rows.isEmpty());
}

// The loader and the empty text stand in the middle of the body, under the friends entry and the heading.
void DMsSidebar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // 80 is the height of the friends entry, 48, plus that of the heading, 32, as set in render();
    // the numbers must change together. The offsets of 16 and 12 are half the height of the loader
    // and of the text.
    const QRect body = _list->rect().adjusted(0, 80, 0, 0);
    _loader->setGeometry(QRect(QPoint(0, 0), QSize(32, 32)).translated(body.center() - QPoint(16, 16)));
    _empty->setGeometry(body.x(), body.center().y() - 12, body.width(), 24);
}

void DMsSidebar::paintFriends(QPainter& painter, const QRect& box, bool hovered) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = QRectF(box).adjusted(8, 4, -8, -4);
    // Being selected wins over being hovered, and only the selected state gets a border.
    if (_inputs.friendsSelected || hovered) {
        painter.setPen(_inputs.friendsSelected ? QPen(AppColors::selectedBorder(), 1) : Qt::NoPen);
        painter.setBrush(_inputs.friendsSelected ? AppColors::selected() : AppColors::hover());
        painter.drawRoundedRect(inner, 8, 8);
    }
    const QRectF iconBox(inner.left() + 8, inner.center().y() - 14, 28, 28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::onSurfaceAlpha(0.08));
    painter.drawRoundedRect(iconBox, 8, 8);
    paintPeopleIcon(painter, PeopleIcon::people, iconBox.adjusted(5, 5, -5, -5), AppColors::onSurface70());
    if (_inputs.friendRequestCount > 0) {
        const QString count = dmBadgeText(_inputs.friendRequestCount, 9);
        // The width grows with the text: one character needs 15 and gets the minimum of 16, two
        // characters get 22. The badge overlaps the icon's upper right corner.
        const QRectF badge(iconBox.right() - 8, iconBox.top() - 6, std::max(16.0, 8.0 + 7.0 * count.size()), 16);
        paintPill(painter, badge, count);
    }
    QFont font = appFont(14);
    font.setWeight(_inputs.friendsSelected ? QFont::Bold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(AppColors::onSurface());
    // 46 is the icon's inset of 8, its width of 28 and a gap of 10.
    painter.drawText(inner.adjusted(46, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, l10n::tr(QStringLiteral("friends")));
    painter.restore();
}

bool DMsSidebar::isBannerMoving() const {
    return _bannerClock->isRunning();
}

// The key is stored first because the clock's ticks repaint the row named by it. An empty key, the
// friends entry, the heading and a partner without a banner all stop the clock.
void DMsSidebar::followHover(const QString& key) {
    _hoveredRow = key;
    const auto row = std::find_if(_rows.cbegin(), _rows.cend(),
                                  [&key](const Json& candidate) { return dmRowText(candidate, "id") == key; });
    const BannerItem* banner = key.isEmpty() || row == _rows.cend() ? nullptr : partnerBanner(*row);
    if (banner)
        _bannerClock->setStillTime(bannerStillTime(banner->id));
    _bannerClock->setRunning(banner != nullptr);
}

// The selected conversation never looks unread, even if a count for it is still stored.
bool DMsSidebar::isUnreadRow(const Json& row) const {
    const QString id = dmRowText(row, "id");
    return _unread.value(id) >= 1 && id != _inputs.selectedConversationId.value_or(QString());
}

// Lays out the top line from its far end: the time takes its width, the chip its own, and the name
// gets what is left. With 224 of room, a time of 30 plus 8 and a chip of 40 plus 6, the name box
// is 140 wide.
DmNameLine DMsSidebar::nameLineOf(const QRectF& text, const Json& row) const {
    DmNameLine line;
    line.time = dmListTime(row.value("last_message_time", Json()), clock().now());
    const qreal timeWidth = line.time.isEmpty() ? 0 : QFontMetricsF(appFont(11)).horizontalAdvance(line.time) + 8;
    line.timeBox = QRectF(text.right() - timeWidth, text.top(), timeWidth, text.height() / 2);
    line.clan = clanOf(dmRowText(row, "partner_id"));
    const QSizeF chip = line.clan ? clanTagChipSize(*line.clan, kClanChipSize) : QSizeF();
    const qreal chipRoom = line.clan ? chip.width() + kClanChipGap : 0;
    const QFontMetricsF metrics(rowNameFont(isUnreadRow(row)));
    // In a very narrow row the time and chip can need more than there is; the limit keeps the
    // width from going negative.
    line.nameBox = QRectF(text.left(), text.top(), std::max<qreal>(0, text.width() - timeWidth - chipRoom), text.height() / 2);
    line.name = metrics.elidedText(dmRowName(row), Qt::ElideRight, line.nameBox.width());
    // Placed after the shortened name as measured, not at the end of its box, so a name 60 wide
    // has its chip at 66. A name that fills its box of 140 has the chip from 146 to 186, just
    // where the time's room begins.
    const QPointF chipAt(text.left() + metrics.horizontalAdvance(line.name) + kClanChipGap,
                         line.nameBox.center().y() - chip.height() / 2);
    if (line.clan)
        line.chipBox = QRectF(chipAt, chip);
    return line;
}

void DMsSidebar::paintRow(QPainter& painter, const QRect& box, const Json& row, bool hovered) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QString id = dmRowText(row, "id");
    const bool selected = id == _inputs.selectedConversationId.value_or(QString());
    const int unread = _unread.value(id);
    const bool isUnread = isUnreadRow(row);
    const QRectF inner = rowInnerBox(box);
    // The banner goes underneath, so the fill for selected or hovered is laid over it. It moves
    // only in the hovered row while the clock runs; otherwise its still time is used.
    if (const BannerItem* banner = partnerBanner(row))
        paintBannerBackdrop(painter, inner, *banner,
                            hovered && _bannerClock->isRunning() ? _bannerClock->time() : bannerStillTime(banner->id),
                            8, 0.55, layoutDirection() == Qt::RightToLeft);
    if (selected || hovered) {
        painter.setPen(selected ? QPen(AppColors::selectedBorder(), 1) : Qt::NoPen);
        painter.setBrush(selected ? AppColors::selected() : AppColors::hover());
        painter.drawRoundedRect(inner, 8, 8);
    }
    const Json partner = row.value("partner", Json::object());
    const QString partnerId = dmRowText(row, "partner_id");
    // A fetched profile comes before the partner data stored in the row for picture, status and
    // hat. If the fetched one has no picture, the row's is used.
    const auto fresh = _partners.constFind(partnerId);
    UserAvatarSpec avatar;
    avatar.name = dmRowName(row);
    avatar.radius = kRowAvatarRadius;
    const QString url = fresh != _partners.cend() && fresh->avatarUrl ? *fresh->avatarUrl : dmRowText(partner, "avatar_url");
    if (!url.isEmpty())
        avatar.avatarUrl = url;
    // The notes to self carry no status, since the partner would be the user.
    if (!isTrue(row, "is_self"))
        avatar.status = fresh != _partners.cend() ? getActualUserStatus(*fresh) : getActualUserStatus(partner);
    UserAvatar::dress(avatar, partnerId,
                      fresh != _partners.cend() ? fresh->wornHatId : resolveHatFromProfile(partner));
    UserAvatar::paint(painter, QPointF(inner.left() + 8, inner.center().y() - kRowAvatarRadius), avatar,
                      ImageStore::instance());

    const QRectF text = rowTextBox(box);
    const DmNameLine line = nameLineOf(text, row);
    painter.setFont(rowNameFont(isUnread));
    painter.setPen(AppColors::onSurface());
    painter.drawText(line.nameBox, Qt::AlignLeft | Qt::AlignVCenter, line.name);
    if (line.clan)
        paintClanTagChip(painter, line.chipBox.topLeft(), *line.clan, kClanChipSize);
    if (!line.time.isEmpty()) {
        painter.setFont(appFont(11));
        painter.setPen(AppColors::textTertiary());
        painter.drawText(line.timeBox, Qt::AlignRight | Qt::AlignVCenter, line.time);
    }
    QString preview = dmRowText(row, "last_message");
    // An empty preview still fills its line: a hint for the notes to self, three dots for the
    // rest.
    if (preview.isEmpty())
        preview = isTrue(row, "is_self") ? l10n::tr(QStringLiteral("share_self_subtitle")) : QStringLiteral("...");
    // The preview has a single line, so line breaks in the message become spaces.
    preview.replace(u'\n', u' ');
    QFont previewFont = appFont(12);
    previewFont.setWeight(isUnread ? QFont::DemiBold : QFont::Normal);
    const QString pill = isUnread ? dmBadgeText(unread, 99) : QString();
    // The preview takes the lower half of the text box, as the name line takes the upper half.
    const QRectF previewLine(text.left(), text.center().y(), text.width(), text.height() / 2);
    QRectF pillRect;
    if (!pill.isEmpty())
        pillRect = pillBox(QFontMetrics(appFont(11)), pill, QPointF(previewLine.right(), previewLine.center().y()));
    painter.setFont(previewFont);
    painter.setPen(isUnread ? AppColors::onSurface() : AppColors::textSecondary());
    // The pill and a gap of 8 are taken off before the text is shortened, so the two cannot
    // overlap: of 224, a pill of 18 leaves 198.
    const qreal previewWidth = previewLine.width() - (pill.isEmpty() ? 0 : pillRect.width() + 8);
    painter.drawText(QRectF(previewLine.left(), previewLine.top(), previewWidth, previewLine.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(previewFont).elidedText(preview, Qt::ElideRight, int(previewWidth)));
    if (!pill.isEmpty())
        paintPill(painter, pillRect, pill);
    painter.restore();
}

} // namespace belmiq
