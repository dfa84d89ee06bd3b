#pragma once

#include "core/models/interaction.h"
#include "core/utils/json.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;
class ApiConfig;

// What the user started with a bot: a slash command ("command"), a click on a message
// component ("component") or a submitted form ("modal_submit").
struct InteractionRequest {
    QString botId = {};
    QString channelId = {};
    QString type = {};
    QString command = {};
    Json options = Json::object();
    QString customId = {};
    QStringList values = {};
    Json fields = Json::object();
    QString messageId = {};
    QString interactionId = {}; // the interaction being answered

    // bot_id, channel_id and type, then each part that is not empty.
    Json toBody() const;
};

// An interaction started, or the error text of why it was not.
struct InvokeResult {
    std::optional<Interaction> interaction;
    std::optional<QString> error;
};

// The answer only the invoker sees; none and not failed while there is nothing yet.
struct EphemeralFetch {
    std::optional<EphemeralResponse> response;
    bool failed = false;
};

// Bot interactions on a community server named by its base URL: starting one, polling it until
// the bot has answered, and fetching its private answer.
class InteractionService {
public:
    using Fetch = std::function<QCoro::Task<std::optional<Interaction>>()>;

    // How long a bot may take: 20 s polled every 600 ms; once it defers, 900 s every 3 s.
    static constexpr qint64 kWindowMs = 20'000;
    static constexpr qint64 kPauseMs = 600;
    static constexpr qint64 kDeferredWindowMs = 900'000;
    static constexpr qint64 kDeferredPauseMs = 3'000;

    static InteractionService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(InteractionService* service);
    explicit InteractionService(std::function<std::shared_ptr<ApiClient>(const QString& baseUrl)> community);

    QCoro::Task<InvokeResult> invoke(QString baseUrl, InteractionRequest request);
    QCoro::Task<std::optional<Interaction>> get(QString baseUrl, QString interactionId);
    // Fetches one after another, on the app's clock, until the interaction is neither pending
    // nor deferred; none when the window ends first. A failed fetch counts as not settled.
    static QCoro::Task<std::optional<Interaction>> settle(Fetch fetch);
    QCoro::Task<std::optional<Interaction>> settleOn(QString baseUrl, QString interactionId);
    QCoro::Task<EphemeralFetch> ephemeral(QString baseUrl, QString interactionId);

private:
    std::function<std::shared_ptr<ApiClient>(const QString& baseUrl)> _community;
};

} // namespace belmiq
