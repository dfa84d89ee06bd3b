#pragma once

#include "core/models/billing.h"
#include "core/models/hosting.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QToolButton;
class QVBoxLayout;

namespace belmiq {

// A server's subscription page in its settings: for a hosted server its hosting record, plan and
// subscription through the hosted server card, and the way to the payment provider's billing
// portal. While the owner is in the portal in the browser, the page reloads every 5 s for 3
// minutes, and once more when the app comes back to the foreground.
class BillingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kExternalPollMs = 5000;
    static constexpr int kExternalPollPasses = 36;

    // `onSubscriptionChanged`: a load found another tier than the one shown before.
    BillingScreen(QString serverId, qint64 memberCount, std::function<void()> onSubscriptionChanged,
                  QWidget* parent = nullptr);
    // The page in a page stack of its own, so that the provisioning screen the card opens goes
    // over it within the settings.
    static QWidget* inPageStack(QString serverId, qint64 memberCount,
                                std::function<void()> onSubscriptionChanged);

    bool isLoading() const { return _loading; }
    bool isAwaitingExternal() const { return _awaitingExternal; }
    const std::optional<HostingStatus>& hosting() const { return _hosting; }
    const std::optional<SubscriptionInfo>& subscription() const { return _subscription; }
    const HostingCatalog& catalog() const { return _catalog; }
    std::optional<QString> error() const { return _error; }

private:
    QCoro::Task<> load();
    QCoro::Task<> openPortal();
    QCoro::Task<> pollAfterExternal(int run);
    void applicationStateChanged(Qt::ApplicationState state);
    void rebuild();
    QWidget* buildError();
    std::optional<HostingPlan> planFor(const QString& size) const;

    QString _serverId;
    qint64 _currentMembers;
    std::function<void()> _onSubscriptionChanged;
    std::optional<SubscriptionInfo> _subscription;
    std::optional<HostingStatus> _hosting;
    HostingCatalog _catalog;
    bool _loading = true;
    std::optional<QString> _error;
    bool _awaitingExternal = false;
    // The poll loop that may go on: a newer one ends the older at its next pass.
    int _pollRun = 0;
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
    QToolButton* _refresh;
};

} // namespace belmiq
