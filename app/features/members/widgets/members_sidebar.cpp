/*
 * Shows a server's members as a sidebar list split into online, offline and bot sections, narrowed
 * to those who can see the chosen channel. Loads, handed-over lists, viewer answers and input
 * changes only alter the stored state, and rebuild() then turns that state into the spinner or a
 * fresh set of rows. Reloads come from a poll, presence events, app resume and member actions. The
 * members generation decides which of several overlapping loads may still write its result.
 * Coroutines check that the widget still exists after each wait before they touch it.
 */
#include "features/members/widgets/members_sidebar.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/bot_service.h"
#include "core/services/channel_service.h"
#include "core/services/moderation_service.h"
#include "core/services/server_service.h"
#include "core/services/supporter_levels.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/app_sight.h"
#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/platform/sighted_poll.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/members/member_buckets.h"
#include "features/members/member_row_rules.h"
#include "features/members/widgets/member_row.h"
#include "shared/banners/banner_catalog.h"
#include "shared/hats/hat_tints.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/nickname_dialog.h"
#include "shared/widgets/people_dialog_seams.h"
#include "shared/widgets/row_list_view.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kPanelWidth = 280;

QString membersText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

// The member's name in the dialogs: display name, else username, else "User".
QString memberName(const Json& member) {
    const Json profile = member.value("profiles", Json());
    QString name = memberText(profile, "display_name");
    if (name.isEmpty())
        name = memberText(profile, "username");
    return name.isEmpty() ? QStringLiteral("User") : name;
}

// Builds a section title row, for instance "ONLINE · 5" from a title "Online" and a count of 5.
// The label is finished here and captured by value, so painting needs nothing from the sidebar.
// The row never sets clickable, unlike the member rows.
ListRow headerRow(const QString& key, const QString& title, qsizetype count, const QColor& color) {
    ListRow row;
    row.key = key;
    row.height = 30;
    const QString label = (title + QStringLiteral(" · ") + QString::number(count)).toUpper();
    row.paint = [label, color](QPainter& painter, const QRect& box, const ListRowState&) {
        QFont font = appFont(11);
        font.setWeight(QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        painter.setFont(font);
        painter.setPen(color);
        // In the row's 30 pixels this leaves a text area 18 high, starting 8 from the top, so the
        // title sits nearer the members below it than the section above.
        painter.drawText(box.adjusted(14, 8, -14, -4), Qt::AlignLeft | Qt::AlignVCenter, label);
    };
    return row;
}

} // namespace

// The viewer filter's start value reads _inputs because the parameter has been moved from by then.
// With a channel given, the list counts as restricted from the start and shows nobody until the
// viewers are known; without one, everybody shows.
MembersSidebar::MembersSidebar(MembersSidebarInputs inputs, ServerService& servers, ChannelService& channels,
                               ApiConfig& endpoints, QWidget* parent)
    : QWidget(parent)
    , _inputs(std::move(inputs))
    , _servers(servers)
    , _channels(channels)
    , _endpoints(endpoints)
    , _channelIsPublic(!_inputs.channel) {
    setObjectName(QStringLiteral("members_") + _inputs.serverId);
    if (!_inputs.fillWidth)
        setFixedWidth(kPanelWidth);
    // A style sheet rather than the palette: the side panel around restyles itself on a theme
    // change, and that puts back the palette its children had when they were first polished.
    setAttribute(Qt::WA_StyledBackground);
    // The object name must be set before this, as the selector is built from it; the selector also
    // keeps the background off the child widgets. The colour is written into the sheet as text, so
    // a palette change has to build the sheet anew.
    followPalette(this, [this] {
        setStyleSheet(QStringLiteral("#%1 { background: %2; }")
                          .arg(objectName(), AppColors::panelBackground().name(QColor::HexArgb)));
    });
    auto* stack = new QStackedLayout(this);
    _spinner = new BusyRing(32);
    _spinner->setObjectName(QStringLiteral("members_loader"));
    stack->addWidget(_spinner);
    _panel = new QWidget;
    _panel->setObjectName(QStringLiteral("member-list"));
    _panel->setAccessibleName(QStringLiteral("member-list"));
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(4);
    _header = new QLabel;
    _header->setObjectName(QStringLiteral("members_header"));
    QFont font = appFont(11);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    _header->setFont(font);
    _header->setContentsMargins(14, 0, 14, 0);
    followPalette(_header, [header = _header] {
        header->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                  .arg(AppColors::textTertiary().name(QColor::HexArgb)));
    });
    column->addWidget(_header);
    _list = new RowListView;
    _list->setObjectName(QStringLiteral("members_rows"));
    _list->setBottomPadding(8);
    column->addWidget(_list, 1);
    stack->addWidget(_panel);

    // Row keys are a section prefix plus the user id, and section(u'_', 1) takes all that follows
    // the first underscore: "off_ab_12" gives "ab_12", so ids with underscores survive. The member
    // is looked up at click time, since the list may have been replaced after the row was built.
    connect(_list, &RowListView::rowClicked, this, [this](const QString& key) {
        if (const Json* member = memberById(key.section(u'_', 1)))
            openProfile(*member);
    });
    connect(_list, &RowListView::contextMenuRequested, this, &MembersSidebar::showMenu);
    // Row heights and chip boxes are laid out for one width, so a new width needs new rows and not
    // just a repaint.
    connect(_list, &RowListView::widthChanged, this, &MembersSidebar::rebuild);
    // A finished image changes no measurement, so a repaint of the viewport is enough.
    connect(&ImageStore::instance(), &ImageStore::imageReady, _list->viewport(),
            [this] { _list->viewport()->update(); });
    connect(&SupporterLevels::instance(), &SupporterLevels::changed, this, &MembersSidebar::rebuild);
    // Clan banners fly behind the rows: a change repaints them.
    connect(&bannerChanges(), &BannerChanges::changed, _list->viewport(),
            [this] { _list->viewport()->update(); });

    // These loads can call rebuild(), which uses the stack, the header and the list, so they start
    // only after those widgets exist.
    spawn(loadMembers(), this, QStringLiteral("loading members"));
    spawn(loadChannelViewers(), this, QStringLiteral("loading channel viewers"));
    spawn(SupporterLevels::instance().ensure(_inputs.serverId), this,
          QStringLiteral("loading supporter levels"));
    _refresh = new SightedPoll(
        Clock::instance(), kRefreshMs,
        [this] {
            // The community socket may have been absent or replaced since the last round. Asking
            // again each round picks up the new one, and costs nothing while the socket is the
            // same.
            subscribePresence();
            spawn(loadMembers(), this, QStringLiteral("loading members"));
        },
        this);
    _refresh->restart();
    // After the round's own catch-up, which takes the changes in too when it runs.
    connect(&AppSight::instance(), &AppSight::inSightChanged, this, &MembersSidebar::onInSightChanged);
    subscribePresence();
    AppResumeRefresh::listen(this, [this] {
        _refresh->restart();
        spawn(loadMembers(), this, QStringLiteral("loading members"));
    });
    rebuild();
}

MembersSidebar::~MembersSidebar() {
    Clock::instance().cancel(_debounceTimer);
    disconnect(_presenceSub);
    disconnect(_botPresenceSub);
}

// Applies new inputs with as little loading as they allow. Another server or reload token loads
// everything again; within the same source, only a new handed version or another channel id has an
// effect on the data. The closing rebuild is unconditional because inputs such as showRoleIcons
// change the rows without any load.
void MembersSidebar::setInputs(MembersSidebarInputs inputs) {
    const MembersSidebarInputs before = std::move(_inputs);
    _inputs = std::move(inputs);
    const bool sameSource = before.serverId == _inputs.serverId && before.reloadToken == _inputs.reloadToken;
    // Channels are compared by id alone, so an edited channel with the same id does not ask for
    // its viewers again.
    const auto channelId = [](const std::optional<Channel>& channel) {
        return channel ? std::optional(channel->id) : std::nullopt;
    };
    if (!sameSource) {
        spawn(loadMembers(), this, QStringLiteral("loading members"));
        spawn(loadChannelViewers(), this, QStringLiteral("loading channel viewers"));
        subscribePresence();
    } else {
        if (_inputs.handedMembers && _inputs.handedVersion != before.handedVersion) {
            // Raising the generation makes a load still under way drop its older answer. That load
            // then returns before it clears _loading, which is why the flag is cleared here;
            // otherwise the spinner could stay up.
            ++_membersGeneration;
            adopt(*_inputs.handedMembers);
            _loading = false;
        }
        if (channelId(before.channel) != channelId(_inputs.channel))
            spawn(loadChannelViewers(), this, QStringLiteral("loading channel viewers"));
    }
    rebuild();
}

// Replaces the whole list, so any pointer that memberById() gave out earlier is invalid
// afterwards.
void MembersSidebar::adopt(const QList<Member>& members) {
    _members.clear();
    _members.reserve(members.size());
    for (const Member& member : members)
        _members.append(member.toJson());
}

// Loads the members and rebuilds. Of overlapping calls only the newest may write: if one load
// holds generation 5 and another starts with 6, the first finds 6 on its return and leaves the
// list and _loading alone. A failed load keeps the members already shown.
QCoro::Task<> MembersSidebar::loadMembers() {
    StillShown shown(this);
    ++_loadsStarted;
    // Cleared at the start and not at the end, so a presence event that arrives out of sight
    // during the load marks the list stale again and gets its own reload.
    _presenceStale = false;
    const quint64 generation = ++_membersGeneration;
    spawn(SupporterLevels::instance().ensure(_inputs.serverId), this,
          QStringLiteral("loading supporter levels"));
    // The spinner is only for a list with nothing in it. A reload over existing members leaves
    // them on screen until the answer comes.
    if (_members.isEmpty() && !_loading) {
        _loading = true;
        rebuild();
    }
    try {
        QCoro::Task<QList<Member>> loading = _servers.loadMembers(_inputs.serverId);
        const QList<Member> members = co_await std::move(loading);
        // A list that came later (a newer load, the shell's own) is not replaced by this one.
        if (!shown || generation != _membersGeneration)
            co_return;
        adopt(members);
    } catch (const std::exception& error) {
        if (!shown || generation != _membersGeneration)
            co_return;
        debugPrint(QStringLiteral("Error loading members: ") + QString::fromUtf8(error.what()));
    }
    _loading = false;
    rebuild();
}

// Finds out who may see the current channel and sets the filter that rebuild() applies. There are
// three states: public shows everybody, a set of ids shows just those members, and neither of them
// means the answer is still awaited and shows nobody.
QCoro::Task<> MembersSidebar::loadChannelViewers() {
    StillShown shown(this);
    if (!_inputs.channel) {
        // Without a channel there is no filter. The rebuild is skipped when none was in force.
        if (!_channelIsPublic || _viewerIds) {
            _viewerIds.reset();
            _channelIsPublic = true;
            _viewersLoading = false;
            rebuild();
        }
        co_return;
    }
    const Channel channel = *_inputs.channel;
    // A channel with a parent takes the parent's viewers: channels t1 and t2 under c5 both ask for
    // c5.
    const QString askFor = channel.parentChannelId.value_or(channel.id);
    _viewersLoading = true;
    // The old filter is dropped only when the id asked for changes, so members of one restricted
    // channel are not listed under another while waiting. Moving from t1 to t2 under the same
    // parent keeps the present rows until the fresh answer.
    if (_viewersChannelId != askFor) {
        _viewerIds.reset();
        _channelIsPublic = false;
        rebuild();
    }
    _viewersChannelId = askFor;
    // Compares the channel's own id, not the one asked for. After a move from t1 to t2 the answer
    // for t1 is ignored, and the load started for t2 brings its own.
    const auto stillOn = [&] { return shown && _inputs.channel && _inputs.channel->id == channel.id; };
    try {
        QCoro::Task<ChannelViewers> asking = _channels.getChannelViewers(askFor);
        const ChannelViewers viewers = co_await std::move(asking);
        if (!stillOn())
            co_return;
        _channelIsPublic = viewers.everyone;
        // An absent set goes with a public channel; a present but empty set means that nobody
        // passes the filter.
        _viewerIds = viewers.everyone ? std::nullopt : std::optional(viewers.userIds);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error loading channel viewers for ") + askFor + QStringLiteral(": ") +
                   QString::fromUtf8(error.what()));
        if (!stillOn())
            co_return;
        // When the question fails, the channel's own visibility decides. Only "public" shows
        // everybody; any other value gives an empty set and so an empty list.
        _channelIsPublic = channel.visibility == u"public";
        _viewerIds = _channelIsPublic ? std::nullopt : std::optional(QSet<QString>());
    }
    _viewersLoading = false;
    rebuild();
}

// Ties the presence events to the current community socket. It can be called repeatedly: with the
// same live socket it returns at once, and otherwise it drops both old connections first, so an
// event is not handled twice. Without a socket it stays unsubscribed until a later call finds one.
void MembersSidebar::subscribePresence() {
    WsClient* socket = _endpoints.communityWs();
    if (socket && socket == _presenceSocket && _presenceSub)
        return;
    _presenceSocket = socket;
    disconnect(_presenceSub);
    disconnect(_botPresenceSub);
    if (!socket)
        return;
    // The reload must not take the member's status from a profile read before the change.
    _presenceSub =
        connect(socket->on(QStringLiteral("presence_update")), &WsEventChannel::event, this,
                [this](const Json& event) {
                    // An event without a text user id still leads to a reload; only the notice to
                    // the server service is left out.
                    if (const auto user = event.find("user_id"); user != event.end() && user->is_string())
                        _servers.presenceChanged(jsonToQString(*user));
                    onPresence();
                });
    _botPresenceSub = connect(socket->on(QStringLiteral("bot_presence")), &WsEventChannel::event, this,
                              [this](const Json&) { onPresence(); });
}

// A burst of presence events costs one reload, two seconds after its last event. Out of sight
// (where the user's own heartbeat comes back as one every half minute) a burst only marks the
// list stale, for one reload as the window comes back.
void MembersSidebar::onPresence() {
    ++_presenceEvents;
    // Each event cancels the pending timer and starts the wait afresh: events at 0 and 1.5 seconds
    // give one reload at 3.5 seconds. Zero means that no timer is pending, which
    // onInSightChanged() relies on.
    Clock::instance().cancel(std::exchange(_debounceTimer, 0));
    if (!AppSight::instance().isInSight()) {
        _presenceStale = true;
        return;
    }
    _debounceTimer = Clock::instance().singleShot(kPresenceDebounceMs, this, [this] {
        _debounceTimer = 0;
        spawn(loadMembers(), this, QStringLiteral("loading members"));
    });
}

// Going out of sight turns a pending reload into the stale mark, and coming back redeems the mark.
// If another load has started in the meantime, it has cleared the mark and no second reload
// follows.
void MembersSidebar::onInSightChanged(bool inSight) {
    if (!inSight && _debounceTimer) {
        Clock::instance().cancel(std::exchange(_debounceTimer, 0));
        _presenceStale = true;
    } else if (inSight && _presenceStale) {
        reloadSoon();
    }
}

void MembersSidebar::reloadSoon() {
    spawn(loadMembers(), this, QStringLiteral("loading members"));
}

// Derives all that is shown from the stored members, the viewer filter, the inputs and the
// supporter levels, without asking the server. It replaces every row, so it can be called after
// any change of state and in any order.
void MembersSidebar::rebuild() {
    auto* stack = static_cast<QStackedLayout*>(layout());
    stack->setCurrentWidget(_loading ? static_cast<QWidget*>(_spinner) : _panel);
    QList<Json> filtered;
    if (_channelIsPublic) {
        filtered = _members;
    } else if (_viewerIds) {
        for (const Json& member : _members)
            if (_viewerIds->contains(memberText(member, "user_id")))
                filtered.append(member);
    }
    const MemberBuckets buckets = splitMembersForDisplay(filtered);
    // Counts the members left after the viewer filter: with 40 in the server and 12 able to see
    // the channel, the header says 12.
    _header->setText(
        (membersText("members") + QStringLiteral(" · ") + QString::number(filtered.size())).toUpper());
    const int width = _list->viewport()->width();
    SupporterLevels& levels = SupporterLevels::instance();
    MemberRowContext context;
    QList<ListRow> rows;
    // Three more than the members, for at most one header per section.
    rows.reserve(filtered.size() + 3);
    _shownIds.clear();
    // The order here is the order on screen. The member lists are references into buckets, which
    // therefore has to outlive the loop.
    const struct {
        const QList<Json>& members;
        const char* header;
        const char* title;
        const char* prefix;
        QColor color;
    } sections[] = {
        {buckets.online, "hdr_online", "online", "on_", AppColors::primary()},
        {buckets.offline, "hdr_offline", "status_offline", "off_", AppColors::textTertiary()},
        {buckets.bots, "hdr_bots", "bots", "bot_", AppColors::textTertiary()},
    };
    for (const auto& section : sections) {
        if (section.members.isEmpty())
            continue;
        rows.append(headerRow(QString::fromLatin1(section.header), membersText(section.title),
                              section.members.size(), section.color));
        for (const Json& member : section.members) {
            const QString userId = memberText(member, "user_id");
            const std::optional<qint64> level =
                userId.isEmpty() ? std::nullopt : levels.levelOf(_inputs.serverId, userId);
            // Measured once for this width, then shared by the paint and tooltip callbacks. They
            // own the data jointly and do not point into _members, so the rows stay valid when a
            // reload replaces that list.
            auto data = std::make_shared<const MemberRowData>(
                memberRowDataOf(member, level, _inputs.showRoleIcons, width, context));
            ListRow row;
            row.key = QString::fromLatin1(section.prefix) + userId;
            row.height = data->height;
            row.clickable = true;
            row.paint = [data](QPainter& painter, const QRect& box, const ListRowState& state) {
                paintMemberRow(painter, box, *data, state.hovered);
            };
            row.tooltipAt = [data](const QRect& box, QPoint point) {
                return memberRowTooltipAt(box, *data, point);
            };
            rows.append(std::move(row));
            _shownIds.append(userId);
        }
    }
    _list->setRows(std::move(rows));
}

QString MembersSidebar::headerText() const {
    return _header->text();
}

QStringList MembersSidebar::shownUserIds() const {
    return _shownIds;
}

// Gives the first member with this id, or null. The pointer leads into _members and holds only
// until the next adopt(), so a caller that waits must copy the member first.
const Json* MembersSidebar::memberById(const QString& userId) const {
    for (const Json& member : _members)
        if (memberText(member, "user_id") == userId)
            return &member;
    return nullptr;
}

// Starts from the entries that the member's facts and the user's rights allow, then removes those
// whose dialog is not installed. With "profile" and "ban" allowed but no ban dialog, only
// "profile" remains and the result is empty. An unknown member gives an empty list too.
QStringList MembersSidebar::menuEntriesFor(const QString& userId) const {
    const Json* member = memberById(userId);
    if (!member)
        return {};
    const MemberRowFacts facts =
        memberRowFactsOf(*member, TokenManager::instance().currentUserId().value_or(QString()));
    QStringList entries = memberMenuEntries(facts, memberRightsOf(_inputs.permissions));
    // Dialogs that other areas own appear once they are installed.
    const PeopleDialogSeams& seams = PeopleDialogSeams::instance();
    const std::pair<const char*, bool> owned[] = {
        {"roles", bool(seams.assignRoles)}, {"timeout", bool(seams.timeout)}, {"ban", bool(seams.ban)}};
    for (const auto& [value, installed] : owned)
        if (!installed)
            entries.removeAll(QString::fromLatin1(value));
    return entries.size() == 1 ? QStringList() : entries; // Profile alone is no menu
}

void MembersSidebar::openProfile(const Json& member) {
    MemberProfileRequest request;
    const Json profile = member.value("profiles", Json());
    request.profile = profile.is_object() ? profile : Json::object();
    request.userId = memberText(member, "user_id");
    request.hatId = resolveWornHatFromMember(member);
    // Comparing the JSON value with true makes a missing or null flag count as false, where
    // converting a null to bool would throw.
    request.bot = member.value("is_bot", Json()) == true;
    request.botOnline = member.value("bot_online", Json()) == true;
    request.canManage = memberRightsOf(_inputs.permissions).manageServer;
    emit profileRequested(request);
}

void MembersSidebar::showMenu(const QString& key, const QPoint& globalPos) {
    const QString userId = key.section(u'_', 1);
    const QStringList entries = menuEntriesFor(userId);
    if (entries.isEmpty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("member_menu"));
    const QHash<QString, const char*> labels = {{"profile", "profile"},
                                                {"nickname", "change_nickname"},
                                                {"roles", "manage_roles"},
                                                {"timeout", "timeout_member"},
                                                {"kick", "kick"},
                                                {"ban", "ban"},
                                                {"remove_bot", "bot_remove_from_server"}};
    // A separator goes in wherever the group number changes. Profile, nickname, roles and kick
    // have the groups 1, 1, 2 and 4, so lines appear before roles and before kick.
    const QHash<QString, int> groups = {{"profile", 1}, {"nickname", 1}, {"roles", 2},     {"timeout", 3},
                                        {"kick", 4},    {"ban", 4},      {"remove_bot", 5}};
    int group = 1;
    for (const QString& value : entries) {
        if (groups.value(value) != group) {
            menu.addSeparator();
            group = groups.value(value);
        }
        QAction* action = menu.addAction(membersText(labels.value(value)));
        action->setData(value);
        action->setObjectName(QStringLiteral("member_menu_") + value);
    }
    // The menu runs its own event loop, so the members may be reloaded while it is open. Only the
    // user id is carried over, and runMenuEntry() looks the member up again.
    QAction* chosen = menu.exec(globalPos);
    if (chosen)
        spawn(runMenuEntry(userId, chosen->data().toString()), this, QStringLiteral("a member action"));
}

// Carries out a chosen menu entry. The arguments are taken by value because the coroutine can
// outlive the strings of its caller. It does nothing if the member has left the list.
QCoro::Task<> MembersSidebar::runMenuEntry(QString userId, QString value) {
    const Json* found = memberById(userId);
    if (!found)
        co_return;
    // A copy, because a reload during one of the waits below would invalidate the pointer.
    const Json member = *found;
    StillShown shown(this);
    const QString name = memberName(member);
    PeopleDialogSeams& seams = PeopleDialogSeams::instance();
    if (value == u"profile") {
        openProfile(member);
    } else if (value == u"nickname") {
        co_await changeNickname(member);
    } else if (value == u"roles" && seams.assignRoles) {
        QStringList roleIds;
        // Brings role ids to text: a string is taken as it is, a number such as 42 becomes "42",
        // and a role that is no object or has no id adds an empty text.
        for (const Json& role : member.value("roles", Json::array())) {
            const Json id = role.is_object() ? role.value("id", Json()) : Json();
            roleIds << (id.is_string() ? QString::fromStdString(id.get<std::string>())
                        : id.is_null() ? QString()
                                       : QString::fromStdString(id.dump()));
        }
        co_await seams.assignRoles(this, userId, roleIds);
        if (shown)
            reloadSoon();
    } else if (value == u"timeout" && seams.timeout) {
        const bool timedOut = co_await seams.timeout(this, name, userId);
        if (shown && timedOut)
            showTransientNotice(membersText("member_timed_out"));
    } else if (value == u"kick") {
        co_await confirmKick(member);
    } else if (value == u"ban" && seams.ban) {
        const bool banned = co_await seams.ban(this, name, userId);
        if (shown && banned)
            reloadSoon();
    } else if (value == u"remove_bot") {
        co_await confirmRemoveBot(member);
    }
}

QCoro::Task<> MembersSidebar::changeNickname(Json member) {
    StillShown shown(this);
    QCoro::Task<std::optional<QString>> asking = askNickname(this, memberText(member, "nickname"));
    const std::optional<QString> nickname = co_await std::move(asking);
    // No value ends the action without saving. An empty nickname is still a value and goes on to
    // the service.
    if (!shown || !nickname)
        co_return;
    QCoro::Task<bool> saving =
        ModerationService::instance().updateNickname(memberText(member, "user_id"), *nickname);
    co_await std::move(saving);
    if (shown)
        reloadSoon();
}

QCoro::Task<> MembersSidebar::confirmKick(Json member) {
    StillShown shown(this);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("kick"), membersText("kick"),
                                  membersText("kick_confirm") + u' ' + memberName(member) + u'?',
                                  membersText("cancel"), membersText("kick"), true});
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return;
    QCoro::Task<bool> kicking = ModerationService::instance().kickMember(memberText(member, "user_id"));
    const bool kicked = co_await std::move(kicking);
    if (!shown)
        co_return;
    if (!kicked)
        showTransientNotice(membersText("action_failed"));
    // Reloads after a failure as well, so that the list shows what the server now holds.
    reloadSoon();
}

QCoro::Task<> MembersSidebar::confirmRemoveBot(Json member) {
    StillShown shown(this);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("remove_bot"), membersText("bot_remove_from_server"),
                                  membersText("bot_remove_from_server_confirm"), membersText("cancel"),
                                  membersText("remove"), true});
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return;
    // The base URL is read only after the confirmation, so the request uses the community current
    // at that moment and not when the dialog opened.
    QCoro::Task<bool> removing = BotService::instance().uninstallBot(_endpoints.currentCommunityBaseUrl(),
                                                                     memberText(member, "user_id"));
    const bool removed = co_await std::move(removing);
    if (!shown)
        co_return;
    if (!removed)
        showTransientNotice(membersText("action_failed"));
    reloadSoon();
}

} // namespace belmiq
