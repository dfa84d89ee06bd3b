#pragma once

#include "core/models/channel.h"
#include "core/models/server.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;
class ApiConfig;

// A channel list, or a load that failed (an empty list then, so callers can tell the two apart).
struct ChannelLoadResult {
    QList<Channel> channels;
    bool failed = false;
};

// The signed-in member's permission bits in a channel; 0 with `failed` when the request failed.
struct ChannelPermissionsResult {
    qint64 permissions = 0;
    bool failed = false;
};

// A created channel, or none with whether the server refused it for the member's rights (403),
// so the dialog can say why.
struct ChannelCreation {
    std::optional<Channel> channel;
    bool refusedForRights = false;
};

// Who may see a channel: everyone, or the listed users.
struct ChannelViewers {
    bool everyone = false;
    QSet<QString> userIds; // empty and meaningless when `everyone`
};

// The channels, categories and threads of the selected community server.
class ChannelService {
public:
    // Over the process's endpoints unless a test installed another one.
    static ChannelService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(ChannelService* service);
    explicit ChannelService(ApiConfig& endpoints);

    // Never throw.
    QCoro::Task<ChannelLoadResult> loadChannelsResult();
    QCoro::Task<QList<Channel>> loadChannels();
    QCoro::Task<std::optional<Channel>> getChannel(QString channelId);
    QCoro::Task<ChannelCreation> createChannel(std::optional<QString> categoryId, QString name, QString type,
                                               QString visibility);
    // Only the given fields are sent; none given: none, without a request.
    struct ChannelChanges {
        std::optional<QString> name;
        std::optional<QString> visibility;
        std::optional<QString> categoryId;
        std::optional<qint64> position;
        std::optional<QString> topic;
    };
    QCoro::Task<std::optional<Channel>> updateChannel(QString channelId, ChannelChanges changes);
    QCoro::Task<bool> deleteChannel(QString channelId);
    QCoro::Task<ChannelPermissionsResult> getMyChannelPermissionsResult(QString channelId);
    // The one operation whose failures reach the caller.
    QCoro::Task<ChannelViewers> getChannelViewers(QString channelId);

    QCoro::Task<QList<Category>> loadCategories();
    QCoro::Task<std::optional<Category>> createCategory(QString name);
    QCoro::Task<std::optional<Category>> updateCategory(QString categoryId, std::optional<QString> name,
                                                        std::optional<qint64> position);
    QCoro::Task<bool> deleteCategory(QString categoryId);

    QCoro::Task<std::optional<Channel>> createThread(QString name, QString parentChannelId,
                                                     std::optional<QString> threadStarterMessageId = std::nullopt);
    // The pinned threads of a channel, as the channel list shows them.
    QCoro::Task<QList<Channel>> loadThreadsForChannel(QString parentChannelId);
    // Every thread of the server.
    QCoro::Task<QList<Channel>> loadAllThreads();
    QCoro::Task<bool> closeThread(QString threadId);
    QCoro::Task<bool> pinThread(QString threadId, bool pinned);

private:
    std::shared_ptr<ApiClient> api() const;
    QCoro::Task<std::optional<Channel>> channelAnswer(QString label, QCoro::Task<Json> request);
    QCoro::Task<QList<Channel>> threadList(QString label, QCoro::Task<Json> request);
    QCoro::Task<bool> accepted(QString label, QCoro::Task<Json> request);

    ApiConfig& _endpoints;
};

} // namespace belmiq
