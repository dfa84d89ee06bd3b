#pragma once

#include "core/models/bot_clan_choices.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;
class ApiConfig;
class ApiException;

// The signed-in developer's bots and whether another may be made.
struct MyBots {
    QList<Json> bots;
    bool canCreate = false;
    bool failed = false;
    QString reason; // why creating is not allowed; empty when none
};

// Why creating a bot was refused: a text key, and the limit for "bot_limit_reached".
struct BotRefusal {
    QString key;
    std::optional<qint64> limit;
};

// What a developer writes about a bot.
struct BotDraft {
    QString name;
    QString description;
    QString usage;
    QString iconUrl;
    bool isPublic = false;
    qint64 requestedPermissions = 0;
};

// Bots: the developer's own on the core server (with their secret, owner and clan), the public
// catalogue, the clans of bots in member lists, and the bots installed on a community server
// named by its base URL. Bot records are handed on as the server sent them.
class BotService {
public:
    struct Clients {
        std::function<std::shared_ptr<ApiClient>(const QString& baseUrl)> community;
        // Null before the API clients exist.
        std::function<std::shared_ptr<ApiClient>()> core;
    };

    static BotService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(BotService* service);
    static Clients clientsOf(ApiConfig& endpoints);
    explicit BotService(Clients clients);

    QCoro::Task<MyBots> listMyBotsWithAccess();
    QCoro::Task<QList<Json>> listMyBots();
    QCoro::Task<std::optional<Json>> getBot(QString botId);
    // {bots, total}.
    QCoro::Task<Json> discoverBots(std::optional<QString> query = std::nullopt, int limit = 20, int offset = 0);
    // Refusals (ApiException) are thrown for createRefusal; other failures give none.
    QCoro::Task<std::optional<Json>> createBot(BotDraft draft);
    QCoro::Task<std::optional<Json>> updateBot(QString botId, BotDraft draft);
    QCoro::Task<bool> deleteBot(QString botId);
    // None on success, else the text key of the refusal.
    QCoro::Task<std::optional<QString>> transferBot(QString botId, QString email);
    // The new secret; refusals are thrown, other failures give none.
    QCoro::Task<std::optional<QString>> rotateSecret(QString botId);
    QCoro::Task<std::optional<BotClanChoices>> clanChoices(QString botId);
    // An empty server id takes the clan off. None on success, else the text key.
    QCoro::Task<std::optional<QString>> setBotClan(QString botId, QString serverId);
    // Records the clans the bots wear; never fails, asks nothing in self-hosted mode.
    QCoro::Task<> loadBotClans(QStringList botIds);

    QCoro::Task<QList<Json>> listInstalledBots(QString baseUrl);
    // None on success, else the refusal code (the server's code or error, "network", "failed").
    QCoro::Task<std::optional<QString>> installBotOnServer(QString baseUrl, QString botId,
                                                           std::optional<qint64> permissions = std::nullopt);
    QCoro::Task<bool> uninstallBot(QString baseUrl, QString botId);
    QCoro::Task<bool> setBotPermissions(QString baseUrl, QString botId, qint64 permissions);
    // The owner may; others when their roles give Administrator or Manage Server.
    QCoro::Task<bool> canInstallBotsOn(QString baseUrl, QString ownerId);

    static QString installRefusalKey(const QString& code);
    static BotRefusal createRefusal(const ApiException& error);

private:
    std::shared_ptr<ApiClient> core() const;

    Clients _clients;
};

} // namespace belmiq
