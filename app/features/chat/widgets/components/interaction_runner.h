#pragma once

#include "core/services/interaction_service.h"

#include <memory>

namespace belmiq {

class ApiConfig;

// How a bot-component view reaches the bot: start an interaction, wait until the bot has
// answered it, fetch the answer only the user sees.
class InteractionRunner {
public:
    virtual ~InteractionRunner() = default;

    virtual QCoro::Task<InvokeResult> invoke(InteractionRequest request) = 0;
    // None when the bot did not answer in time.
    virtual QCoro::Task<std::optional<Interaction>> settle(QString interactionId) = 0;
    virtual QCoro::Task<EphemeralFetch> ephemeral(QString interactionId) = 0;
};

// The interaction service on one community server, fixed when the runner is made: a view's
// later interactions go to the server its first one went to, whatever is selected since.
class ApiInteractionRunner : public InteractionRunner {
public:
    ApiInteractionRunner(ApiConfig& endpoints, QString baseUrl);
    // Bound to the community selected now.
    static std::unique_ptr<InteractionRunner> forCurrentCommunity(ApiConfig& endpoints);

    QCoro::Task<InvokeResult> invoke(InteractionRequest request) override;
    QCoro::Task<std::optional<Interaction>> settle(QString interactionId) override;
    QCoro::Task<EphemeralFetch> ephemeral(QString interactionId) override;

    const QString& baseUrl() const { return _baseUrl; }

private:
    InteractionService _service;
    QString _baseUrl;
};

} // namespace belmiq
