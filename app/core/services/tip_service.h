#pragma once

#include "core/models/reaction.h"
#include "core/utils/composite_stream_subscription.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

class ApiConfig;

// The user's hat tips on messages of the selected community server. Subscriptions stay bound
// to the community socket of the moment: after ApiConfig::communityServerSwitched callers
// subscribe again.
class TipService {
public:
    // Over the process's endpoints unless a test installed another one.
    static TipService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(TipService* service);
    explicit TipService(ApiConfig& endpoints);

    // Tips with the worn hat (none: without one), or takes the tip back: the server decides.
    // The message's whole new list, or none on failure.
    QCoro::Task<std::optional<QList<Tipper>>> toggleTip(std::optional<QString> hatId, QString messageId);
    // "tip_added" and "tip_removed" of the channel, while `context` lives.
    CompositeStreamSubscription subscribeToTips(const QString& channelId, QObject* context,
                                                std::function<void(const QString& messageId, const QList<Tipper>& tippers)> onChange);

private:
    ApiConfig& _endpoints;
};

} // namespace belmiq
