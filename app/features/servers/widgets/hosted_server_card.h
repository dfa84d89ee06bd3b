#pragma once

#include "core/models/billing.h"
#include "core/models/hosting.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace belmiq {

// Where a hosted server stands, for its owner on the billing page: the state chip, the address,
// the plan and its renewal, one sentence on the lifecycle, and the owner's ways out (an export
// of the data, the billing portal, paying again for a suspended server). Under it, while the
// server is set up, the way to the live provisioning screen, and the notice when the server has
// more members than its plan is sized for.
class HostedServerCard : public QWidget {
    Q_OBJECT
public:
    HostedServerCard(HostingStatus hosting, std::optional<HostingPlan> plan, qint64 memberCount,
                     std::optional<SubscriptionInfo> subscription, std::function<void()> onManageBilling,
                     QWidget* parent = nullptr);

    // "512 B", "3 KB", "1.5 MB": no unit above MB.
    static QString formatBytes(qint64 bytes);
    // The size and, with a subscription, its renewal or its end: "Small · Renews Mar 3, 2026".
    QString planLine() const;
    bool isExporting() const { return _exporting; }
    bool isResuming() const { return _resuming; }

private:
    void rebuild();
    QWidget* buildCard();
    QWidget* buildLifecycleBanner();
    QWidget* buildProgressPanel();
    QWidget* buildCapacityNotice();
    QCoro::Task<> exportData();
    QCoro::Task<> resume();
    QString billingInterval() const;

    HostingStatus _hosting;
    std::optional<HostingPlan> _plan;
    qint64 _memberCount;
    std::optional<SubscriptionInfo> _subscription;
    std::function<void()> _onManageBilling;
    bool _exporting = false;
    bool _resuming = false;
    QWidget* _content = nullptr;
};

} // namespace belmiq
