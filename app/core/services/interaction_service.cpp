/*
 * Starts a bot interaction on a community server, polls it until it settles and reads its private
 * answer. Each request takes its client from the _community function by base URL, so one service
 * object serves several servers. Failures come back as values: error text from invoke, an empty
 * optional from get, a flag from ephemeral. settleOn feeds get into settle, which alone decides
 * how long to go on asking.
 */
#include "core/services/interaction_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/services/request_path.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace {

// Borrowed, so it must be set back to nullptr before the object it points to is destroyed. While
// it is null, instance() gives the process's own service.
InteractionService* installedInteractionService = nullptr;

QString interactionPath(const QString& interactionId, const QString& rest = QString()) {
    return QStringLiteral("/interactions/") + pathSegment(interactionId) + rest;
}

bool isUnsettled(InteractionState state) {
    return state == InteractionState::pending || state == InteractionState::deferred;
}

} // namespace

Json InteractionRequest::toBody() const {
    Json body = {{"bot_id", botId}, {"channel_id", channelId}, {"type", type}};
    if (!command.isEmpty())
        body["command"] = command;
    // A value that is not an object is left out just as an empty object is.
    if (options.is_object() && !options.empty())
        body["options"] = options;
    if (!customId.isEmpty())
        body["custom_id"] = customId;
    if (!values.isEmpty()) {
        Json list = Json::array();
        for (const QString& value : values)
            list.push_back(value);
        body["values"] = std::move(list);
    }
    if (fields.is_object() && !fields.empty())
        body["fields"] = fields;
    if (!messageId.isEmpty())
        body["message_id"] = messageId;
    if (!interactionId.isEmpty())
        body["interaction_id"] = interactionId;
    return body;
}

InteractionService& InteractionService::instance() {
    if (installedInteractionService)
        return *installedInteractionService;
    static InteractionService process(
        [](const QString& baseUrl) { return ApiConfig::instance().apiClientFor(baseUrl); });
    return process;
}

void InteractionService::setInstance(InteractionService* service) {
    installedInteractionService = service;
}

InteractionService::InteractionService(std::function<std::shared_ptr<ApiClient>(const QString& baseUrl)> community)
    : _community(std::move(community)) {}

QCoro::Task<InvokeResult> InteractionService::invoke(QString baseUrl, InteractionRequest request) {
    try {
        auto starting = _community(baseUrl)->post(QStringLiteral("/interactions"), request.toBody());
        const Json answer = co_await starting;
        co_return InvokeResult{Interaction::fromJson(answer), std::nullopt};
    } catch (const ApiException& error) {
        co_return InvokeResult{std::nullopt, error.error};
    } catch (const NetworkException& error) {
        co_return InvokeResult{std::nullopt, error.message};
    } catch (const std::exception& error) {
        co_return InvokeResult{std::nullopt, errorText(error)};
    }
}

// The empty result does not tell why the fetch failed; settle takes it as a reason to ask again.
QCoro::Task<std::optional<Interaction>> InteractionService::get(QString baseUrl, QString interactionId) {
    try {
        auto fetching = _community(baseUrl)->get(interactionPath(interactionId));
        const Json answer = co_await fetching;
        co_return Interaction::fromJson(answer);
    } catch (...) {
    }
    co_return std::nullopt;
}

// The state is looked at before the time, so a settled answer is returned even when its fetch
// ended after the window. If a fetch at 5 s finds the bot has deferred, the limit moves from 20 s
// to 900 s after the start, leaving 895 s, and the pauses grow from 600 ms to 3 s.
QCoro::Task<std::optional<Interaction>> InteractionService::settle(Fetch fetch) {
    Clock& clock = Clock::instance();
    const QDateTime start = clock.now();
    qint64 window = kWindowMs;
    qint64 pause = kPauseMs;
    const auto elapsed = [&] { return start.msecsTo(clock.now()); };
    for (;;) {
        auto fetching = fetch();
        const std::optional<Interaction> interaction = co_await fetching;
        if (interaction && !isUnsettled(interaction->state))
            co_return interaction;
        // Deferring buys the bot the long window once, counted from the start.
        if (interaction && interaction->state == InteractionState::deferred && window != kDeferredWindowMs) {
            window = kDeferredWindowMs;
            pause = kDeferredPauseMs;
        }
        // Checked on both sides of the pause: here so that no pause starts after the window, below
        // so that no fetch does. A check at 19.9 s passes, the pause ends at 20.5 s, and the
        // second check gives up.
        if (elapsed() >= window)
            co_return std::nullopt;
        co_await clock.delay(pause);
        if (elapsed() >= window)
            co_return std::nullopt;
    }
}

QCoro::Task<std::optional<Interaction>> InteractionService::settleOn(QString baseUrl, QString interactionId) {
    // The closure holds this, so the service must outlive the polling; the URL and the id are
    // copied into it.
    auto settling = settle([this, baseUrl, interactionId] { return get(baseUrl, interactionId); });
    co_return co_await settling;
}

QCoro::Task<EphemeralFetch> InteractionService::ephemeral(QString baseUrl, QString interactionId) {
    try {
        auto fetching = _community(baseUrl)->get(interactionPath(interactionId, QStringLiteral("/ephemeral")));
        const Json answer = co_await fetching;
        co_return EphemeralFetch{EphemeralResponse::fromJson(answer), false};
    } catch (const ApiException& error) {
        // A 404 means there is no answer yet and is not a failure. Other statuses leave this
        // handler and reach the last return, which sets failed.
        if (error.status == 404)
            co_return EphemeralFetch{std::nullopt, false};
    } catch (...) {
    }
    co_return EphemeralFetch{std::nullopt, true};
}

} // namespace belmiq
