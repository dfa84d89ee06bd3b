/*
 * Answers requests about channels, categories and threads from the lists in community.channels,
 * where a thread is a channel with a parent. A handler that changes an existing channel or thread
 * asks first whether the caller can view it, then whether they may change it, and checks the body
 * before it writes. Events go to a channel's viewers through pushToChannelViewers, or to everyone
 * through announceChannelAccess. Viewers are looked up in the stored state, so a new channel is
 * stored before its event and a deleted one is removed after it.
 */
#include "tools/devserver/channel_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"

#include <QUrlQuery>

#include <algorithm>
#include <variant>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

constexpr qsizetype kMaxNameLength = 100;
constexpr qsizetype kMaxTopicLength = 1024;

// Threads are kept in the same list as channels, and a parent id that is set marks them. A loop
// over that list needs this test, or threads would turn up among the channels.
bool isThreadChannel(const Json& channel) {
    return !textMember(channel, "parent_channel_id").isEmpty();
}

// Marks its own copy, so "has_access" does not enter the stored record. It checks nothing itself:
// callers have tested the view or have just created the channel.
Json withChannelAccess(Json channel) {
    channel["has_access"] = true;
    return channel;
}

QHttpServerResponse missingChannelPermission() {
    return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
}

QHttpServerResponse channelNotFound() {
    return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
}

// Gives no name both when the field is absent and when it is unusable, so a PATCH also has to test
// body.contains("name") to tell "leave it" from "refuse it". Blanks around the name are cut before
// it is measured: "  news " is stored as "news".
std::optional<QString> validChannelName(const Json& body) {
    const QString name = textMember(body, "name").trimmed();
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return std::nullopt;
    return name;
}

// Places count from 0 within a category or among the categories.
bool validPosition(const Json& body) {
    // Needs a body that has "position", since indexing a const Json does not allow an absent key;
    // both PATCH handlers test contains first. 0 and 7 pass; -1, 1.5 and "3" do not.
    const Json& position = body["position"];
    return position.is_number_integer() && position.get<qint64>() >= 0;
}

QHttpServerResponse positionRefused() {
    return errorResponse(Status::BadRequest, QStringLiteral("position must be a whole number from 0"));
}

Json sortedByChannelPosition(Json list) {
    // Stable, so equal positions keep their stored order: a (1), b (0), c (1) come out as b, a, c.
    // A record without a position counts as 0. The function sorts its own list, so the order in
    // the state stays as it was.
    std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
        return a.value("position", 0) < b.value("position", 0);
    });
    return list;
}

// Keeps what is a thread, passes the caller's filter and can be viewed by this user. The view test
// is made here, so a filter need not repeat it.
Json threadsWhere(const RouteContext& c, const QString& userId, const std::function<bool(const Json&)>& wanted) {
    Json threads = Json::array();
    for (const Json& channel : c.community.channels.channels)
        if (isThreadChannel(channel) && wanted(channel) &&
            c.community.channels.canView(c.demo, channel, userId))
            threads.push_back(withChannelAccess(channel));
    return threads;
}

// An empty id leaves "channel_id" out, which is how the category routes announce a change that
// belongs to no single channel.
Json channelAccessEvent(const RouteContext& c, const QString& channelId) {
    Json event = {{"type", "channel_access_updated"}, {"server_id", c.demo.communityServerId}};
    if (!channelId.isEmpty())
        event["channel_id"] = channelId;
    return event;
}

const QStringList kChannelVisibilities = {QStringLiteral("public"), QStringLiteral("private"), QStringLiteral("hidden")};

void addChannelCrud(const RouteContext& c) {
    c.http.route(
        "/channels", Method::Get, [c](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            // Built before it is handed over, so an answer that is held back still shows the
            // channels as they were when the request was handled. To allow the holding, this route
            // takes the responder itself, where the others return their response.
            QHttpServerResponse list =
                c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
                    Json visible = Json::array();
                    for (const Json& channel : c.community.channels.channels)
                        if (!isThreadChannel(channel) &&
                            c.community.channels.canView(c.demo, channel, userIdOf(claims)))
                            visible.push_back(withChannelAccess(channel));
                    return jsonResponse({{"channels", sortedByChannelPosition(std::move(visible))}});
                });
            answerOrHold(std::move(list), std::move(responder), c.community.channels.holdLists,
                         c.community.channels.heldLists);
        });
    c.http.route("/channels", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& create) {
            const QString userId = userIdOf(claims);
            if (!hasPermission(c.demo, userId, grant::manageChannels))
                return missingChannelPermission();
            const Json body = jsonBody(create);
            const std::optional<QString> name = validChannelName(body);
            const QString type = textMember(body, "type");
            // A channel made without a visibility is public, as the first channels of a new server are.
            const QString visibility = body.contains("visibility") ? textMember(body, "visibility") : QStringLiteral("public");
            if (!name || !QStringList{"text", "voice", "game"}.contains(type) ||
                !kChannelVisibilities.contains(visibility))
                return errorResponse(Status::BadRequest, QStringLiteral("a name, a type and a visibility are required"));
            ChannelState& channels = c.community.channels;
            const QString categoryId = textMember(body, "category_id");
            if (!categoryId.isEmpty() && !channels.findCategory(categoryId))
                return errorResponse(Status::BadRequest, QStringLiteral("unknown category"));
            // The position is the length of the whole list, so with 7 entries stored, threads
            // included, the new channel gets 7. A channel outside any category has null as its
            // category id, not an empty text.
            Json channel = {{"id", channels.newId("ch-")},
                            {"server_id", c.demo.communityServerId},
                            {"name", *name},
                            {"type", type},
                            {"visibility", visibility},
                            {"position", int(channels.channels.size())},
                            {"category_id", categoryId.isEmpty() ? Json() : Json(categoryId)},
                            {"topic", ""},
                            {"created_at", nextTimestamp()},
                            {"created_by", userId}};
            // Whoever opens a game channel runs its table.
            if (type == u"game")
                channel["game_dm_user_id"] = userId;
            // Has to come before the push below, which looks up the viewers by the channel's id.
            // Adding to the list can move its elements, so a pointer from find must not be kept
            // across this line.
            channels.channels.push_back(channel);
            pushToChannelViewers(c, textMember(channel, "id"), channelAccessEvent(c, textMember(channel, "id")));
            return jsonResponse(withChannelAccess(channel), Status::Created);
        });
    });
    c.http.route("/channels/<arg>", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                return channelNotFound();
            // find can be dereferenced without a test here, as canView has just accepted the same
            // id and nothing changes the list in between.
            return jsonResponse(withChannelAccess(*c.community.channels.find(channelId)));
        });
    });
    c.http.route("/channels/<arg>", Method::Patch, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest& patch) {
            const QString userId = userIdOf(claims);
            if (!c.community.channels.canView(c.demo, channelId, userId))
                return channelNotFound();
            // Comes after the view test, so a caller who cannot view the channel gets the same 404
            // as for an unknown id. The 403 is given just for channels they can view already.
            if (!hasPermission(c.demo, userId, grant::manageChannels))
                return missingChannelPermission();
            const Json body = jsonBody(patch);
            // Everything is checked before anything is stored: a refused change changes nothing.
            const std::optional<QString> name = validChannelName(body);
            if (body.contains("name") && !name)
                return errorResponse(Status::BadRequest, QStringLiteral("invalid name"));
            const QString visibility = textMember(body, "visibility");
            if (body.contains("visibility") && !kChannelVisibilities.contains(visibility))
                return errorResponse(Status::BadRequest, QStringLiteral("invalid visibility"));
            // An empty text or null is no error: it takes the channel out of its category. The
            // contains test further down tells that from a body without the field, which leaves
            // the category alone.
            const QString categoryId = textMember(body, "category_id");
            if (!categoryId.isEmpty() && !c.community.channels.findCategory(categoryId))
                return errorResponse(Status::BadRequest, QStringLiteral("unknown category"));
            if (body.contains("position") && !validPosition(body))
                return positionRefused();
            if (textMember(body, "topic").size() > kMaxTopicLength)
                return errorResponse(Status::BadRequest, QStringLiteral("the topic is too long"));
            Json& channel = *c.community.channels.find(channelId);
            if (name)
                channel["name"] = *name;
            if (body.contains("visibility"))
                channel["visibility"] = visibility;
            if (body.contains("category_id"))
                channel["category_id"] = categoryId.isEmpty() ? Json() : Json(categoryId);
            if (body.contains("position"))
                channel["position"] = body["position"];
            if (body.contains("topic"))
                channel["topic"] = textMember(body, "topic");
            // To all: a change of visibility takes the channel from some and gives it to others.
            announceChannelAccess(c, channelId);
            return jsonResponse(withChannelAccess(channel));
        });
    });
    c.http.route("/channels/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            if (!c.community.channels.canView(c.demo, channelId, userId))
                return channelNotFound();
            if (!hasPermission(c.demo, userId, grant::manageChannels))
                return missingChannelPermission();
            // Viewers are read before the channel goes.
            pushToChannelViewers(c, channelId, channelAccessEvent(c, channelId));
            Json& channels = c.community.channels.channels;
            // Takes the channel's threads along: with "ch-4" go the entries whose
            // "parent_channel_id" is "ch-4". One pass is enough, because the thread route refuses
            // a thread as a parent. remove_if moves the kept entries to the front in their old
            // order, and erase cuts off the rest.
            channels.erase(std::remove_if(channels.begin(), channels.end(),
                                          [&](const Json& channel) {
                                              return textMember(channel, "id") == channelId ||
                                                     textMember(channel, "parent_channel_id") == channelId;
                                          }),
                           channels.end());
            return jsonResponse({{"deleted", true}});
        });
    });
    c.http.route("/channels/<arg>/my-permissions", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                return channelNotFound();
            // These are the member's rights in the community as a whole. The channel id decides
            // only whether they are shown, so two channels the caller can view give the same
            // value.
            return jsonResponse({{"permissions", memberPermissions(c.demo, userIdOf(claims))}});
        });
    });
    c.http.route("/channels/<arg>/viewers", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                return channelNotFound();
            // No set means that everyone can view the channel. That differs from an empty set,
            // which gives "all": false and an empty list.
            const std::optional<QSet<QString>> viewers = c.community.channels.viewersOf(c.demo, channelId);
            if (!viewers)
                return jsonResponse({{"all", true}});
            // A QSet has no fixed order; sorting gives the same answer for the same viewers.
            QStringList ids(viewers->begin(), viewers->end());
            ids.sort();
            return jsonResponse({{"all", false}, {"user_ids", ids}});
        });
    });
}

void addCategoryRoutes(const RouteContext& c) {
    c.http.route("/categories", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) {
            return jsonResponse({{"categories", sortedByChannelPosition(c.community.channels.categories)}});
        });
    });
    c.http.route("/categories", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& create) {
            if (!hasPermission(c.demo, userIdOf(claims), grant::manageChannels))
                return missingChannelPermission();
            const std::optional<QString> name = validChannelName(jsonBody(create));
            if (!name)
                return errorResponse(Status::BadRequest, QStringLiteral("a name is required"));
            ChannelState& channels = c.community.channels;
            Json category = {{"id", channels.newId("cat-")},
                             {"name", *name},
                             {"position", int(channels.categories.size())},
                             {"created_at", nextTimestamp()}};
            channels.categories.push_back(category);
            // Categories have no viewers of their own, so the event goes to everyone and names no
            // channel.
            announceChannelAccess(c);
            return jsonResponse(category, Status::Created);
        });
    });
    c.http.route("/categories/<arg>", Method::Patch, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, categoryId = pathArg(id)](const Json& claims, const QHttpServerRequest& patch) {
            if (!hasPermission(c.demo, userIdOf(claims), grant::manageChannels))
                return missingChannelPermission();
            Json* category = c.community.channels.findCategory(categoryId);
            if (!category)
                return errorResponse(Status::NotFound, QStringLiteral("category not found"));
            const Json body = jsonBody(patch);
            const std::optional<QString> name = validChannelName(body);
            if (body.contains("name") && !name)
                return errorResponse(Status::BadRequest, QStringLiteral("invalid name"));
            // Both fields are checked before either is written, so a good name sent with position
            // -1 changes nothing.
            if (body.contains("position") && !validPosition(body))
                return positionRefused();
            if (name)
                (*category)["name"] = *name;
            if (body.contains("position"))
                (*category)["position"] = body["position"];
            announceChannelAccess(c);
            return jsonResponse(*category);
        });
    });
    c.http.route("/categories/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, categoryId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            if (!hasPermission(c.demo, userIdOf(claims), grant::manageChannels))
                return missingChannelPermission();
            ChannelState& channels = c.community.channels;
            if (!channels.findCategory(categoryId))
                return errorResponse(Status::NotFound, QStringLiteral("category not found"));
            // The category's removal and the loop below belong together: a channel that kept the
            // id would name a category that findCategory no longer gives.
            channels.categories.erase(std::remove_if(channels.categories.begin(), channels.categories.end(),
                                                     [&](const Json& category) { return textMember(category, "id") == categoryId; }),
                                      channels.categories.end());
            // Its channels stay, outside any category.
            for (Json& channel : channels.channels)
                if (textMember(channel, "category_id") == categoryId)
                    channel["category_id"] = nullptr;
            announceChannelAccess(c);
            return jsonResponse({{"deleted", true}});
        });
    });
}

void addThreadRoutes(const RouteContext& c) {
    c.http.route("/channels/<arg>/threads", Method::Post, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, parentId = pathArg(id)](const Json& claims, const QHttpServerRequest& create) {
            const QString userId = userIdOf(claims);
            ChannelState& channels = c.community.channels;
            // The order of the tests matters, as find is dereferenced only after canView has
            // accepted the id. Refusing a thread as the parent keeps the tree to two levels, which
            // the deletion of channels relies on.
            if (!channels.canView(c.demo, parentId, userId) || isThreadChannel(*channels.find(parentId)))
                return channelNotFound();
            // Opening a thread takes the right to send messages, where making a channel takes the
            // right to manage channels.
            if (!hasPermission(c.demo, userId, grant::sendMessages))
                return missingChannelPermission();
            const Json body = jsonBody(create);
            const std::optional<QString> name = validChannelName(body);
            if (!name)
                return errorResponse(Status::BadRequest, QStringLiteral("a name is required"));
            const QString now = nextTimestamp();
            Json thread = {{"id", channels.newId("th-")},
                           {"server_id", c.demo.communityServerId},
                           {"name", *name},
                           {"type", "text"},
                           {"visibility", "public"},
                           {"position", 0},
                           {"category_id", nullptr},
                           {"topic", ""},
                           {"parent_channel_id", parentId},
                           {"thread_creator_id", userId},
                           {"is_pinned", false},
                           {"is_archived", false},
                           {"created_at", now},
                           {"last_activity_at", now}};
            const QString starter = textMember(body, "thread_starter_message_id");
            if (!starter.isEmpty())
                thread["thread_starter_message_id"] = starter;
            channels.channels.push_back(thread);
            pushToChannelViewers(c, textMember(thread, "id"), {{"type", "thread_created"}, {"thread", thread}});
            return jsonResponse(withChannelAccess(thread), Status::Created);
        });
    });
    c.http.route("/channels/<arg>/threads", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, parentId = pathArg(id)](const Json& claims, const QHttpServerRequest& list) {
            if (!c.community.channels.canView(c.demo, parentId, userIdOf(claims)))
                return channelNotFound();
            // Only the exact text "true" narrows the list; "pinned=1" or no parameter gives pinned
            // and unpinned threads alike. Archived threads are left out in both cases, unlike in
            // GET "/threads" below.
            const bool pinnedOnly = QUrlQuery(list.url()).queryItemValue(QStringLiteral("pinned")) == u"true";
            return jsonResponse({{"threads", threadsWhere(c, userIdOf(claims), [&](const Json& thread) {
                                      return textMember(thread, "parent_channel_id") == parentId &&
                                             !thread.value("is_archived", false) &&
                                             (!pinnedOnly || thread.value("is_pinned", false));
                                  })}});
        });
    });
    c.http.route("/threads", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
            return jsonResponse({{"threads", threadsWhere(c, userIdOf(claims), [](const Json&) { return true; })}});
        });
    });
    // The change gives its refusal, or the event that announces it.
    using ThreadChange = std::function<std::variant<QString, const char*>(Json& thread)>;
    // The common path of closing and pinning. creatorMay lets the thread's creator through without
    // the manage-channels right: closing passes true, pinning false. The change gets the stored
    // thread and must refuse before it writes, as nothing is undone after a refusal.
    const auto changeThread = [c](const QString& threadId, const Json& claims, bool creatorMay, const ThreadChange& change) {
        const QString userId = userIdOf(claims);
        Json* thread = c.community.channels.find(threadId);
        if (!thread || !isThreadChannel(*thread) || !c.community.channels.canView(c.demo, threadId, userId))
            return errorResponse(Status::NotFound, QStringLiteral("thread not found"));
        const bool creator = creatorMay && textMember(*thread, "thread_creator_id") == userId;
        if (!creator && !hasPermission(c.demo, userId, grant::manageChannels))
            return missingChannelPermission();
        // The type held in the outcome carries the meaning: a QString is the text of a refusal, a
        // const char* the name of the event. A refusal returned as a plain literal would be
        // announced as an event.
        const std::variant<QString, const char*> outcome = change(*thread);
        if (const QString* refusal = std::get_if<QString>(&outcome))
            return errorResponse(Status::BadRequest, *refusal);
        // The thread is read after the change, so the event and the reply carry its new state.
        pushToChannelViewers(c, threadId, {{"type", std::get<const char*>(outcome)}, {"thread", *thread}});
        return jsonResponse(withChannelAccess(*thread));
    };
    c.http.route("/threads/<arg>/close", Method::Post, [c, changeThread](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&, threadId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            return changeThread(threadId, claims, true, [](Json& thread) -> std::variant<QString, const char*> {
                // Set whatever it was before, so closing a closed thread succeeds and sends the
                // event again.
                thread["is_archived"] = true;
                return "thread_closed";
            });
        });
    });
    c.http.route("/threads/<arg>/pin", Method::Patch, [c, changeThread](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&, threadId = pathArg(id)](const Json& claims, const QHttpServerRequest& pin) {
            const Json body = jsonBody(pin);
            return changeThread(threadId, claims, false, [&body](Json& thread) -> std::variant<QString, const char*> {
                // A body without the field reads as null here and is refused like 1 or "yes",
                // before the thread is touched.
                if (!body.value("is_pinned", Json()).is_boolean())
                    return QStringLiteral("is_pinned must be a boolean");
                thread["is_pinned"] = body["is_pinned"];
                return body["is_pinned"].get<bool>() ? "thread_pinned" : "thread_unpinned";
            });
        });
    });
}

} // namespace

// Tells clients that something changed, not what: the event holds ids alone, and a client has to
// read the channels again for their new fields.
void announceChannelAccess(const RouteContext& context, const QString& channelId) {
    context.events.push(channelAccessEvent(context, channelId));
}

// Gives the sum of what the event hub returns for its pushes. No set of viewers means everyone,
// and then a single call serves them; otherwise each viewer gets a push of their own. With viewers
// a, b and c and exceptUserId b, the event goes to a and c. An empty exceptUserId leaves nobody
// out.
int pushToChannelViewers(const RouteContext& context, const QString& channelId, const Json& event,
                         const QString& exceptUserId) {
    const std::optional<QSet<QString>> viewers = context.community.channels.viewersOf(context.demo, channelId);
    if (!viewers)
        return exceptUserId.isEmpty() ? context.events.push(event) : context.events.pushToOthers(exceptUserId, event);
    int delivered = 0;
    for (const QString& userId : *viewers)
        if (userId != exceptUserId)
            delivered += context.events.pushToUser(userId, event);
    return delivered;
}

// The three groups share no pair of path and method, so they can be added in any order.
void addChannelRoutes(const RouteContext& context) {
    addChannelCrud(context);
    addCategoryRoutes(context);
    addThreadRoutes(context);
}

} // namespace belmiq::devserver
