/*
 * Forwards each interaction call to _service with one base URL that is set at construction.
 */
#include "features/chat/widgets/components/interaction_runner.h"

#include "core/api/api_config.h"

namespace belmiq {

// The service's callback keeps a pointer to the ApiConfig, so that object has to outlive the
// runner.
ApiInteractionRunner::ApiInteractionRunner(ApiConfig& endpoints, QString baseUrl)
    : _service([endpoints = &endpoints](const QString& url) { return endpoints->apiClientFor(url); })
    , _baseUrl(std::move(baseUrl)) {}

// The community's address is read once, here; switching community later does not redirect an
// existing runner, so a new one is needed.
std::unique_ptr<InteractionRunner> ApiInteractionRunner::forCurrentCommunity(ApiConfig& endpoints) {
    return std::make_unique<ApiInteractionRunner>(endpoints, endpoints.currentCommunityBaseUrl());
}

QCoro::Task<InvokeResult> ApiInteractionRunner::invoke(InteractionRequest request) {
    QCoro::Task<InvokeResult> invoking = _service.invoke(_baseUrl, std::move(request));
    co_return co_await invoking;
}

QCoro::Task<std::optional<Interaction>> ApiInteractionRunner::settle(QString interactionId) {
    QCoro::Task<std::optional<Interaction>> settling = _service.settleOn(_baseUrl, std::move(interactionId));
    co_return co_await settling;
}

QCoro::Task<EphemeralFetch> ApiInteractionRunner::ephemeral(QString interactionId) {
    QCoro::Task<EphemeralFetch> fetching = _service.ephemeral(_baseUrl, std::move(interactionId));
    co_return co_await fetching;
}

} // namespace belmiq
