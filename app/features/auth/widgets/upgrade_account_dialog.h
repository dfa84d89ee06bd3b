#pragma once

#include "features/auth/services/sso_controller.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

class SsoButtons;

// Replaces the guest session by another account's; switchCoreSession unless a test set one.
using SwitchSession = std::function<QCoro::Task<>(QString accessToken, QString refreshToken)>;
void setSwitchSessionForTests(SwitchSession switchSession);

// Turns the guest account into a full one, by form or single sign-on, or switches to the
// account a provider identity already belongs to.
class UpgradeAccountDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpgradeAccountDialog(std::optional<QString> reason = std::nullopt, QWidget* parent = nullptr);

    // True when upgraded, false when cancelled or switched to an existing account, none when
    // dismissed otherwise.
    std::optional<bool> outcome() const { return _outcome; }

private:
    struct ServerErrors {
        std::optional<QString> email;
        std::optional<QString> username;
        std::optional<QString> password;
    };

    void submit();
    QCoro::Task<> sendUpgrade();
    QCoro::Task<> finishUpgrade(bool mailSent, std::optional<SsoTokenPair> tokens);
    QCoro::Task<> onSsoUpgraded(Json answer);
    QCoro::Task<> onSsoAccountExists(SsoAccountExists exists);
    bool validate();
    void clearErrors();
    void setBusy(bool busy);
    void setGeneralError(std::optional<QString> error);
    void closeWith(bool outcome);

    QLineEdit* _email;
    QLineEdit* _username;
    QLineEdit* _password;
    QLabel* _emailError;
    QLabel* _usernameError;
    QLabel* _passwordError;
    QLabel* _generalError;
    QPushButton* _cancel;
    QPushButton* _upgrade;
    SsoButtons* _ssoButtons;
    std::shared_ptr<SsoController> _sso;
    ServerErrors _serverErrors;
    bool _busy = false;
    std::optional<bool> _outcome;
};

// Opens the dialog modally and gives its outcome.
QCoro::Task<std::optional<bool>> showUpgradeAccountDialog(QWidget* parent, std::optional<QString> reason = std::nullopt);

} // namespace belmiq
