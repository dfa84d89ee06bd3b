/*
 * Asks the core for the selected server's hosting status and keeps a suspended one in the home
 * state, where resume and exportData pick up the server they act on. checkSelectedServer starts
 * check, which asks the gate, awaits the answer and writes it only while that server is still
 * selected. A change of selection runs reset, which clears both the gate and the stored status.
 * After awaiting, the coroutines test their StillShown guard before they touch members again.
 */
#include "features/home/services/suspended_hosting.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/l10n/translations.h"
#include "core/services/hosting_service.h"
#include "core/utils/clock.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/home/models/home_state.h"

#include <cmath>

namespace belmiq {

namespace {

// HTTP statuses treated apart from other failures: 429 picks its own notice, 404 is reported to
// the gate as such.
constexpr int kTooManyAttempts = 429;
constexpr int kNotFound = 404;

// Rethrows the stored exception to learn its type. Anything but an ApiException, such as a network
// failure, carries no status and matches none.
bool isApiStatus(const std::exception_ptr& error, int status) {
    // Rethrowing a null exception_ptr is undefined, so this test has to come first.
    if (!error)
        return false; // the request went through and its page did not open
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& api) {
        return api.status == status;
    } catch (...) {
        return false;
    }
}

// The parameters are taken by value so that the coroutine owns them across its suspension. The
// exception thrown without a client surfaces at the caller's co_await, where resume turns it into
// the general failure notice.
QCoro::Task<CheckoutResult> processCheckout(QString interval, QString serverId, QString tier) {
    const std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi();
    if (!core)
        throw NetworkException(QStringLiteral("the core API is not set up"));
    CheckoutResult result = co_await core->createCheckout(std::move(interval), std::move(serverId), std::move(tier));
    co_return result;
}

} // namespace

HostingCalls HostingCalls::process() {
    // Aggregate initialisation: the order must follow the fields of HostingCalls.
    return {&HostingService::status, &HostingService::requestExport, &processCheckout,
            [](const QString& text) { showTransientNotice(text); }};
}

// The state and the clock are held by reference, so both must outlive this object.
SuspendedHosting::SuspendedHosting(HomeState& state, HostingCalls calls, Clock& clock, QObject* parent)
    : QObject(parent), _state(state), _calls(std::move(calls)), _clock(clock) {
    // What was learnt about one server says nothing about the next one opened.
    connect(&_state, &HomeState::selectedServerChanged, this, &SuspendedHosting::reset);
}

// The largest unit that fits wins. GB and MB keep one decimal, KB is rounded to a whole number:
// 1,572,864 bytes give "1.5 MB", 1,536 bytes give "2 KB".
QString SuspendedHosting::formatExportSize(qint64 bytes) {
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * 1024;
    constexpr qint64 kGiB = kMiB * 1024;
    if (bytes >= kGiB)
        return QString::number(double(bytes) / double(kGiB), 'f', 1) + QStringLiteral(" GB");
    if (bytes >= kMiB)
        return QString::number(double(bytes) / double(kMiB), 'f', 1) + QStringLiteral(" MB");
    if (bytes >= kKiB)
        return QString::number(std::lround(double(bytes) / double(kKiB))) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" B");
}

void SuspendedHosting::checkSelectedServer() {
    const std::optional<QString> serverId = _state.selectedServerId();
    // Asking the gate here avoids starting a coroutine for nothing; check asks again because it
    // can also be called directly.
    if (serverId && _gate.mayAsk(*serverId, _clock.monotonicMs()))
        spawn(check(*serverId), this, QStringLiteral("checking the server's hosting"));
}

QCoro::Task<> SuspendedHosting::check(QString serverId) {
    if (!_gate.mayAsk(serverId, _clock.monotonicMs()))
        co_return;
    // Marked before the await, so the gate knows of the request while it is pending.
    _gate.setInFlight(serverId, true);
    StillShown shown(this);
    std::optional<HostingStatus> status;
    std::exception_ptr failure;
    try {
        status = co_await _calls.status(serverId);
    } catch (...) {
        // Kept for later, so that success and failure both pass the guard and the selection test
        // first.
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    // Cleared before the selection test; otherwise an answer for a server the user has left would
    // leave its mark behind.
    _gate.setInFlight(serverId, false);
    if (!_state.isSelected(serverId))
        co_return; // an answer about a server the user has left
    if (status) {
        _gate.answered(serverId);
        _state.update([&](HomeStateData& data) {
            // A status that is not suspended clears the stored one, so a server that was brought
            // back loses its suspended pane.
            data.suspendedHosting = status->isSuspended() ? status : std::nullopt;
        });
        co_return;
    }
    const bool notFound = isApiStatus(failure, kNotFound);
    _gate.failed(serverId, _clock.monotonicMs(), notFound);
    // A failed check does not keep an earlier suspended status either; the centre then falls back
    // to its offline or failed pane.
    if (notFound || _state.data().suspendedHosting)
        _state.update([](HomeStateData& data) { data.suspendedHosting.reset(); });
}

void SuspendedHosting::reset() {
    _gate.reset();
    // Without a stored status there is nothing to clear, and the state is not updated.
    if (_state.data().suspendedHosting)
        _state.update([](HomeStateData& data) { data.suspendedHosting.reset(); });
}

QCoro::Task<> SuspendedHosting::resume() {
    // A copy, because reset may clear the state's value while the checkout is awaited.
    const std::optional<HostingStatus> status = _state.data().suspendedHosting;
    if (!status)
        co_return;
    StillShown shown(this);
    std::exception_ptr failure;
    bool opened = false;
    try {
        const CheckoutResult checkout =
            co_await _calls.checkout(QStringLiteral("monthly"), status->serverId, QStringLiteral("hosting_") + status->size);
        auto opening = openPaymentPage(checkout.checkoutUrl);
        opened = co_await opening;
    } catch (...) {
        failure = std::current_exception();
    }
    // An opened page needs no notice. If it did not open and nothing was thrown, failure is null
    // and the general text is chosen below.
    if (!shown || opened)
        co_return;
    _calls.notice(l10n::tr(isApiStatus(failure, kTooManyAttempts) ? QStringLiteral("billing_too_many_attempts")
                                                                  : QStringLiteral("hosted_checkout_failed")));
}

QCoro::Task<> SuspendedHosting::exportData() {
    const std::optional<HostingStatus> status = _state.data().suspendedHosting;
    // The flag turns away a second export while one is running; it is set before the first await
    // for that reason.
    if (!status || _state.data().exportingData)
        co_return;
    _state.update([](HomeStateData& data) { data.exportingData = true; });
    StillShown shown(this);
    std::exception_ptr failure;
    std::optional<HostingExport> ready;
    bool opened = false;
    try {
        ready = co_await _calls.requestExport(status->serverId);
        // The request may have taken a while: no browser page is opened once the guard has lapsed.
        if (shown) {
            auto opening = openExternalLink(nullptr, ready->downloadUrl);
            opened = co_await opening;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    // opened can only be true after ready was assigned, so ready holds a value in this branch.
    if (opened)
        _calls.notice(l10n::trArgs(QStringLiteral("hosted_export_ready"),
                                   {{QStringLiteral("size"), formatExportSize(ready->sizeBytes)},
                                    {QStringLiteral("minutes"), QString::number(std::lround(ready->expiresIn / 60.0))}}));
    else
        _calls.notice(l10n::tr(isApiStatus(failure, kTooManyAttempts) ? QStringLiteral("billing_too_many_attempts")
                                                                      : QStringLiteral("hosted_export_failed")));
    _state.update([](HomeStateData& data) { data.exportingData = false; });
}

} // namespace belmiq
