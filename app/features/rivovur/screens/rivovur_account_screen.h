#pragma once

#include "core/models/rivovur_server_info.h"
#include "core/utils/json.h"
#include "features/rivovur/services/rivovur_session.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

class ApiException;
class RivovurBusyButton;
class RivovurDialogBody;
class RivovurPlainHttpWarning;

// What sign-in and registration on a self-hosted server share: the server's card, the
// plain-http warning, the main button with the error under it, the link to the other form, and
// turning the server's answer into the active session.
class RivovurAccountScreen : public QWidget {
    Q_OBJECT
public:
    const RivovurServerInfo& info() const { return _info; }
    bool isBusy() const { return _busy; }
    const std::optional<QString>& error() const { return _error; }
    // Given after construction by a dialog whose completion names its own page.
    void setOnComplete(RivovurSessionCompletion onComplete) { _onComplete = std::move(onComplete); }

protected:
    RivovurAccountScreen(RivovurServerInfo info, QString inviteCode, RivovurSessionCompletion onComplete,
                         const QString& buttonKey, const QString& linkKey, QWidget* parent);

    // Puts the form's fields between the card and the local-account note.
    void setFields(QWidget* fields);
    void setTitle(const QString& title);
    void setLinkShown(bool shown);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    // Sending waits for the user's answer to the plain-http warning.
    bool mayUseCredentials() const;
    // Sends the request and makes its answer the session. A refusal goes to `refused`; the
    // screen stays busy on success, as it is about to be left.
    QCoro::Task<> authenticate(std::function<QCoro::Task<Json>()> request, QString username, QString logLabel);
    // The other form, for the same server and `inviteCode`: the host's next step inline, else
    // this page replaced.
    void switchForm(bool toLogin, const QString& inviteCode);

    virtual void submit() = 0;
    virtual void refused(const ApiException& error) = 0;

    const QString& inviteCode() const { return _inviteCode; }
    QPushButton* link() const { return _link; }
    RivovurSessionCompletion _onComplete;

private:
    void refreshButtons();

    RivovurServerInfo _info;
    QString _inviteCode;
    RivovurDialogBody* _body;
    QVBoxLayout* _column;
    RivovurPlainHttpWarning* _warning;
    RivovurBusyButton* _button;
    QLabel* _errorLabel;
    QPushButton* _link;
    bool _busy = false;
    std::optional<QString> _error;
};

} // namespace belmiq
