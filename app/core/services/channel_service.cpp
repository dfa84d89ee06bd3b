/*
 * Turns channel, category and thread operations into REST calls on the community server and parses
 * the JSON answers into models. Most methods build a path and body, start the request through
 * api() and hand the task with a label to channelAnswer, accepted, threadList or guardedRequest,
 * which name the value that stands for a failure: none, false or an empty list. Channel loading,
 * channel creation and the permission query catch their own errors because their results also say
 * what went wrong. getChannelViewers catches nothing. The service keeps no data between calls.
 */
#include "core/services/channel_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/services/guarded_request.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace {

// The rest is appended as it is, so it must bring its own leading slash: id 42 with "/viewers"
// gives /channels/42/viewers.
QString channelServicePath(const QString& channelId, const QString& rest = QString()) {
    return QStringLiteral("/channels/") + pathSegment(channelId) + rest;
}

QString threadServicePath(const QString& threadId, const QString& rest) {
    return QStringLiteral("/threads/") + pathSegment(threadId) + rest;
}

// Threads are parsed as channels too; only the key differs, "channels" for the channel list and
// "threads" for thread lists.
QList<Channel> channelsOfAnswer(const Json& answer, std::string_view key) {
    return JsonReader(answer).list<Channel>(key, &Channel::fromJson);
}

// Rethrows the stored exception so that the handlers can pick the text by type. The pointer must
// not be null, so call this with std::current_exception() inside a handler. The specific types
// stay ahead of std::exception because the first matching handler wins.
QString channelFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        return error.toString();
    } catch (const NetworkException& error) {
        return error.toString();
    } catch (const std::exception& error) {
        return errorText(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Not owned: whoever installs a service must keep it alive until it is replaced or reset to
// nullptr.
ChannelService* installedChannelService = nullptr;

} // namespace

ChannelService& ChannelService::instance() {
    if (installedChannelService)
        return *installedChannelService;
    // Built on the first call that finds no installed service, then kept, so a reset to nullptr
    // leads back to this same object.
    static ChannelService process(ApiConfig::instance());
    return process;
}

void ChannelService::setInstance(ChannelService* service) {
    installedChannelService = service;
}

ChannelService::ChannelService(ApiConfig& endpoints) : _endpoints(endpoints) {}

std::shared_ptr<ApiClient> ChannelService::api() const {
    // Asked for anew with each request and not stored, so a request goes to the client the
    // endpoints give at that moment.
    return _endpoints.communityApi();
}

QCoro::Task<ChannelLoadResult> ChannelService::loadChannelsResult() {
    try {
        auto loading = api()->get(QStringLiteral("/channels"));
        const Json answer = co_await loading;
        // Parsing happens inside the try as well, so an exception from reading the answer counts
        // as a failed load.
        co_return ChannelLoadResult{channelsOfAnswer(answer, "channels"), false};
    } catch (...) {
        debugPrint(QStringLiteral("Error in loadChannels: ") + channelFailureText(std::current_exception()));
    }
    // Reached only after the handler. A server without channels gives an empty list with failed
    // false; this one carries true.
    co_return ChannelLoadResult{{}, true};
}

// Drops the failed flag, so an empty list may mean no channels or no answer. Use
// loadChannelsResult where the difference matters.
QCoro::Task<QList<Channel>> ChannelService::loadChannels() {
    auto loading = loadChannelsResult();
    ChannelLoadResult result = co_await loading;
    co_return std::move(result.channels);
}

// Label and request are taken by value because callers return this task without awaiting it;
// references to their temporaries would dangle once the coroutine suspends.
QCoro::Task<std::optional<Channel>> ChannelService::channelAnswer(QString label, QCoro::Task<Json> request) {
    auto waiting = guardedRequest(std::move(label), std::optional<Channel>(), std::move(request),
                                  [](const Json& answer) { return std::optional(Channel::fromJson(answer)); });
    co_return co_await waiting;
}

// For requests where only success counts: acceptedAnswer reads the answer, and false is the value
// for a failed request.
QCoro::Task<bool> ChannelService::accepted(QString label, QCoro::Task<Json> request) {
    auto waiting = guardedRequest(std::move(label), false, std::move(request), &acceptedAnswer);
    co_return co_await waiting;
}

QCoro::Task<std::optional<Channel>> ChannelService::getChannel(QString channelId) {
    // Not a coroutine itself: it starts the request and passes on the task of channelAnswer, which
    // does the waiting.
    return channelAnswer(QStringLiteral("getChannel"), api()->get(channelServicePath(channelId)));
}

QCoro::Task<ChannelCreation> ChannelService::createChannel(std::optional<QString> categoryId, QString name,
                                                           QString type, QString visibility) {
    Json body = {{"name", name}, {"type", type}, {"visibility", visibility}};
    // Without a category the key is left out altogether, not sent as null.
    if (categoryId)
        body["category_id"] = *categoryId;
    const QString label = QStringLiteral("createChannel");
    // Lives outside the try so that what a handler records survives to the single return below.
    ChannelCreation creation;
    try {
        auto creating = api()->post(QStringLiteral("/channels"), std::move(body));
        const Json answer = co_await creating;
        creation.channel = Channel::fromJson(answer);
    } catch (const ApiException& refusal) {
        // Only a 403 sets the flag. A 500 or a network failure leaves both fields at their
        // defaults, so the caller sees no channel and no rights problem.
        creation.refusedForRights = refusal.status == 403;
        detail::logApiCallFailure(label, std::current_exception(), false);
    } catch (...) {
        detail::logApiCallFailure(label, std::current_exception(), false);
    }
    co_return creation;
}

QCoro::Task<std::optional<Channel>> ChannelService::updateChannel(QString channelId, ChannelChanges changes) {
    // Starts as an object, since a default Json is null. A field counts as given when its optional
    // holds a value, even an empty one: a topic of "" is sent, an unset topic is not.
    Json body = Json::object();
    if (changes.name)
        body["name"] = *changes.name;
    if (changes.visibility)
        body["visibility"] = *changes.visibility;
    if (changes.categoryId)
        body["category_id"] = *changes.categoryId;
    if (changes.position)
        body["position"] = *changes.position;
    if (changes.topic)
        body["topic"] = *changes.topic;
    // No request is made for an empty change, and the result is the same none as after a failure,
    // so callers can't tell the two apart.
    if (body.empty())
        co_return std::nullopt;
    auto updating = channelAnswer(QStringLiteral("updateChannel"), api()->patch(channelServicePath(channelId), std::move(body)));
    co_return co_await updating;
}

QCoro::Task<bool> ChannelService::deleteChannel(QString channelId) {
    return accepted(QStringLiteral("deleteChannel"), api()->remove(channelServicePath(channelId)));
}

QCoro::Task<ChannelPermissionsResult> ChannelService::getMyChannelPermissionsResult(QString channelId) {
    try {
        auto loading = api()->get(channelServicePath(channelId, QStringLiteral("/my-permissions")));
        const Json answer = co_await loading;
        // A 0 with failed false is the server's own answer; the 0 below, with failed true, says
        // nothing about the member's rights.
        co_return ChannelPermissionsResult{JsonReader(answer).integer("permissions"), false};
    } catch (...) {
        debugPrint(QStringLiteral("Error in getMyChannelPermissions: ") + channelFailureText(std::current_exception()));
    }
    co_return ChannelPermissionsResult{0, true};
}

QCoro::Task<ChannelViewers> ChannelService::getChannelViewers(QString channelId) {
    // There is no try here on purpose of the contract: an exception from the request passes
    // through co_await to whoever awaits this task.
    auto loading = api()->get(channelServicePath(channelId, QStringLiteral("/viewers")));
    const Json answer = co_await loading;
    const JsonReader reader(answer);
    // The "all" flag wins: user_ids isn't even read when it is set.
    if (reader.boolean("all"))
        co_return ChannelViewers{true, {}};
    const QStringList ids = reader.textList("user_ids");
    // The set drops repeated ids, so 7, 9, 7 becomes two users.
    co_return ChannelViewers{false, QSet<QString>(ids.begin(), ids.end())};
}

QCoro::Task<QList<Category>> ChannelService::loadCategories() {
    // The empty list is also the fallback, so a failed load looks like a server without
    // categories.
    auto loading = guardedRequest(QStringLiteral("loadCategories"), QList<Category>(),
                                  api()->get(QStringLiteral("/categories")), [](const Json& answer) {
                                      return JsonReader(answer).list<Category>("categories", &Category::fromJson);
                                  });
    co_return co_await loading;
}

QCoro::Task<std::optional<Category>> ChannelService::createCategory(QString name) {
    auto creating = guardedRequest(QStringLiteral("createCategory"), std::optional<Category>(),
                                   api()->post(QStringLiteral("/categories"), Json{{"name", name}}),
                                   [](const Json& answer) { return std::optional(Category::fromJson(answer)); });
    co_return co_await creating;
}

QCoro::Task<std::optional<Category>> ChannelService::updateCategory(QString categoryId, std::optional<QString> name,
                                                                    std::optional<qint64> position) {
    Json body = Json::object();
    if (name)
        body["name"] = *name;
    // Tests whether a position was given, not its value, so position 0 is sent. With neither field
    // given, the method ends below without a request.
    if (position)
        body["position"] = *position;
    if (body.empty())
        co_return std::nullopt;
    auto updating = guardedRequest(QStringLiteral("updateCategory"), std::optional<Category>(),
                                   api()->patch(QStringLiteral("/categories/") + pathSegment(categoryId), std::move(body)),
                                   [](const Json& answer) { return std::optional(Category::fromJson(answer)); });
    co_return co_await updating;
}

QCoro::Task<bool> ChannelService::deleteCategory(QString categoryId) {
    return accepted(QStringLiteral("deleteCategory"), api()->remove(QStringLiteral("/categories/") + pathSegment(categoryId)));
}

QCoro::Task<std::optional<Channel>> ChannelService::createThread(QString name, QString parentChannelId,
                                                                 std::optional<QString> threadStarterMessageId) {
    Json body = {{"name", name}};
    // The key is sent only for a thread that starts from a message; otherwise the body holds just
    // the name.
    if (threadStarterMessageId)
        body["thread_starter_message_id"] = *threadStarterMessageId;
    return channelAnswer(QStringLiteral("createThread"),
                         api()->post(channelServicePath(parentChannelId, QStringLiteral("/threads")), std::move(body)));
}

// Shared by both thread queries, which differ only in the request they pass in. A failure gives an
// empty list.
QCoro::Task<QList<Channel>> ChannelService::threadList(QString label, QCoro::Task<Json> request) {
    auto loading = guardedRequest(std::move(label), QList<Channel>(), std::move(request),
                                  [](const Json& answer) { return channelsOfAnswer(answer, "threads"); });
    co_return co_await loading;
}

QCoro::Task<QList<Channel>> ChannelService::loadThreadsForChannel(QString parentChannelId) {
    return threadList(QStringLiteral("loadThreadsForChannel"),
                      api()->get(channelServicePath(parentChannelId, QStringLiteral("/threads")),
                                 {{QStringLiteral("pinned"), QStringLiteral("true")}}));
}

QCoro::Task<QList<Channel>> ChannelService::loadAllThreads() {
    return threadList(QStringLiteral("loadAllThreads"), api()->get(QStringLiteral("/threads")));
}

QCoro::Task<bool> ChannelService::closeThread(QString threadId) {
    // The close route takes no fields, so an empty object is posted as the body.
    return accepted(QStringLiteral("closeThread"), api()->post(threadServicePath(threadId, QStringLiteral("/close")), Json::object()));
}

// One route serves both directions: pinned false sends is_pinned false, which unpins the thread.
QCoro::Task<bool> ChannelService::pinThread(QString threadId, bool pinned) {
    return accepted(QStringLiteral("pinThread"),
                    api()->patch(threadServicePath(threadId, QStringLiteral("/pin")), Json{{"is_pinned", pinned}}));
}

} // namespace belmiq
