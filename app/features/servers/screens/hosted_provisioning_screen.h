#pragma once

#include "core/models/hosting.h"

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

// How the owner left the provisioning screen: to open the server, or to reserve an address again.
struct HostedProvisioningExit {
    QString serverId;
    bool reserveAgain = false;
};

// The remaining reservation as "mm:ss", or "h:mm:ss" from an hour on; a negative time is 0.
QString formatHoldRemaining(std::chrono::seconds remaining);
// "hosted_size_" + the size translated, else the size with a capital first letter; empty for none.
QString hostingSizeLabel(const QString& size);
// The address without a leading scheme and trailing slashes.
QString hostOf(const QString& address);
// How many of the four build steps are done; none when the status names no step.
std::optional<int> completedSteps(const HostingStatus& status);

// The four build steps of a hosted server, each done, under way (with its time) or waiting.
class ProvisioningSteps : public QWidget {
    Q_OBJECT
public:
    explicit ProvisioningSteps(const HostingStatus& status, QWidget* parent = nullptr);
};

// A hosted server coming up, watched live: the hosting status every 3 s, the step under way,
// the reservation countdown while payment is awaited, the owner's membership once it runs,
// and the way to open it.
class HostedProvisioningScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 3000;
    static constexpr qint64 kSlowMs = 180000;

    // The amount to pay for a product key and interval, empty when unknown.
    using PriceLookup = std::function<QString(const QString& productKey, const QString& interval)>;
    // Loads the process's price catalogue (at once when it is already loaded); the app installs
    // it at start. Without one, or until it has answered, every amount is unknown.
    using PriceLoader = std::function<QCoro::Task<PriceLookup>()>;
    static void setPriceLoader(PriceLoader loader);

    HostedProvisioningScreen(QString serverId, QString address, QString interval, QWidget* parent = nullptr);
    ~HostedProvisioningScreen() override;

    const std::optional<HostingStatus>& status() const { return _status; }
    int failures() const { return _failures; }
    bool isJoined() const { return _joined; }
    std::optional<QString> message() const { return _message; }
    bool isPolling() const { return _polling; }

signals:
    // The page popped with this exit (or none).
    void left(std::optional<HostedProvisioningExit> exit);

private:
    // What the panel shows apart from its running clocks. A change builds the panel again; the
    // clocks alone are set in place, so that its spinners run on and a press held across a tick
    // is not lost to a button built again under the pointer.
    struct Face {
        std::optional<QString> message;
        std::optional<HostingStatus> status;
        bool joining = false;
        bool joined = false;
        bool slow = false;
        bool offline = false;
        bool holdExpired = false;
        QString amount;
        bool operator==(const Face&) const = default;
    };

    void schedulePoll();
    QCoro::Task<> pollOnce();
    QCoro::Task<> joinOwnServer();
    QCoro::Task<> loadPrices();
    void leave(std::optional<HostedProvisioningExit> exit);
    bool isSlow() const;
    QString address() const;
    QString amount() const;
    Face face() const;
    void refresh();
    void showClocks();
    void showPanel(int glyph, const QColor& color, bool spinner, const QString& title, const QString& text,
                   QWidget* extra, const QString& note, QPushButton* action);
    void showAwaitingPayment();

    QString _serverId;
    QString _address;
    QString _interval;
    qint64 _openedAtMs;
    std::optional<HostingStatus> _status;
    std::optional<QString> _message;
    int _failures = 0;
    bool _joining = false;
    bool _joined = false;
    bool _polling = false;
    bool _pollInFlight = false;
    int _pollTimer = 0;
    int _tickTimer = 0;
    QWidget* _body = nullptr;
    std::optional<Face> _shownFace;
    PriceLookup _prices;
};

} // namespace belmiq
