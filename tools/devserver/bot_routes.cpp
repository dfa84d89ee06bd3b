/*
 * Serves the developers' bots, the installed ones and their interactions from one shared state:
 * developer records in demo.bots, installs and interactions in community.botInstalls. Route
 * handlers run inside guarded, which hands them the caller's claims. Changes to a developer's own
 * bot then pass through withOwnedBot, while changes to an install need the manage-server right.
 * Installing also makes the bot a member and announces it by events. An interaction is stored,
 * pushed to its bot and read back by its invoker under its id.
 */
#include "tools/devserver/bot_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/auth_module.h"
#include "tools/devserver/bot_answer_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

constexpr int kMaxBotsPerDeveloper = 5;

// Puts a code beside the text, so that a client can tell refusals of the same status apart:
// "guest_account" and "too_many_bots" are both 403. The members of extra are merged last and would
// replace "error" or "code" under those names.
QHttpServerResponse refusal(Status status, const char* code, const QString& error, Json extra = Json::object()) {
    Json body = {{"error", error.toStdString()}, {"code", code}};
    body.update(extra);
    return jsonResponse(body, status);
}

QHttpServerResponse botNotFound() {
    return errorResponse(Status::NotFound, QStringLiteral("bot not found"));
}

// Gives "bot_" and 32 hex digits from the system's random source, 36 characters in all. Each of
// the four draws is 32 bits wide and padded to 8 digits, so 0x2f becomes "0000002f"; without the
// padding the length would vary with the numbers drawn.
QString newSecret() {
    QString secret = QStringLiteral("bot_");
    for (int i = 0; i < 4; ++i)
        secret += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return secret;
}

// As the core server keeps a secret: only its hash, so no later read can hand it out again.
std::string secretHash(const QString& secret) {
    // The text hashed is the whole secret as handed out, "bot_" included, so a comparison has to
    // hash the same text.
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex().toStdString();
}

// What others see of a bot: everything but its secret's hash.
Json publicBotRecord(const Json& bot) {
    Json record = bot;
    record.erase("secret_hash");
    return record;
}

// Gives a pointer into the stored record, or null for an unknown id. Changes made through it need
// no further store step, and it must not be used once that bot is erased from demo.bots.
Json* developerBot(const RouteContext& c, const QString& botId) {
    const auto it = c.demo.bots.find(botId.toStdString());
    return it == c.demo.bots.end() ? nullptr : &*it;
}

int botsOwnedBy(const RouteContext& c, const QString& userId) {
    int count = 0;
    for (const Json& bot : c.demo.bots)
        count += textMember(bot, "owner_id") == userId ? 1 : 0;
    return count;
}

// The draft fields of a create or update body; none when the name is missing.
std::optional<Json> botDraftOf(const Json& body) {
    // Trimmed before it is measured: "  Dice  " becomes "Dice", and a name of blanks alone counts
    // as missing. The limit counts UTF-16 units, as QString does.
    const QString name = textMember(body, "name").trimmed();
    if (name.isEmpty() || name.size() > 64)
        return std::nullopt;
    // Holds just the fields a developer may set. Others in the body, such as "id", "owner_id" or
    // "secret_hash", are not copied, so merging the draft into a record cannot touch them.
    Json draft = {{"name", name}};
    // A text left out comes out empty, so an edit replaces the whole set: a PATCH with a name
    // alone also clears the description, the usage and the icon.
    for (const char* key : {"description", "usage", "icon_url"})
        draft[key] = textMember(body, key);
    draft["is_public"] = body.value("is_public", false);
    draft["requested_permissions"] = body.value("requested_permissions", Json(0)).is_number_integer()
                                         ? body["requested_permissions"]
                                         : Json(0);
    return draft;
}

void addDeveloperBots(const RouteContext& c) {
    c.http.route("/bots/mine", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            Json mine = Json::array();
            for (const Json& bot : c.demo.bots)
                if (textMember(bot, "owner_id") == userId)
                    mine.push_back(publicBotRecord(bot));
            const bool canCreate = int(mine.size()) < kMaxBotsPerDeveloper;
            return jsonResponse({{"bots", mine},
                                 {"can_create", canCreate},
                                 {"reason", canCreate ? "" : "bot limit reached"}});
        });
    });
    c.http.route("/bots", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& create) {
            const QString userId = userIdOf(claims);
            if (claims.value("guest", false))
                return refusal(Status::Forbidden, "guest_account", QStringLiteral("guests cannot make bots"));
            if (botsOwnedBy(c, userId) >= kMaxBotsPerDeveloper)
                return refusal(Status::Forbidden, "too_many_bots", QStringLiteral("too many bots"),
                               {{"limit", kMaxBotsPerDeveloper}});
            std::optional<Json> draft = botDraftOf(jsonBody(create));
            if (!draft)
                return refusal(Status::BadRequest, "invalid_name", QStringLiteral("a name is required"));
            const std::string id = "bot-" + std::to_string(c.demo.bots.size() + 1) + "-" +
                                   std::to_string(QRandomGenerator::global()->bounded(100000));
            Json bot = *draft;
            bot["id"] = id;
            bot["owner_id"] = userId;
            const QString secret = newSecret();
            bot["secret_hash"] = secretHash(secret);
            bot["clan_server_id"] = nullptr;
            bot["created_at"] = nextTimestamp();
            c.demo.bots[id] = bot;
            // The key and secret go out in this reply only.
            Json created = publicBotRecord(bot);
            // mid(4) cuts the "bot_" prefix and left(16) keeps half of the 32 digits, which gives
            // "bk_" and 16 hex digits. It is a fresh draw and shares nothing with the secret.
            created["key"] = "bk_" + newSecret().mid(4).left(16).toStdString();
            created["secret"] = secret;
            return jsonResponse(created, Status::Created);
        });
    });
    c.http.route("/bots/discover", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest& ask) {
            const QUrlQuery query(ask.url());
            const QString text = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            Json matching = Json::array();
            for (const Json& bot : c.demo.bots)
                if (bot.value("is_public", false) &&
                    (text.isEmpty() || textMember(bot, "name").contains(text, Qt::CaseInsensitive))) {
                    Json listing = publicBotRecord(bot);
                    listing["command_count"] = bot.value("commands", Json::array()).size();
                    listing["server_count"] =
                        c.community.botInstalls.installed.contains(textMember(bot, "id")) ? 1 : 0;
                    matching.push_back(listing);
                }
            // Missing or unreadable numbers read as 0: the page then starts at the first match and
            // the limit is raised to 1. An offset of -5 becomes 0 and a limit of 500 becomes 100.
            const int offset = std::max(0, query.queryItemValue(QStringLiteral("offset")).toInt());
            const int limit = std::clamp(query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 100);
            Json page = Json::array();
            // With 25 matches, offset 20 and limit 10, the page holds matches 20 to 24 while
            // "total" stays 25. An offset past the end gives an empty page, not an error.
            for (int i = offset; i < int(matching.size()) && i < offset + limit; ++i)
                page.push_back(matching[i]);
            return jsonResponse({{"bots", page}, {"total", matching.size()}});
        });
    });
    c.http.route("/bots/clans", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest& ask) {
            Json clans = Json::object();
            for (const Json& id : jsonBody(ask).value("bot_ids", Json::array())) {
                // Ids that are not text or that name no bot are passed over, so one stale id does
                // not fail the rest. The answer is keyed by id: a repeated id gives one entry, and
                // a bot without a clan still gets its own, with a null tag.
                const Json* bot = id.is_string() ? developerBot(c, QString::fromStdString(id.get<std::string>())) : nullptr;
                if (!bot)
                    continue;
                const Json* server = c.demo.server(textMember(*bot, "clan_server_id"));
                clans[id.get<std::string>()] = {{"clan_tag", server ? server->value("clan_tag", Json()) : Json()},
                                                {"worn_banner_id", bot->value("worn_banner_id", Json())}};
            }
            return jsonResponse({{"clans", clans}});
        });
    });
}

// The developer's own bot, or the refusal.
using OwnedBotHandler = std::function<QHttpServerResponse(Json& bot, const Json& claims, const QHttpServerRequest&)>;

// Looks the bot up before comparing owners, so an unknown id gives 404 and someone else's bot 403.
// The handler gets the stored record by reference, so what it writes is kept. It runs before this
// function returns and may therefore capture the caller's locals by reference.
QHttpServerResponse withOwnedBot(const RouteContext& c, const QString& botId, const Json& claims,
                                 const QHttpServerRequest& request, const OwnedBotHandler& handler) {
    Json* bot = developerBot(c, botId);
    if (!bot)
        return botNotFound();
    if (textMember(*bot, "owner_id") != userIdOf(claims))
        return errorResponse(Status::Forbidden, QStringLiteral("not your bot"));
    return handler(*bot, claims, request);
}

// The route is called long after this function has returned, so it keeps its own copies of the
// context and the handler. The inner lambda borrows both from the route's lambda and holds the id
// by value.
void routeOwnedBot(const RouteContext& c, const char* path, Method method, OwnedBotHandler handler) {
    c.http.route(path, method, [c, handler](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, &handler, botId = pathArg(id)](const Json& claims, const QHttpServerRequest& r) {
            return withOwnedBot(c, botId, claims, r, handler);
        });
    });
}

void addOwnedBotChanges(const RouteContext& c) {
    routeOwnedBot(c, "/bots/<arg>/rotate-secret", Method::Post,
                  [](Json& bot, const Json&, const QHttpServerRequest&) {
                      // Overwrites the one hash kept, so the old secret stops matching. A
                      // developer who loses the new one can only rotate again.
                      const QString secret = newSecret();
                      bot["secret_hash"] = secretHash(secret);
                      return jsonResponse({{"secret", secret}});
                  });
    routeOwnedBot(c, "/bots/<arg>/transfer", Method::Post, [c](Json& bot, const Json&, const QHttpServerRequest& r) {
        const std::optional<QString> target = c.auth.accountIdByEmail(textMember(jsonBody(r), "email"));
        if (!target)
            return refusal(Status::NotFound, "no_such_account", QStringLiteral("no account has this e-mail"));
        // withOwnedBot compares this field on every request, so the former owner is refused from
        // the next one on. The secret, the clan and an install stay as they were.
        bot["owner_id"] = *target;
        return jsonResponse({{"ok", true}});
    });
    // Offers the servers that the caller owns and that have a clan tag. The choice is kept as a
    // server id, so a later change of the tag shows in "/bots/clans" without touching the bot.
    routeOwnedBot(c, "/bots/<arg>/clan", Method::Get, [c](Json& bot, const Json& claims, const QHttpServerRequest&) {
        Json choices = Json::array();
        for (const Json& server : c.demo.servers)
            if (textMember(server, "owner_id") == userIdOf(claims) && !textMember(server, "clan_tag").isEmpty())
                choices.push_back({{"server_id", server["id"]}, {"server_name", server.value("name", "")},
                                   {"clan_tag", server["clan_tag"]}});
        return jsonResponse({{"worn_server_id", bot.value("clan_server_id", Json())}, {"choices", choices}});
    });
    routeOwnedBot(c, "/bots/<arg>/clan", Method::Put, [c](Json& bot, const Json&, const QHttpServerRequest& r) {
        const Json* server = c.demo.server(textMember(jsonBody(r), "server_id"));
        if (!server)
            return refusal(Status::BadRequest, "BOT_NOT_IN_COMMUNITY", QStringLiteral("the bot is not in that community"));
        if (textMember(*server, "clan_tag").isEmpty())
            return refusal(Status::BadRequest, "CLAN_NO_TAG", QStringLiteral("that community has no clan tag"));
        bot["clan_server_id"] = (*server)["id"];
        return jsonResponse({{"ok", true}});
    });
    routeOwnedBot(c, "/bots/<arg>/clan", Method::Delete, [](Json& bot, const Json&, const QHttpServerRequest&) {
        bot["clan_server_id"] = nullptr;
        return jsonResponse({{"ok", true}});
    });
}

bool managesServer(const RouteContext& c, const Json& claims) {
    return hasPermission(c.demo, userIdOf(claims), grant::manageServer);
}

// The event carries no commands; a client has to ask GET "/commands" again. Installing and
// uninstalling therefore change the state first, or the client could still read the old list.
void announceCommands(const RouteContext& c) {
    c.events.push({{"type", "bot_commands_updated"}, {"server_id", c.demo.communityServerId}});
}

// Changes the state first and sends the events after it, so a client that asks on hearing them
// finds the bot gone. The developer's record in demo.bots stays, and the bot can be installed
// again.
QHttpServerResponse uninstall(const RouteContext& c, const QString& botId) {
    c.community.botInstalls.installed.remove(botId);
    c.demo.members.erase(botId.toStdString());
    c.events.push({{"type", "member_removed"}, {"server_id", c.demo.communityServerId}, {"user_id", botId}, {"reason", "kick"}});
    announceCommands(c);
    return jsonResponse({{"ok", true}});
}

void addSharedBotPaths(const RouteContext& c) {
    c.http.route("/bots/<arg>", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, botId = pathArg(id)](const Json&, const QHttpServerRequest&) {
            const Json* bot = developerBot(c, botId);
            return bot ? jsonResponse(publicBotRecord(*bot)) : botNotFound();
        });
    });
    c.http.route("/bots/<arg>", Method::Patch, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, botId = pathArg(id)](const Json& claims, const QHttpServerRequest& patch) {
            const Json body = jsonBody(patch);
            // Tells the two uses apart by the shape of the body: {"permissions": 8} alone changes
            // the install. {"name": "Dice", "permissions": 8} goes to the owner's edit below,
            // where botDraftOf does not read "permissions" and so ignores it.
            if (body.size() == 1 && body.contains("permissions")) {
                if (!managesServer(c, claims))
                    return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
                if (!c.community.botInstalls.installed.contains(botId) || !body["permissions"].is_number_integer())
                    return botNotFound();
                // Relies on the contains test above: QHash's operator[] would add an entry for an
                // unknown id, and the bot would then count as installed.
                c.community.botInstalls.installed[botId]["permissions"] = body["permissions"];
                return jsonResponse(c.community.botInstalls.installed[botId]);
            }
            return withOwnedBot(c, botId, claims, patch, [&body](Json& bot, const Json&, const QHttpServerRequest&) {
                std::optional<Json> draft = botDraftOf(body);
                if (!draft)
                    return refusal(Status::BadRequest, "invalid_name", QStringLiteral("a name is required"));
                bot.update(*draft);
                return jsonResponse(publicBotRecord(bot));
            });
        });
    });
    c.http.route("/bots/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, botId = pathArg(id)](const Json& claims, const QHttpServerRequest& r) {
            // The install is looked at first: while there is one, even the bot's owner needs the
            // manage-server right, and the bot just leaves the community. A second DELETE finds no
            // install and, when it comes from the owner, removes the developer's record.
            if (c.community.botInstalls.installed.contains(botId)) {
                if (!managesServer(c, claims))
                    return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
                return uninstall(c, botId);
            }
            return withOwnedBot(c, botId, claims, r, [&c, botId](Json&, const Json&, const QHttpServerRequest&) {
                // This destroys the record that the handler was given by reference, so the id
                // comes from the capture and the record is not read afterwards.
                c.demo.bots.erase(botId.toStdString());
                return jsonResponse({{"ok", true}});
            });
        });
    });
}

void addInstalls(const RouteContext& c) {
    c.http.route("/bots", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) {
            Json bots = Json::array();
            for (const Json& install : c.community.botInstalls.installed) {
                const Json* bot = developerBot(c, textMember(install, "bot_id"));
                Json record = bot ? publicBotRecord(*bot) : Json{{"id", install["bot_id"]}};
                record["permissions"] = install["permissions"];
                bots.push_back(record);
            }
            return jsonResponse({{"bots", bots}});
        });
    });
    c.http.route("/bots/install", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& install) {
            if (!managesServer(c, claims))
                return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
            const Json body = jsonBody(install);
            const QString botId = textMember(body, "bot_id");
            const Json* bot = developerBot(c, botId);
            if (!bot)
                return botNotFound();
            // A private bot can be installed by its owner alone, who needs the manage-server right
            // checked above as well.
            if (!bot->value("is_public", false) && textMember(*bot, "owner_id") != userIdOf(claims))
                return refusal(Status::Forbidden, "bot_is_private", QStringLiteral("this bot is private"));
            if (c.community.botInstalls.installed.contains(botId))
                return refusal(Status::Conflict, "already_installed", QStringLiteral("already installed"));
            // The body may grant something other than what the bot asked for. The fallback is read
            // in either case, and indexing a const Json needs the key to be there, so records in
            // demo.bots must have "requested_permissions"; botDraftOf always sets it.
            const Json permissions = body.value("permissions", (*bot)["requested_permissions"]);
            c.community.botInstalls.installed.insert(
                botId, {{"bot_id", botId}, {"permissions", permissions}, {"installed_by", userIdOf(claims)}});
            // The bot becomes a member under its own id, with the granted permissions in a single
            // role. It starts offline; addBotPresence changes "bot_online" later and skips bots
            // that lack this entry.
            Json member = {{"user_id", botId}, {"nickname", (*bot)["name"]}, {"is_bot", true}, {"bot_online", false},
                           {"roles", Json::array({{{"permissions", permissions}}})}, {"joined_at", nextTimestamp()}};
            c.demo.members[botId.toStdString()] = member;
            c.events.push({{"type", "member_updated"}, {"server_id", c.demo.communityServerId}, {"member", member}});
            announceCommands(c);
            return jsonResponse({{"ok", true}}, Status::Created);
        });
    });
    c.http.route("/commands", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) {
            Json commands = Json::array();
            for (const Json& install : c.community.botInstalls.installed) {
                const Json* bot = developerBot(c, textMember(install, "bot_id"));
                if (!bot)
                    continue;
                // Each command is copied, so that "bot_id" and "bot_name" go into the reply and
                // not into the stored commands.
                for (Json command : bot->value("commands", Json::array())) {
                    command["bot_id"] = install["bot_id"];
                    if (!textMember(*bot, "name").isEmpty())
                        command["bot_name"] = (*bot)["name"];
                    commands.push_back(command);
                }
            }
            return jsonResponse({{"commands", commands}});
        });
    });
}

QHttpServerResponse interactionNotFound() {
    return errorResponse(Status::NotFound, QStringLiteral("interaction not found"));
}

void addInteractions(const RouteContext& c) {
    c.http.route("/interactions", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& start) {
            const Json body = jsonBody(start);
            const QString botId = textMember(body, "bot_id");
            if (!c.community.botInstalls.installed.contains(botId))
                return errorResponse(Status::NotFound, QStringLiteral("that bot is not installed here"));
            if (!QStringList{"command", "component", "modal_submit"}.contains(textMember(body, "type")))
                return errorResponse(Status::BadRequest, QStringLiteral("unknown interaction type"));
            const QString channelId = textMember(body, "channel_id");
            if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
            BotInstallState& installs = c.community.botInstalls;
            // Starts from the whole body, so fields not read here still reach the bot. The
            // server's own fields have to be written after that: an "id", "state" or "user_id"
            // sent by the client is then overwritten.
            Json interaction = body;
            interaction["id"] = "ix-" + std::to_string(installs.nextInteraction++);
            interaction["state"] = "pending";
            interaction["user_id"] = userIdOf(claims);
            interaction["created_at"] = nextTimestamp();
            // Stored before the bot is told, so that an answer sent at once finds the interaction.
            // The counter starts at 1, which makes the first id "ix-1".
            installs.interactions.insert(textMember(interaction, "id"), interaction);
            c.events.pushToUser(botId, {{"type", "interaction_create"}, {"interaction", interaction}});
            return jsonResponse(interaction, Status::Created);
        });
    });
    c.http.route("/interactions/<arg>", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, interactionId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            // QHash::value gives a null Json for an unknown id and adds nothing. Another member's
            // interaction is answered in the same way as an unknown one.
            const Json interaction = c.community.botInstalls.interactions.value(interactionId);
            if (interaction.is_null() || textMember(interaction, "user_id") != userIdOf(claims))
                return interactionNotFound();
            return jsonResponse(interaction);
        });
    });
    c.http.route("/interactions/<arg>/ephemeral", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, interactionId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const Json interaction = c.community.botInstalls.interactions.value(interactionId);
            // Three cases share this 404: an unknown id, another member's interaction, and one
            // without an ephemeral answer so far. An invoker who asks too early can ask again
            // later.
            if (interaction.is_null() || textMember(interaction, "user_id") != userIdOf(claims) ||
                !c.community.botInstalls.ephemeral.contains(interactionId))
                return interactionNotFound();
            return jsonResponse(c.community.botInstalls.ephemeral.value(interactionId));
        });
    });
}

} // namespace

// An installed bot is online while its socket is.
void addBotPresence(const RouteContext& c) {
    // Makes both socket callbacks from one body; they differ in the captured flag. Sockets of
    // people may come here too, so the first test lets through installed bots only. The second
    // keeps operator[] below from creating a member entry that does not exist.
    const auto tellPresence = [c](bool online) {
        return [c, online](const EventHub::Sender& socket) {
            const std::string botId = socket.userId.toStdString();
            if (!c.community.botInstalls.installed.contains(socket.userId) || !c.demo.members.contains(botId))
                return;
            c.demo.members[botId]["bot_online"] = online;
            c.events.push({{"type", "bot_presence"},
                           {"server_id", c.demo.communityServerId},
                           {"user_id", botId},
                           {"online", online}});
        };
    };
    c.events.onAuthenticated(tellPresence(true));
    c.events.onClosed(tellPresence(false));
}

void addBotRoutes(const RouteContext& context) {
    // The fixed paths before "/bots/<arg>", which would take them.
    addDeveloperBots(context);
    addInstalls(context);
    addOwnedBotChanges(context);
    addSharedBotPaths(context);
    addInteractions(context);
    addBotAnswerRoutes(context);
    addBotPresence(context);
}

} // namespace belmiq::devserver
