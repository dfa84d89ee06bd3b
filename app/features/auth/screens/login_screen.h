#pragma once

#include "core/services/core_health.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace belmiq {

class AppModeToggle;
class BusyRing;
class CoreUnreachableBanner;
class PasswordVisibilityToggle;
class SteadyColumn;
class SsoButtons;
class SsoController;

// The signed-out start of core mode, on one card: password sign-in and registration, single
// sign-on, a guest start, the forgot-password page and the switch to a self-hosted server.
// While the core server does not answer, everything that would talk to it is disabled.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // Builds the self-hosted connect panel the card shows in self-hosted selection; set once
    // by the boot. Without one the card shows only the mode switch there.
    using ConnectPanelFactory = std::function<QWidget*()>;
    static void setConnectPanelFactory(ConnectPanelFactory factory);

    // `message`: why the user is asked to sign in (a session that ended by itself); `email`:
    // the address to sign in with again.
    explicit LoginScreen(std::optional<QString> message = std::nullopt,
                         std::optional<QString> email = std::nullopt, QWidget* parent = nullptr);
    ~LoginScreen() override;

    bool isSignUp() const { return _signUp; }
    bool isRivovurSelected() const { return _rivovur; }
    bool isBusy() const { return _busy; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct FieldErrors {
        std::optional<QString> username;
        std::optional<QString> email;
        std::optional<QString> password;
    };

    void buildCard();
    void refresh();
    void refreshMessages();
    bool blocked() const;
    bool coreUnreachable() const;
    void setSignUp(bool signUp, const char* from = nullptr);
    bool validateRegisterForm();
    void clearServerError(std::optional<QString> FieldErrors::*field);
    void onPasswordEdited();

    void startSignIn();
    void startRegister();
    QCoro::Task<> signInWithPassword();
    QCoro::Task<> registerAccount();
    QCoro::Task<> continueAsGuest();
    QCoro::Task<> selectRivovur(bool rivovur);

    // Core body: one column of fields; the username and confirmation rows show in sign-up only,
    // so both forms share what was typed into e-mail and password.
    QWidget* _usernameRow;
    QWidget* _confirmRow;
    QWidget* _forgotRow;
    QWidget* _termsRow;
    QWidget* _ssoSection;
    QLineEdit* _email;
    QLineEdit* _password;
    QLineEdit* _username;
    QLineEdit* _confirm;
    PasswordVisibilityToggle* _passwordToggle;
    PasswordVisibilityToggle* _confirmToggle;
    QLabel* _usernameCaption;
    QLabel* _emailCaption;
    QLabel* _passwordCaption;
    QLabel* _confirmCaption;
    QLabel* _usernameError;
    QLabel* _emailError;
    QLabel* _passwordError;
    QLabel* _confirmError;
    QPushButton* _forgot;
    QPushButton* _signInButton;
    QPushButton* _registerButton;
    BusyRing* _signInRing;
    BusyRing* _registerRing;
    QCheckBox* _terms;
    QLabel* _termsText;
    QLabel* _termsErrorLabel;
    QPushButton* _guest;
    QPushButton* _modeButton;
    QLabel* _orLabel;
    QWidget* _coreBody;
    QLabel* _keyringNote;
    // Card head and tail
    QLabel* _subtitle;
    CoreUnreachableBanner* _banner;
    AppModeToggle* _modeToggle;
    QWidget* _connectSlot;
    QWidget* _connectPanel = nullptr;
    QLabel* _errorLine;
    QLabel* _messageLine;
    QWidget* _messageExtras;
    QVBoxLayout* _messageExtrasLayout;
    SteadyColumn* _column;
    QScrollArea* _scroll;
    std::shared_ptr<SsoController> _sso;
    SsoButtons* _ssoButtons;

    bool _busy = false;
    std::optional<QString> _message;
    bool _resend = false;
    std::optional<std::chrono::seconds> _guestWait;
    std::optional<QString> _errorText;
    FieldErrors _fieldErrors;
    bool _signUp = false;
    bool _rivovur = false;
    bool _pendingAvatar = false;
    bool _termsError = false;
    bool _submitted = false;
    std::optional<QString> _lastRevealed;
    QString _shownExtrasKey;
};

} // namespace belmiq
