/*
 * Wraps the bot endpoints of two kinds of server: the core API, for a user's own bots, discovery,
 * secrets and clans, and a community server chosen by base URL, for installed bots and their
 * permissions. Methods fetch their client when called, await the request and turn most failures
 * into a plain result such as an empty list, false or a text key. createBot(), updateBot() and
 * rotateSecret() are the exceptions: they let an ApiException through. Parameters of the
 * coroutines are taken by value, because a reference could dangle once the caller has moved on
 * during a suspension.
 */
#include "core/services/bot_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/models/cosmetic_cache_hooks.h"
#include "core/models/member.h"
#include "core/models/permissions.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"

#include <QSet>

namespace belmiq {

namespace {

// Not owned: whoever installs a service keeps it alive and sets this back to null before
// destroying it. While it is null, instance() falls back to the process-wide service.
BotService* installedBotService = nullptr;

// Only the id is passed through pathSegment(); the rest is appended as it is, so it must start
// with a slash. Id "b1" with "/clan" gives "/bots/b1/clan".
QString botPath(const QString& botId, const QString& rest = QString()) {
    return QStringLiteral("/bots/") + pathSegment(botId) + rest;
}

QList<Json> botRecordsOf(const Json& answer) {
    QList<Json> bots;
    // Elements that are not objects are skipped, so callers can read fields from each record
    // without checking its type.
    for (const Json& bot : JsonReader(answer).array("bots"))
        if (bot.is_object())
            bots.append(bot);
    return bots;
}

std::optional<Json> botRecord(const Json& answer) {
    if (!answer.is_object())
        return std::nullopt;
    return answer;
}

Json draftBody(const BotDraft& draft, bool keepEmptyTexts) {
    Json body = {{"name", draft.name}};
    const std::pair<const char*, const QString*> texts[] = {
        {"description", &draft.description}, {"usage", &draft.usage}, {"icon_url", &draft.iconUrl}};
    // On creation empty texts are left out. On an update they are sent, because an empty string is
    // how the user clears a description, usage or icon that was set before.
    for (const auto& [key, text] : texts)
        if (keepEmptyTexts || !text->isEmpty())
            body[key] = *text;
    body["is_public"] = draft.isPublic;
    body["requested_permissions"] = draft.requestedPermissions;
    return body;
}

} // namespace

BotService& BotService::instance() {
    if (installedBotService)
        return *installedBotService;
    // Built on the first call that finds no installed service, so a service installed before that
    // keeps ApiConfig from being touched here.
    static BotService process(clientsOf(ApiConfig::instance()));
    return process;
}

void BotService::setInstance(BotService* service) {
    installedBotService = service;
}

BotService::Clients BotService::clientsOf(ApiConfig& endpoints) {
    // The lambdas hold a reference to the endpoints, which must outlive the service. They look the
    // client up on each call instead of keeping one, so a client that ApiConfig replaces later is
    // picked up.
    return {[&endpoints](const QString& baseUrl) { return endpoints.apiClientFor(baseUrl); },
            [&endpoints] { return endpoints.coreApi(); }};
}

BotService::BotService(Clients clients) : _clients(std::move(clients)) {}

std::shared_ptr<ApiClient> BotService::core() const {
    std::shared_ptr<ApiClient> client = _clients.core();
    // Thrown as a network error so that a missing client takes the same path as an unreachable
    // server. Callers therefore call core() inside their try block.
    if (!client)
        throw NetworkException(QStringLiteral("the core API is not set up"));
    return client;
}

QCoro::Task<MyBots> BotService::listMyBotsWithAccess() {
    try {
        auto listing = core()->get(QStringLiteral("/bots/mine"));
        const Json answer = co_await listing;
        const JsonReader reader(answer);
        MyBots mine;
        mine.bots = botRecordsOf(answer);
        // An answer that does not mention can_create counts as permission; the server still
        // decides when the bot is created.
        mine.canCreate = reader.optBool("can_create").value_or(true);
        mine.reason = reader.optText("reason").value_or(QString());
        // The handlers below are tried in order. An error answered by the server ends without a
        // log line, while network and other errors are logged; all of them reach the fallback
        // result after the block.
        co_return mine;
    } catch (const ApiException&) {
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in listMyBots: ") + error.toString());
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error listing my bots: ") + errorText(error));
    }
    co_return MyBots{{}, false, true, {}};
}

QCoro::Task<QList<Json>> BotService::listMyBots() {
    auto listing = listMyBotsWithAccess();
    const MyBots mine = co_await listing;
    co_return mine.bots;
}

QCoro::Task<std::optional<Json>> BotService::getBot(QString botId) {
    // An empty id would turn the path into "/bots/", which names no bot, so no request is made.
    if (botId.isEmpty())
        co_return std::nullopt;
    try {
        auto fetching = core()->get(botPath(botId));
        const Json answer = co_await fetching;
        co_return botRecord(answer);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error loading bot ") + botId + QStringLiteral(": ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<Json> BotService::discoverBots(std::optional<QString> query, int limit, int offset) {
    QList<std::pair<QString, QString>> params{{QStringLiteral("limit"), QString::number(limit)},
                                              {QStringLiteral("offset"), QString::number(offset)}};
    if (query && !query->isEmpty())
        params.append({QStringLiteral("q"), *query});
    try {
        auto fetching = core()->get(QStringLiteral("/bots/discover"), params);
        const Json answer = co_await fetching;
        Json bots = Json::array();
        for (const Json& bot : botRecordsOf(answer))
            bots.push_back(bot);
        // The total is the number the server reports, not the size of this page: with limit 20 the
        // list may hold 20 records while total says 57. A missing total reads as 0.
        co_return Json{{"bots", bots}, {"total", JsonReader(answer).optInteger("total").value_or(0)}};
    } catch (const ApiException&) {
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in discoverBots: ") + error.toString());
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error discovering bots: ") + errorText(error));
    }
    // Same shape as a successful answer, so callers can read both keys without checking. It also
    // means that a failure looks like a search with no hits.
    co_return Json{{"bots", Json::array()}, {"total", 0}};
}

QCoro::Task<std::optional<Json>> BotService::createBot(BotDraft draft) {
    try {
        auto creating = core()->post(QStringLiteral("/bots"), draftBody(draft, false));
        const Json answer = co_await creating;
        co_return botRecord(answer);
    } catch (const ApiException&) {
        // Passed on so the caller can tell the user why, for example through createRefusal(). An
        // empty result is left for the other failures and for an answer that is not an object.
        throw;
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in createBot: ") + error.toString());
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error creating bot: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> BotService::updateBot(QString botId, BotDraft draft) {
    try {
        // The draft is sent whole, empty texts included, so it has to hold the values to keep as
        // well as the changed ones.
        auto updating = core()->patch(botPath(botId), draftBody(draft, true));
        const Json answer = co_await updating;
        co_return botRecord(answer);
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error updating bot: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> BotService::deleteBot(QString botId) {
    try {
        auto deleting = core()->remove(botPath(botId));
        co_await deleting;
        // Reaching this line is the proof of success; the answer's content is not looked at.
        co_return true;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error deleting bot: ") + errorText(error));
    }
    co_return false;
}

// An empty result means the transfer went through; otherwise the text is the key of the message to
// show.
QCoro::Task<std::optional<QString>> BotService::transferBot(QString botId, QString email) {
    try {
        auto transferring = core()->post(botPath(botId, QStringLiteral("/transfer")), Json{{"email", email}});
        co_await transferring;
        co_return std::nullopt;
    } catch (const ApiException& error) {
        debugPrint(QStringLiteral("Error transferring bot: ") + error.toString());
        // Only these two codes have a message of their own. Any other refusal leaves the handler
        // and ends at "action_failed", as do network errors.
        if (error.code == QLatin1String("no_such_account"))
            co_return QStringLiteral("bot_transfer_no_account");
        if (error.code == QLatin1String("guest_account"))
            co_return QStringLiteral("bot_transfer_guest");
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error transferring bot: ") + errorText(error));
    }
    co_return QStringLiteral("action_failed");
}

QCoro::Task<std::optional<QString>> BotService::rotateSecret(QString botId) {
    try {
        auto rotating = core()->post(botPath(botId, QStringLiteral("/rotate-secret")));
        const Json answer = co_await rotating;
        // Empty when the answer has no secret text, so an empty result does not prove that the old
        // secret still works.
        co_return JsonReader(answer).optText("secret");
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error rotating bot secret: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<BotClanChoices>> BotService::clanChoices(QString botId) {
    try {
        auto fetching = core()->get(botPath(botId, QStringLiteral("/clan")));
        const Json answer = co_await fetching;
        co_return BotClanChoices::fromJson(answer);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error loading clan choices: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> BotService::setBotClan(QString botId, QString serverId) {
    try {
        const QString path = botPath(botId, QStringLiteral("/clan"));
        // An empty server id means leaving the clan: it sends a DELETE, while any other id is sent
        // with PUT to the same path.
        auto setting = serverId.isEmpty() ? core()->remove(path) : core()->put(path, Json{{"server_id", serverId}});
        co_await setting;
    } catch (const ApiException& error) {
        if (error.code == QLatin1String("CLAN_NO_TAG"))
            co_return QStringLiteral("bot_clan_refused_no_tag");
        if (error.code == QLatin1String("BOT_NOT_IN_COMMUNITY"))
            co_return QStringLiteral("bot_clan_refused_not_in");
        co_return QStringLiteral("action_failed");
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error setting bot clan: ") + errorText(error));
        co_return QStringLiteral("action_failed");
    }
    // Refreshes the clan data held for this bot after the change. loadBotClans() handles its own
    // request errors, so a failed refresh still counts as a successful change here.
    auto reloading = loadBotClans({botId});
    co_await reloading;
    co_return std::nullopt;
}

QCoro::Task<> BotService::loadBotClans(QStringList botIds) {
    QStringList distinct;
    QSet<QString> seen;
    // Drops empty and repeated ids but keeps the order of first appearance: "a", "", "b", "a"
    // becomes "a", "b".
    for (const QString& id : botIds)
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    // With nothing to ask for the request is skipped, which also makes an empty list a valid
    // argument.
    if (distinct.isEmpty() || AppModeController::isRivovur())
        co_return;
    try {
        Json ids = Json::array();
        for (const QString& id : distinct)
            ids.push_back(id);
        auto loading = core()->post(QStringLiteral("/bots/clans"), Json{{"bot_ids", std::move(ids)}});
        const Json answer = co_await loading;
        const auto clans = answer.find("clans");
        // The requested ids go along with the answer, so the receiver can tell an id that was
        // asked for but is absent from one that was never asked for. An answer without "clans" is
        // handed over as a null value.
        applyBotClans(distinct, clans != answer.end() ? *clans : Json());
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error loading bot clans: ") + errorText(error));
    }
}

QCoro::Task<QList<Json>> BotService::listInstalledBots(QString baseUrl) {
    try {
        auto listing = _clients.community(baseUrl)->get(QStringLiteral("/bots"));
        const Json answer = co_await listing;
        co_return botRecordsOf(answer);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error listing installed bots: ") + errorText(error));
    }
    co_return QList<Json>();
}

// An empty result means installed; otherwise it is a code that installRefusalKey() can turn into a
// message key.
QCoro::Task<std::optional<QString>> BotService::installBotOnServer(QString baseUrl, QString botId,
                                                                   std::optional<qint64> permissions) {
    Json body = {{"bot_id", botId}};
    // Left out when the caller gives no value, which is different from sending 0.
    if (permissions)
        body["permissions"] = *permissions;
    try {
        auto installing = _clients.community(baseUrl)->post(QStringLiteral("/bots/install"), std::move(body));
        co_await installing;
        co_return std::nullopt;
    } catch (const ApiException& error) {
        debugPrint(QStringLiteral("Error installing bot: ") + error.toString());
        // The error's code is preferred; its error text stands in when the server sent no code.
        co_return error.code.value_or(error.error);
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in installBotOnServer: ") + error.toString());
        co_return QStringLiteral("network");
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error installing bot: ") + errorText(error));
    }
    co_return QStringLiteral("failed");
}

QCoro::Task<bool> BotService::uninstallBot(QString baseUrl, QString botId) {
    try {
        auto removing = _clients.community(baseUrl)->remove(botPath(botId));
        co_await removing;
        co_return true;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error uninstalling bot: ") + errorText(error));
    }
    co_return false;
}

QCoro::Task<bool> BotService::setBotPermissions(QString baseUrl, QString botId, qint64 permissions) {
    try {
        auto changing = _clients.community(baseUrl)->patch(botPath(botId), Json{{"permissions", permissions}});
        co_await changing;
        co_return true;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error changing bot permissions: ") + errorText(error));
    }
    co_return false;
}

QCoro::Task<bool> BotService::canInstallBotsOn(QString baseUrl, QString ownerId) {
    // The owner is recognised without a request. An empty owner id skips this shortcut, so an
    // unknown owner cannot match a user id that is empty too.
    if (!ownerId.isEmpty() && TokenManager::instance().currentUserId() == ownerId)
        co_return true;
    try {
        auto asking = _clients.community(baseUrl)->get(QStringLiteral("/members/me"));
        const Json answer = co_await asking;
        const Member member = Member::fromJson(answer);
        const qint64 mask = effectiveMemberPermissions(false, &member);
        // Either permission is enough. A failed request or an unreadable answer ends in false, so
        // a doubtful case does not offer the install.
        co_return (mask & permission::administrator) != 0 || (mask & permission::manageServer) != 0;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("canInstallBotsOn check failed: ") + errorText(error));
    }
    co_return false;
}

// Only the two known codes get their own text. "bot_is_private" gives "bot_install_private", while
// "network" and "failed" from installBotOnServer() both give "action_failed".
QString BotService::installRefusalKey(const QString& code) {
    const QString trimmed = code.trimmed();
    if (trimmed == QLatin1String("bot_is_private"))
        return QStringLiteral("bot_install_private");
    if (trimmed == QLatin1String("bots_not_enabled"))
        return QStringLiteral("bot_install_not_enabled");
    return QStringLiteral("action_failed");
}

BotRefusal BotService::createRefusal(const ApiException& error) {
    const QString tooMany = QStringLiteral("too_many_bots");
    // Tested before the status, so a 400 that carries this code is reported as the limit and not
    // as a rejected draft. With a limit of 5 in the body the result is "bot_limit_reached" and 5.
    if (error.code == tooMany || error.error == tooMany) {
        std::optional<qint64> limit;
        if (error.body.is_object()) {
            const auto value = error.body.find("limit");
            // A limit that is missing or not a number stays empty; the refusal itself is still
            // reported.
            if (value != error.body.end() && value->is_number())
                limit = jsonLooseInt(*value);
        }
        return {QStringLiteral("bot_limit_reached"), limit};
    }
    if (error.status == 400)
        return {QStringLiteral("bot_create_rejected"), std::nullopt};
    return {QStringLiteral("action_failed"), std::nullopt};
}

} // namespace belmiq
