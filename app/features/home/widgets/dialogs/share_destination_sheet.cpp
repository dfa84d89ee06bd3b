/*
 * Lets the user pick where to send shared content: their own notes, a recent destination, a
 * server's channel or a direct conversation. The constructor lists the servers at once and starts
 * load, which inserts the notes and recent rows above them and appends the conversations below. A
 * server's channels are fetched by textChannelsOf when its row is first expanded or when a recent
 * channel needs checking, and both uses share the cache in _channels. Rows that can be picked are
 * the ones entered in _destinations; clicking one stores its destination and accepts the dialog,
 * and showShareDestinationSheet hands the result to the caller.
 */
#include "features/home/widgets/dialogs/share_destination_sheet.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/dm_service.h"
#include "core/services/recent_destinations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/home/utils/share_ranking.h"
#include "shared/widgets/dialog_outcome.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kMaxRecents = 8;
// Holds each row's string key, by which rows are found and server rows recognised. The next role,
// Qt::UserRole + 2, marks a server row whose channels have been requested.
constexpr int kKeyRole = Qt::UserRole + 1;

// An empty display name counts as a missing one, so the username is shown for both.
QString displayOf(const Participant& participant) {
    return participant.displayName && !participant.displayName->isEmpty() ? *participant.displayName
                                                                          : participant.username;
}

} // namespace

// Text takes precedence over attachments. Without text, two files give "a.png, b.pdf"; with
// neither, the result is empty.
QString sharePreview(const PendingShare& share) {
    if (!share.text.isEmpty())
        return share.text;
    QStringList names;
    for (const SharedAttachment& attachment : share.attachments)
        names << attachment.fileName;
    return names.join(QStringLiteral(", "));
}

ShareDestinationSheet::ShareDestinationSheet(const PendingShare& share, QList<Server> servers,
                                             std::optional<QString> userId, bool canMessageSelf,
                                             QWidget* parent)
    : QDialog(parent)
    , _servers(std::move(servers))
    , _userId(std::move(userId))
    , _canMessageSelf(canMessageSelf) {
    setObjectName(QStringLiteral("share_destination_sheet"));
    setWindowTitle(l10n::tr(QStringLiteral("share_to")));
    // Sized from the parent's window, or from 1280 x 800 without one, which gives 520 x 480. A
    // window 400 wide gives a sheet 400 wide.
    const QSize area = parent && parent->window() ? parent->window()->size() : QSize(1280, 800);
    resize(std::min(520, area.width()), int(area.height() * 0.6));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    auto* title = new QLabel(l10n::tr(QStringLiteral("share_to")));
    title->setObjectName(QStringLiteral("share_to_title"));
    QFont bold = appFont(17);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    auto* preview = new QLabel;
    preview->setObjectName(QStringLiteral("share_preview"));
    preview->setTextFormat(Qt::PlainText);
    preview->setFont(appFont(13));
    preview->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    // Collapses line breaks and runs of spaces, so that a long or multi-line text fits the single
    // elided line. The sheet's width must already be set, because the elision measures against it.
    const QString text = sharePreview(share).simplified();
    preview->setText(QFontMetrics(preview->font()).elidedText(text, Qt::ElideRight, width() - 40));
    column->addWidget(preview);
    _list = new QTreeWidget;
    _list->setObjectName(QStringLiteral("share_destinations"));
    _list->setHeaderHidden(true);
    _list->setColumnCount(1);
    _list->setIndentation(16);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setRootIsDecorated(false);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; }"
                                        " QTreeWidget::item { padding: 7px 6px; border-radius: 6px; }"
                                        " QTreeWidget::item:hover { background: %1; }")
                             .arg(AppColors::hover().name(QColor::HexArgb)));
    column->addWidget(_list, 1);
    connect(_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Destinations are tested first, as they close the sheet. Otherwise a server row toggles,
        // recognised by its key because it has no children before its first expansion. Section
        // headers and placeholder rows match neither test, so clicking them does nothing.
        if (_destinations.contains(item))
            choose(item);
        else if (item->childCount() > 0 || item->data(0, kKeyRole).toString().startsWith(u"share_server_"))
            item->setExpanded(!item->isExpanded());
    });
    // Fires on every expansion, from a click or otherwise; fillServer ignores all but the first
    // for each row.
    connect(_list, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        const QString key = item->data(0, kKeyRole).toString();
        for (const Server& server : _servers)
            if (key == QStringLiteral("share_server_") + server.id)
                fillServer(item, server);
    });
    if (!_servers.isEmpty()) {
        section(QStringLiteral("share_servers"));
        for (const Server& server : _servers) {
            QTreeWidgetItem* item = add(nullptr, QStringLiteral("share_server_") + server.id, server.name);
            // The row starts without children. This policy makes Qt treat it as having some, so it
            // can be expanded, and expanding is what fetches the channels.
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    }
    // Comes last because the coroutine can run up to its first wait right here, and it relies on
    // the list and the server rows being in place.
    spawn(load(), this, QStringLiteral("loading share destinations"));
}

// Appends the header at the end of the list. Its flags leave it enabled but not selectable, and it
// is not entered in _destinations, so it can't be chosen.
QTreeWidgetItem* ShareDestinationSheet::section(const QString& key) {
    auto* item = new QTreeWidgetItem(_list, {l10n::tr(key).toUpper()});
    item->setData(0, kKeyRole, QStringLiteral("section_") + key);
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = appFont(11);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    item->setFont(0, font);
    item->setForeground(0, AppColors::textTertiary());
    return item;
}

// Without a parent the row goes to the end of the top level. The row can't be picked until the
// caller enters it in _destinations.
QTreeWidgetItem* ShareDestinationSheet::add(QTreeWidgetItem* parent, const QString& key, const QString& title,
                                            const QString& subtitle) {
    const QString shown = subtitle.isEmpty() ? title : title + QStringLiteral("  ·  ") + subtitle;
    auto* item = parent ? new QTreeWidgetItem(parent, {shown}) : new QTreeWidgetItem(_list, {shown});
    item->setData(0, kKeyRole, key);
    item->setFont(0, appFont(14));
    return item;
}

// Walks the whole tree, including channels under servers, and returns nullptr when no key matches.
// A conversation shown both as recent and as a direct message has two keys, "share_recent_" and
// "share_dm_" plus its id, so each row can be found separately.
QTreeWidgetItem* ShareDestinationSheet::row(const QString& key) const {
    for (QTreeWidgetItemIterator it(_list); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key)
            return *it;
    return nullptr;
}

// The conversation's own name wins; otherwise the other participants are joined, such as "Ann,
// Ben". With no user id nobody is left out, and with nobody else in the conversation the general
// label is used.
QString ShareDestinationSheet::conversationName(const Conversation& conversation) const {
    if (conversation.name && !conversation.name->isEmpty())
        return *conversation.name;
    QStringList others;
    for (const Participant& participant : conversation.participants)
        if (!_userId || participant.userId != *_userId)
            others << displayOf(participant);
    return others.isEmpty() ? l10n::tr(QStringLiteral("direct_messages")) : others.join(QStringLiteral(", "));
}

// The server's text channels the user may read, in its order; empty when the fetch fails.
QCoro::Task<QList<Channel>> ShareDestinationSheet::textChannelsOf(Server server) {
    // A reference into the map, to be used only before the wait below: another call may insert an
    // entry meanwhile and move this one.
    std::shared_ptr<std::optional<QList<Channel>>>& cached = _channels[server.id];
    if (cached && *cached)
        co_return **cached;
    // An empty optional means not fetched yet, while an optional holding an empty list means
    // fetched with nothing to show. Only the second is returned from the cache.
    if (!cached)
        cached = std::make_shared<std::optional<QList<Channel>>>();
    // This copy of the pointer keeps the result's storage alive through the request, even if the
    // sheet and its map are destroyed. Nothing after the wait touches a member.
    const std::shared_ptr<std::optional<QList<Channel>>> slot = cached;
    QList<Channel> channels;
    try {
        auto fetching = ApiConfig::instance().apiClientFor(server.apiUrl)->get(QStringLiteral("/channels"));
        const Json answer = co_await fetching;
        // Keeps top-level text channels. A channel that does not state hasAccess counts as
        // readable; only an explicit false drops it.
        for (const Channel& channel : JsonReader(answer).list<Channel>("channels", &Channel::fromJson))
            if (channel.isText() && !channel.parentChannelId && channel.hasAccess.value_or(true))
                channels.append(channel);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error loading a server's channels to share to: ") + errorText(error));
    }
    // A failed fetch stays failed while the sheet is open.
    *slot = channels;
    co_return channels;
}

void ShareDestinationSheet::fillServer(QTreeWidgetItem* item, const Server& server) {
    // Set before the request starts, so collapsing and expanding again neither adds a second
    // loading row nor repeats the fetch.
    if (item->data(0, Qt::UserRole + 2).toBool())
        return;
    item->setData(0, Qt::UserRole + 2, true);
    auto* waiting = new QTreeWidgetItem(item, {l10n::tr(QStringLiteral("loading"))});
    waiting->setFlags(Qt::ItemIsEnabled);
    QPointer<ShareDestinationSheet> self(this);
    spawn<QList<Channel>>(
        textChannelsOf(server), this, QStringLiteral("loading a server's channels"),
        [this, self, item, server](QList<Channel> channels) {
            // The item belongs to the sheet's tree, so it may be touched only while the sheet
            // exists.
            if (!self)
                return;
            // Removes the loading row before the results go in. takeChildren only detaches the
            // children, so they have to be deleted here.
            qDeleteAll(item->takeChildren());
            if (channels.isEmpty()) {
                auto* none = new QTreeWidgetItem(item, {l10n::tr(QStringLiteral("share_no_destinations"))});
                none->setFlags(Qt::ItemIsEnabled);
                return;
            }
            for (const Channel& channel : channels) {
                QTreeWidgetItem* row = add(item, QStringLiteral("share_channel_") + channel.id,
                                           QStringLiteral("# ") + channel.name);
                _destinations.insert(row, ShareDestination{server, channel, std::nullopt, false});
            }
        });
}

QCoro::Task<> ShareDestinationSheet::load() {
    QPointer<ShareDestinationSheet> self(this);
    const std::optional<QList<Conversation>> loaded = co_await DMService::instance().loadConversations();
    if (!self)
        co_return;
    const QList<RecentDestination> recents = co_await RecentDestinations::instance().load();
    if (!self)
        co_return;
    const QList<Conversation> conversations = loaded.value_or(QList<Conversation>{});
    // The next insertion position at the top of the list. With a notes row and two recents, notes
    // go to 0, the header to 1 and the recents to 2 and 3, which pushes the servers down to start
    // at 4.
    int at = 0;
    // This row appears even when the conversations could not be loaded. The user's name is then
    // unknown, so the subtitle alone serves as the title, and the destination carries no
    // conversation, with its last field true to say so.
    if (_canMessageSelf) {
        std::optional<Conversation> notes;
        QString name;
        for (const Conversation& conversation : conversations) {
            if (conversation.isSelf)
                notes = conversation;
            for (const Participant& participant : conversation.participants)
                if (name.isEmpty() && _userId && participant.userId == *_userId)
                    name = displayOf(participant);
        }
        const QString title =
            name.isEmpty() ? l10n::tr(QStringLiteral("share_self_subtitle"))
                           : l10n::trArgs(QStringLiteral("dm_self_name"), {{QStringLiteral("name"), name}});
        auto* item =
            new QTreeWidgetItem({name.isEmpty() ? title
                                                : title + QStringLiteral("  ·  ") +
                                                      l10n::tr(QStringLiteral("share_self_subtitle"))});
        item->setData(0, kKeyRole, QStringLiteral("share_self"));
        item->setFont(0, appFont(14));
        _list->insertTopLevelItem(at++, item);
        _destinations.insert(item, ShareDestination{std::nullopt, std::nullopt, notes, !notes});
    }
    // Both are needed for the recent and direct-message sections.
    if (loaded) {
        // Recent channels on servers that are not in this sheet are dropped before ranking. The
        // server lookup further down is dereferenced without a check, so it depends on this
        // filter.
        QSet<QString> serverIds;
        for (const Server& server : _servers)
            serverIds.insert(server.id);
        QList<RecentDestination> usable;
        for (const RecentDestination& recent : recents)
            if (recent.kind == RecentDestination::Kind::conversation || serverIds.contains(recent.serverId))
                usable.append(recent);
        // Rows are collected before any is inserted, because checking channels may leave none, and
        // the header must then not appear.
        QList<QTreeWidgetItem*> recentRows;
        for (const RankedShareTarget& candidate : rankShareDestinations(conversations, usable)) {
            // Checked before a candidate is examined, so no server's channels are fetched once
            // eight rows are found.
            if (recentRows.size() == kMaxRecents)
                break;
            if (candidate.conversation) {
                auto* item = new QTreeWidgetItem({conversationName(*candidate.conversation)});
                item->setData(0, kKeyRole, QStringLiteral("share_recent_") + candidate.conversation->id);
                _destinations.insert(
                    item, ShareDestination{std::nullopt, std::nullopt, candidate.conversation, false});
                recentRows.append(item);
                continue;
            }
            const auto server = std::find_if(_servers.begin(), _servers.end(),
                                             [&](const Server& s) { return s.id == candidate.serverId; });
            // Candidates are awaited one after another to keep the ranking order. A second recent
            // from the same server finds the list in the cache and sends no request.
            const QList<Channel> channels = co_await textChannelsOf(*server);
            if (!self)
                co_return;
            // A deleted channel, or one no longer readable, gives way to the next candidate.
            const auto channel = std::find_if(channels.begin(), channels.end(),
                                              [&](const Channel& c) { return c.id == candidate.channelId; });
            if (channel == channels.end())
                continue;
            auto* item = new QTreeWidgetItem(
                {QStringLiteral("#") + channel->name + QStringLiteral("  ·  ") + server->name});
            item->setData(0, kKeyRole, QStringLiteral("share_recent_") + channel->id);
            _destinations.insert(item, ShareDestination{*server, *channel, std::nullopt, false});
            recentRows.append(item);
        }
        if (!recentRows.isEmpty()) {
            // section appends the header below the servers, so it is taken out and inserted again
            // at the top position.
            QTreeWidgetItem* header = section(QStringLiteral("share_recent"));
            _list->takeTopLevelItem(_list->indexOfTopLevelItem(header));
            _list->insertTopLevelItem(at++, header);
            for (QTreeWidgetItem* item : recentRows) {
                item->setFont(0, appFont(14));
                _list->insertTopLevelItem(at++, item);
            }
        }
        // Uses the full list of recents, not the filtered one. These rows are appended, which
        // places them below the servers.
        const QList<Conversation> sorted = sortShareDms(conversations, recents);
        if (!sorted.isEmpty()) {
            section(QStringLiteral("direct_messages"));
            for (const Conversation& conversation : sorted) {
                QTreeWidgetItem* item = add(nullptr, QStringLiteral("share_dm_") + conversation.id,
                                            conversationName(conversation));
                _destinations.insert(item, ShareDestination{std::nullopt, std::nullopt, conversation, false});
            }
        }
    }
    // Reached also when the conversations could not be loaded, so it means that loading has
    // finished, not that it succeeded.
    _loaded = true;
}

// The destination is stored before accept, since accepting lets the waiting caller go on and read
// it.
void ShareDestinationSheet::choose(QTreeWidgetItem* item) {
    _chosen = _destinations.value(item);
    accept();
}

QCoro::Task<std::optional<ShareDestination>> showShareDestinationSheet(QWidget* parent, PendingShare share,
                                                                       QList<Server> servers,
                                                                       std::optional<QString> userId,
                                                                       bool canMessageSelf) {
    auto* sheet =
        new ShareDestinationSheet(share, std::move(servers), std::move(userId), canMessageSelf, parent);
    // The sheet does not delete itself on closing, so its choice can still be read afterwards. It
    // may, however, be destroyed along with its parent during the wait; the pointer is then null,
    // the result is empty and the delete below does nothing.
    QPointer<ShareDestinationSheet> shown(sheet);
    co_await openDialogAndWait(sheet);
    const std::optional<ShareDestination> chosen = shown ? shown->chosen() : std::nullopt;
    delete shown.data();
    co_return chosen;
}

} // namespace belmiq
