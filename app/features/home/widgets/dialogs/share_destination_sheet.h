#pragma once

#include "core/models/channel.h"
#include "core/models/conversation.h"
#include "core/models/server.h"
#include "core/services/pending_share_inbox.h"

#include <QDialog>
#include <QHash>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace belmiq {

struct RecentDestination;

// Where a share goes: a server's channel, a conversation, or notes to self before its
// conversation is known.
struct ShareDestination {
    std::optional<Server> server;
    std::optional<Channel> channel;
    std::optional<Conversation> conversation;
    bool notesToSelf = false;
};

// The text a share previews: its text, else its files' names.
QString sharePreview(const PendingShare& share);

// Asks where a share goes: notes to self, the recent destinations, every server's text
// channels (each server's fetched once, when it is first shown or opened) and the
// conversations. A pick closes it with its destination.
class ShareDestinationSheet : public QDialog {
    Q_OBJECT
public:
    ShareDestinationSheet(const PendingShare& share, QList<Server> servers, std::optional<QString> userId,
                          bool canMessageSelf, QWidget* parent = nullptr);

    const std::optional<ShareDestination>& chosen() const { return _chosen; }
    QTreeWidget* list() const { return _list; }
    // The rows by their keys ("share_self", "share_recent_<id>", "share_server_<id>", ...).
    QTreeWidgetItem* row(const QString& key) const;
    bool isLoaded() const { return _loaded; }

private:
    QCoro::Task<> load();
    QCoro::Task<QList<Channel>> textChannelsOf(Server server);
    void fillServer(QTreeWidgetItem* item, const Server& server);
    QTreeWidgetItem* section(const QString& key);
    QTreeWidgetItem* add(QTreeWidgetItem* parent, const QString& key, const QString& title,
                         const QString& subtitle = {});
    void choose(QTreeWidgetItem* item);
    QString conversationName(const Conversation& conversation) const;

    QList<Server> _servers;
    std::optional<QString> _userId;
    bool _canMessageSelf;
    QTreeWidget* _list;
    QHash<QTreeWidgetItem*, ShareDestination> _destinations;
    QHash<QString, std::shared_ptr<std::optional<QList<Channel>>>> _channels; // by server id; none: fetching
    std::optional<ShareDestination> _chosen;
    bool _loaded = false;
};

// Opens the sheet for the share; none when it was dismissed.
QCoro::Task<std::optional<ShareDestination>> showShareDestinationSheet(QWidget* parent, PendingShare share,
                                                                       QList<Server> servers,
                                                                       std::optional<QString> userId,
                                                                       bool canMessageSelf);

} // namespace belmiq
