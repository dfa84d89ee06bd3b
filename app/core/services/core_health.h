#pragma once

#include "core/api/network_failure.h"
#include "core/utils/completion.h"
#include "core/utils/observable_value.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace belmiq {

class ApiConfig;

enum class CoreReachability { unknown, checking, ok, unreachable };

// Whether the core server can be reached, and if not, why. The host is empty exactly when no
// core server is configured.
struct CoreHealthState {
    CoreReachability reachability = CoreReachability::unknown;
    std::optional<NetworkFailureKind> failure; // only with unreachable
    QString host;

    bool operator==(const CoreHealthState& other) const = default;
};

// The observable reachability of the core server, from probes of its health endpoint and from
// what the sign-in flows learn anyway. Does nothing in self-hosted mode.
class CoreHealth : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kProbeTimeoutMs = 6000;

    // The process's health unless a test installed another one.
    static CoreHealth& instance();
    // Not owning; nullptr restores the process's health.
    static void setInstance(CoreHealth* health);
    explicit CoreHealth(ApiConfig& endpoints, QObject* parent = nullptr);

    // Notifies on a real change only.
    ObservableValue<CoreHealthState>& state() { return _state; }

    // Runs a probe unless the state is settled (ok or unreachable) and `force` is false; a
    // probe in flight is shared, forced or not. Never throws.
    QCoro::Task<> probe(bool force = false);
    void reportSuccess();
    // With the error of a failed request.
    void reportFailure(const std::exception& error);

private:
    QCoro::Task<> runProbe(Completion done);
    QString coreHost() const;
    QString coreBaseUrl() const;

    ApiConfig& _endpoints;
    ObservableValue<CoreHealthState> _state;
    std::optional<Completion> _inFlight;
};

} // namespace belmiq
