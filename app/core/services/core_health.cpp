/*
 * Tracks whether the core server answers, in one observable state fed by two sources. probe()
 * starts runProbe() or joins the one running, while reportSuccess() and reportFailure() set the
 * state straight from requests made elsewhere. The optional _inFlight marks a running probe, and
 * its copies share one completion that wakes the waiting callers.
 */
#include "core/services/core_health.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/http_client.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/spawn.h"

#include <QUrl>

namespace belmiq {

namespace {

CoreHealth* installedHealth = nullptr;

} // namespace

CoreHealth& CoreHealth::instance() {
    if (installedHealth)
        return *installedHealth;
    static CoreHealth process(ApiConfig::instance());
    return process;
}

void CoreHealth::setInstance(CoreHealth* health) {
    installedHealth = health;
}

CoreHealth::CoreHealth(ApiConfig& endpoints, QObject* parent) : QObject(parent), _endpoints(endpoints) {}

QString CoreHealth::coreBaseUrl() const {
    const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
    return core && _endpoints.coreServerConfigured() ? core->baseUrl() : QString();
}

QString CoreHealth::coreHost() const {
    const QString base = coreBaseUrl();
    const QUrl url(base, QUrl::StrictMode);
    // Without a parsable host the whole base URL is shown, so the result is empty only when the
    // base is empty.
    return url.isValid() && !url.host().isEmpty() ? url.host() : base;
}

QCoro::Task<> CoreHealth::probe(bool force) {
    if (AppModeController::isRivovur())
        co_return;
    const CoreReachability now = _state.value().reachability;
    if (!force && (now == CoreReachability::ok || now == CoreReachability::unreachable))
        co_return;
    // Taken before the probe starts: one without a core server ends before spawn returns.
    const bool start = !_inFlight;
    if (start)
        _inFlight = Completion();
    // Copied before spawn, because a probe that never suspends has already reset _inFlight when
    // spawn returns.
    const Completion shared = *_inFlight;
    if (start)
        spawn(runProbe(shared), this, QStringLiteral("probing the core server"));
    co_await shared.wait();
}

QCoro::Task<> CoreHealth::runProbe(Completion done) {
    StillShown alive(this);
    const QString base = coreBaseUrl();
    if (base.isEmpty()) {
        _state.set({CoreReachability::unreachable, std::nullopt, QString()});
    } else {
        const QString host = coreHost();
        _state.set({CoreReachability::checking, std::nullopt, host});
        std::unique_ptr<HttpClient> http = createHttpClient();
        // Starts as a failure of unknown kind; a 200 answer replaces it, any other status makes it
        // an http failure, and an exception changes only the kind.
        CoreHealthState settled{CoreReachability::unreachable, NetworkFailureKind::unknown, host};
        try {
            HttpRequest request{"GET", QUrl(base + QStringLiteral("/health")), {}, std::nullopt, std::nullopt};
            const HttpResponse response = co_await http->send(std::move(request), kProbeTimeoutMs);
            settled = response.status == 200 ? CoreHealthState{CoreReachability::ok, std::nullopt, host}
                                             : CoreHealthState{CoreReachability::unreachable, NetworkFailureKind::http, host};
        } catch (const std::exception& error) { // a time-out reads as timeout
            settled.failure = classifyNetworkFailure(error);
        }
        http->close();
        // The object may have been destroyed during the request, so no member may be touched
        // before this check.
        if (!alive)
            co_return;
        _state.set(settled);
    }
    // Reset before completing, so that a waiter which resumes and probes again starts a new probe
    // instead of joining the finished one.
    _inFlight.reset();
    done.complete();
}

void CoreHealth::reportSuccess() {
    if (AppModeController::isRivovur() || _state.value().reachability == CoreReachability::ok)
        return;
    _state.set({CoreReachability::ok, std::nullopt, coreHost()});
}

void CoreHealth::reportFailure(const std::exception& error) {
    if (AppModeController::isRivovur())
        return;
    _state.set({CoreReachability::unreachable, classifyNetworkFailure(error), coreHost()});
}

} // namespace belmiq
