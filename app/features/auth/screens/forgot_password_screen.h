#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

class BusyRing;

// Asks the core server to mail a password-reset link; a page of the sign-in page stack.
class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void submit();
    QCoro::Task<> sendResetLink(QString email);
    void refresh();

    QWidget* _field; // the e-mail field and its caption
    QLineEdit* _email;
    QPushButton* _send;
    BusyRing* _sendRing;
    QLabel* _error;
    QLabel* _sentText;
    bool _busy = false;
    bool _sent = false;
    std::optional<QString> _errorText;
};

} // namespace belmiq
