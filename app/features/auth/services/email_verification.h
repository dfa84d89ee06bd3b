#pragma once

#include "core/utils/json.h"
#include "core/utils/observable_value.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace belmiq {

// The webmail provider of an address, for the inbox shortcut: its label and inbox address.
struct InboxLink {
    QString provider;
    QString url;
    bool operator==(const InboxLink&) const = default;
};

// Where the address's inbox can be opened in the browser; none for other providers.
std::optional<InboxLink> inboxFor(const QString& email);

// Asks the core server to mail the confirmation link again. Throws ApiException or
// NetworkException.
QCoro::Task<> requestConfirmationResend(QString email);

// Whether the signed-in user's e-mail address still waits for confirmation, whether the user
// closed the reminder strip, and when the next confirmation mail may be requested.
class EmailVerification : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kResendCooldownMs = 60'000;

    using FetchMe = std::function<QCoro::Task<Json>()>;
    using RequestResend = std::function<QCoro::Task<>(QString)>;

    static EmailVerification& instance();
    // Empty functions take the defaults: the core server's "/profiles/me" and resend route.
    explicit EmailVerification(FetchMe fetchMe = {}, RequestResend requestResend = {}, QObject* parent = nullptr);

    ObservableValue<std::optional<QString>>& unverifiedEmail() { return _unverifiedEmail; }
    ObservableValue<bool>& dismissed() { return _dismissed; }
    ObservableValue<std::optional<QDateTime>>& resendAvailableAt() { return _resendAvailableAt; }

    // Follows the session (a sign-in refreshes, a sign-out clears) and the app coming back to
    // the front; refreshes at once when a session is held. Subscribes only once.
    void start();
    // Reads the user record again; one refresh at a time, a failure only logs.
    QCoro::Task<> refresh();
    void apply(const Json& user);
    void clear();
    void dismiss() { _dismissed.set(true); }
    void showAgain() { _dismissed.set(false); }
    // Requests the mail again unless the cooldown runs; the cooldown starts before the request,
    // so a failed one counts too. Failures of the request reach the caller.
    QCoro::Task<> resend();
    // Whole seconds left of the cooldown, rounded up; 0 when none runs.
    int secondsLeft() const;

private:
    FetchMe _fetchMe;
    RequestResend _requestResend;
    ObservableValue<std::optional<QString>> _unverifiedEmail;
    ObservableValue<bool> _dismissed{false};
    ObservableValue<std::optional<QDateTime>> _resendAvailableAt;
    bool _refreshing = false;
    int _sessionGeneration = 0; // moved on by clear(): a record read before belongs to an ended session
    bool _started = false;
};

} // namespace belmiq
