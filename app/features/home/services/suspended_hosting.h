#pragma once

#include "core/models/billing.h"
#include "core/models/hosting.h"
#include "features/home/services/hosting_check_gate.h"

#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class Clock;
class HomeState;

// The core calls and the outside world the suspended-server handling needs.
struct HostingCalls {
    std::function<QCoro::Task<HostingStatus>(QString serverId)> status;
    std::function<QCoro::Task<HostingExport>(QString serverId)> requestExport;
    std::function<QCoro::Task<CheckoutResult>(QString interval, QString serverId, QString tier)> checkout;
    // A translated text for the app-wide notice.
    std::function<void(const QString& text)> notice;

    static HostingCalls process();
};

// Finds out whether the selected server, which does not answer or whose channels failed, is
// a suspended hosted server, and offers its two ways out: paying to bring it back and
// downloading its data. The answer goes into the home state's suspendedHosting. Both pages open
// in the browser: the checkout as a payment page (https only), the download as a web link.
class SuspendedHosting : public QObject {
    Q_OBJECT
public:
    SuspendedHosting(HomeState& state, HostingCalls calls, Clock& clock, QObject* parent = nullptr);

    // "1.5 MB": multiples of 1,024 with decimal unit names.
    static QString formatExportSize(qint64 bytes);

    // A pane that may turn out to be a suspended server is on show: checks the selected
    // server unless the gate holds the check back.
    void checkSelectedServer();
    QCoro::Task<> check(QString serverId);
    // A server's reachability is retried: ask afresh. Opening another server does so itself.
    void reset();

    QCoro::Task<> resume();
    QCoro::Task<> exportData();

    const HostingCheckGate& gate() const { return _gate; }

private:
    HomeState& _state;
    HostingCalls _calls;
    Clock& _clock;
    HostingCheckGate _gate;
};

} // namespace belmiq
