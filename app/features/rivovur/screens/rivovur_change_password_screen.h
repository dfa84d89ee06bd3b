#pragma once

#include "core/utils/navigator.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

class ApiClient;
class PasswordVisibilityToggle;

// The password change a self-hosted server demands after its admin reset the password.
// It cannot be left (every pop is refused) until the change succeeded.
class RivovurChangePasswordScreen : public QWidget, public PopGuard {
    Q_OBJECT
public:
    // `api`: the signed-in server's client; by default the current community server's.
    explicit RivovurChangePasswordScreen(std::function<std::shared_ptr<ApiClient>()> api = {},
                                         QWidget* parent = nullptr);

    QCoro::Task<bool> mayPop() override;
    bool isBusy() const { return _busy; }
    std::optional<QString> error() const { return _error; }

signals:
    // The password was changed; the screen has closed itself.
    void finished(bool changed);

private:
    void submit();
    QCoro::Task<> send(QString current, QString next);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void retranslate();

    std::function<std::shared_ptr<ApiClient>()> _api;
    QLabel* _explanation;
    QLineEdit* _current;
    QLineEdit* _next;
    QLineEdit* _confirm;
    PasswordVisibilityToggle* _toggle;
    QPushButton* _button;
    QLabel* _errorLabel;
    bool _busy = false;
    std::optional<QString> _error;
};

} // namespace belmiq
