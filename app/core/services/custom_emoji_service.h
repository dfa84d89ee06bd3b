#pragma once

#include "core/api/shared_result.h"
#include "core/models/custom_emoji.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;
class ApiConfig;

// An image to upload as a custom emoji.
struct EmojiUpload {
    QString name;
    QByteArray bytes;
    QString fileName;
    QString mimeType;
};

// Custom emojis: the user's personal ones (core server), the selected server's and those of
// every server listed so far; which of them the composer offers by the server's policy;
// shortcodes turned into tokens; and unknown token ids resolved in batches (one request per
// server and event-loop turn, 100 ids each) into one bounded cache, remembering ids nobody has.
class CustomEmojiService : public QObject {
    Q_OBJECT
public:
    struct Clients {
        std::function<std::shared_ptr<ApiClient>(const QString& baseUrl)> community;
        std::function<std::shared_ptr<ApiClient>()> core; // null before the API clients exist
        std::function<std::shared_ptr<ApiClient>()> selected;
        std::function<QString()> currentCommunityUrl;
    };

    static constexpr qsizetype kCacheLimit = 800;
    static constexpr qsizetype kMissingLimit = 800;
    static constexpr qsizetype kResolveChunk = 100;

    static CustomEmojiService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(CustomEmojiService* service);
    static Clients clientsOf(ApiConfig& endpoints);
    explicit CustomEmojiService(Clients clients, QObject* parent = nullptr);

    // The selected server's policy, as its settings and emoji list last said.
    bool allowPersonalEmojis = true;
    bool allowExternalEmojis = true;
    qint64 serverEmojiLimit = 0;
    bool canManageServerEmojis = false;

    // Failures of these reach the caller.
    QCoro::Task<QList<CustomEmoji>> listPersonal();
    QCoro::Task<QList<CustomEmoji>> listServer();
    QCoro::Task<CustomEmoji> uploadPersonal(EmojiUpload upload);
    QCoro::Task<CustomEmoji> uploadServer(EmojiUpload upload);
    QCoro::Task<> deletePersonal(QString emojiId);
    QCoro::Task<> deleteServer(QString emojiId);
    // The emojis of each community, one after another; a failing one is skipped.
    QCoro::Task<> loadAllServers(QStringList apiUrls);

    void addToOwned(const QList<CustomEmoji>& emojis);
    void primeCache(const QList<CustomEmoji>& emojis);
    // What the picker offers: with the flag personal and all servers' emojis, else the
    // selected server's, then personal and other servers' ones as the policy allows.
    QList<CustomEmoji> cachedEmojis(bool includeAllServers) const;
    // ":name:" of an offered emoji becomes its token; tokens already there stay as they are.
    QString resolveShortcodes(const QString& text, bool includeAllServers = false) const;

    std::optional<CustomEmoji> fromCache(const QString& emojiId) const;
    bool isMissing(const QString& emojiId) const { return _missing.contains(emojiId); }
    qsizetype cacheSize() const { return _cache.size(); }
    // The asked emojis that were neither cached nor known missing, once resolved.
    QCoro::Task<QList<CustomEmoji>> resolve(QStringList emojiIds);
    QCoro::Task<QList<CustomEmoji>> resolveFromServer(QString serverId, QStringList emojiIds);

signals:
    // Resolved or listed emojis entered the cache; delivered on a later turn of the event loop.
    void cacheChanged();

private:
    // Emojis by id in insertion order.
    class OrderedEmojis {
    public:
        bool contains(const QString& id) const { return _byId.contains(id); }
        std::optional<CustomEmoji> value(const QString& id) const;
        void insert(const CustomEmoji& emoji); // an id already present keeps its place
        void remove(const QString& id);
        void clear();
        qsizetype size() const { return _order.size(); }
        const QStringList& ids() const { return _order; }
        QList<CustomEmoji> values() const;

    private:
        QStringList _order;
        QHash<QString, CustomEmoji> _byId;
    };
    struct ResolveBatch {
        QStringList ids;
        QSet<QString> asked;
        std::shared_ptr<SharedResult<QList<CustomEmoji>>> result = std::make_shared<SharedResult<QList<CustomEmoji>>>();
    };

    std::shared_ptr<ApiClient> core() const;
    void insertIntoCache(const CustomEmoji& emoji);
    void markMissing(const QString& emojiId);
    void announceCacheChange();
    bool isUnresolved(const QString& emojiId) const { return !_cache.contains(emojiId) && !_missing.contains(emojiId); }
    QCoro::Task<QList<CustomEmoji>> resolveThrough(QString serverKey, QStringList emojiIds);
    QCoro::Task<> flush(QString serverKey, std::shared_ptr<ResolveBatch> batch);
    QCoro::Task<QList<CustomEmoji>> fetchChunk(QString serverKey, QStringList emojiIds);
    QCoro::Task<std::optional<QString>> apiUrlOf(QString serverId);
    QCoro::Task<std::optional<QString>> selectedServerId();
    QCoro::Task<CustomEmoji> upload(std::shared_ptr<ApiClient> client, EmojiUpload upload);

    Clients _clients;
    OrderedEmojis _ownedPersonal;
    OrderedEmojis _ownedServer;
    OrderedEmojis _ownedAllServers;
    OrderedEmojis _cache;
    QStringList _missingOrder;
    QSet<QString> _missing;
    QHash<QString, std::shared_ptr<ResolveBatch>> _batches; // "" is the core server
    QHash<QString, QString> _serverApiUrls;
    QHash<QString, std::shared_ptr<SharedResult<std::optional<QString>>>> _apiUrlLookups;
    std::optional<std::pair<QString, QString>> _selectedServer; // base URL, server id
};

} // namespace belmiq
