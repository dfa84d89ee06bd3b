#pragma once

#include "core/models/hosting.h"
#include "core/services/core_health.h"
#include "shared/widgets/status_pane.h"

namespace belmiq {

// The label of the centre's way to drop a server from the list: self-hosted servers are
// forgotten, community servers removed from the list.
QString removeServerLabel(bool selfHosted);

// The core server does not answer: retry, or use a self-hosted server instead.
class CoreUnreachablePane : public StatusPane {
    Q_OBJECT
public:
    explicit CoreUnreachablePane(CoreHealthState health, QWidget* parent = nullptr);
    void setHealth(const CoreHealthState& health);

signals:
    void retryRequested();
    void useSelfHostedRequested();

private:
    void retranslate();
    CoreHealthState _health;
};

// Core mode, and the user is on no server yet.
class NoServersPane : public StatusPane {
    Q_OBJECT
public:
    explicit NoServersPane(QWidget* parent = nullptr);

signals:
    void discoverRequested();
};

// The server answered but its channel list could not be read.
class ChannelsFailedPane : public StatusPane {
    Q_OBJECT
public:
    explicit ChannelsFailedPane(bool selfHosted, QWidget* parent = nullptr);

signals:
    void retryRequested();
    void removeRequested();
};

// The server has no channel; managers may create the first one.
class NoChannelPane : public StatusPane {
    Q_OBJECT
public:
    explicit NoChannelPane(bool canManage, QWidget* parent = nullptr);
    void setCanManage(bool canManage);

signals:
    void createChannelRequested();

private:
    void retranslate();
    bool _canManage;
};

// The server does not answer. Its removal cannot be asked for twice while it runs.
class ServerOfflinePane : public StatusPane {
    Q_OBJECT
public:
    explicit ServerOfflinePane(bool selfHosted, QWidget* parent = nullptr);
    void setRemoveEnabled(bool enabled);

signals:
    void retryRequested();
    void removeRequested();

private:
    void retranslate();
    bool _selfHosted;
    bool _removeEnabled = true;
};

// The selected hosted server is suspended: pay to bring it back, or download its data. A
// second download cannot start while one is being prepared.
class SuspendedPane : public StatusPane {
    Q_OBJECT
public:
    SuspendedPane(HostingStatus status, bool exporting, QWidget* parent = nullptr);
    void setStatus(const HostingStatus& status, bool exporting);

signals:
    void bringBackRequested();
    void downloadDataRequested();

private:
    void retranslate();
    HostingStatus _status;
    bool _exporting;
};

} // namespace belmiq
