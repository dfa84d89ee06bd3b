#pragma once

#include "core/crypto/e2ee_service.h"
#include "core/services/keys_api.h"

#include <QDateTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace belmiq {

class Clock;

// "1mo ago", "29d ago", "1h ago" or "just now": how long ago a device was last used.
QString deviceAgeText(const QDateTime& lastSeen, const QDateTime& now);

// The encryption tab of the settings: the account's encryption status as one pane with its
// explanation and action, and while encryption is on, the devices that hold the identity.
class E2eeSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit E2eeSettingsPanel(E2eeService& service = E2eeService::instance(), Clock* clock = nullptr, QWidget* parent = nullptr);

    bool busy() const { return _busy; }
    // The devices request has answered.
    bool devicesListed() const { return _devices.has_value(); }
    // The status whose pane is shown.
    E2eeStatus shownStatus() const { return _shown; }

private:
    void rebuild();
    QWidget* buildPane(E2eeStatus status);
    QWidget* buildDevicesCard();
    QWidget* deviceRow(const DeviceRecord& device);
    QCoro::Task<> loadDevices();
    bool listsThisDevice() const;
    QCoro::Task<> turnOn();
    QCoro::Task<> openRestore();
    QCoro::Task<> retry();
    QCoro::Task<> optOut();
    QCoro::Task<> setOptedOut(bool optedOut);
    QCoro::Task<> removeKey();
    void setBusy(bool busy);

    E2eeService& _service;
    Clock* _clock;
    bool _busy = false;
    E2eeStatus _shown = E2eeStatus::unknown;
    std::optional<KeysResult<QList<DeviceRecord>>> _devices; // none while the first request runs
    int _deviceLoads = 0;                                    // the answer of the latest listing only is shown
    QString _thisDevice;
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
};

} // namespace belmiq
