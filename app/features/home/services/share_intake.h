#pragma once

#include "core/services/pending_share_inbox.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

class CommunityConnection;
class HomeState;
class LastViewStore;
class PendingShareInbox;
struct HomeServices;
struct ShareDestination;

// Takes what is shared into the app: asks where it goes, opens that channel or conversation,
// and holds the share for the composer that opens there, for one frame.
class ShareIntake : public QObject {
    Q_OBJECT
public:
    ShareIntake(QWidget& host, HomeState& state, HomeServices& services, CommunityConnection& connection,
                LastViewStore& lastView, PendingShareInbox& inbox, QObject* parent = nullptr);

    // Follows the inbox and takes a share that waited since the start after the first frame.
    void start();
    QCoro::Task<> maybeHandle();

    // The share handed to the view being built; none once that frame has passed.
    const std::optional<PendingShare>& draft() const { return _draft; }
    bool isHandling() const { return _handling; }

private:
    QCoro::Task<> handle();
    QCoro::Task<> openDestination(ShareDestination destination);
    void scheduleDraftClear();

    QWidget& _host;
    HomeState& _state;
    HomeServices& _services;
    CommunityConnection& _connection;
    LastViewStore& _lastView;
    PendingShareInbox& _inbox;
    bool _handling = false;
    bool _arrivedMeanwhile = false;
    std::optional<PendingShare> _draft;
};

} // namespace belmiq
