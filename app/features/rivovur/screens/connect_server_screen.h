#pragma once

#include "core/api/network_failure.h"
#include "core/api/rejected_certificate.h"
#include "core/models/rivovur_bookmark.h"
#include "core/models/rivovur_server_info.h"
#include "features/rivovur/services/rivovur_session.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

class RivovurBusyButton;

// What the connect screen says about a failed probe of `host`.
QString rivovurConnectMessage(NetworkFailureKind kind, const QString& host);

// The way into a self-hosted server: its address (or an invite link of it) is probed,
// untrusted certificates are settled with the user, and the found server offers sign-in and
// registration.
class ConnectServerScreen : public QWidget {
    Q_OBJECT
public:
    // `onComplete` goes on to the sign-in and registration pages pushed from here.
    explicit ConnectServerScreen(RivovurSessionCompletion onComplete = {}, QWidget* parent = nullptr);

    // Probes `address` (the field's text when none). A retry keeps the invite code of the first
    // attempt.
    QCoro::Task<> connectServer(std::optional<QString> address = std::nullopt, bool retry = false);

    // Given after construction by a dialog whose completion names its own page.
    void setOnComplete(RivovurSessionCompletion onComplete) { _onComplete = std::move(onComplete); }

    bool isBusy() const { return _busy; }
    const std::optional<QString>& error() const { return _error; }
    const std::optional<QString>& details() const { return _details; }
    const std::optional<RivovurServerInfo>& info() const { return _info; }
    const QString& inviteCode() const { return _inviteCode; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<bool> handleUntrustedCertificate(QString address);
    QCoro::Task<> ensureMediaTrusted(RivovurServerInfo info);
    void fail(QString error, std::optional<QString> details);
    void openLogin();
    void openRegister();
    void rebuildFound();
    void refresh();
    void retranslate();

    RivovurSessionCompletion _onComplete;
    QLabel* _addressLabel;
    QLineEdit* _address;
    QLabel* _hint;
    RivovurBusyButton* _connect;
    QLabel* _errorLabel;
    QPushButton* _detailsToggle;
    QLabel* _detailsLabel;
    QWidget* _found;
    QPushButton* _guide;

    bool _busy = false;
    std::optional<QString> _error;
    std::optional<QString> _details;
    bool _detailsShown = false;
    std::optional<RivovurServerInfo> _info;
    QString _inviteCode;
};

// The connect screen in the dialog shell; the session the flow ended in, or none when the
// user closed the dialog.
QCoro::Task<std::optional<RivovurSessionResult>> showConnectServerDialog(QWidget* context);
// The sign-in of a bookmarked server in the dialog shell; none, without a message, when its
// info cannot be fetched.
QCoro::Task<std::optional<RivovurSessionResult>> showServerLoginDialog(QWidget* context, RivovurBookmark bookmark);

} // namespace belmiq
