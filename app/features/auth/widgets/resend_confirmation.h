#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPushButton;

namespace belmiq {

// The one-off "send the confirmation link again" control under a sign-in refused for an
// unconfirmed address. No cooldown of its own; after one success it offers nothing more.
class ResendConfirmation : public QWidget {
    Q_OBJECT
public:
    using RequestResend = std::function<QCoro::Task<>(QString)>;

    // An empty request function takes the core server's resend route.
    ResendConfirmation(QString email, QString source, RequestResend request = {}, QWidget* parent = nullptr);

    QString email() const { return _email; }

private:
    QCoro::Task<> send();
    void refresh();

    QString _email;
    QString _source;
    RequestResend _request;
    QPushButton* _button;
    QLabel* _failure;
    QLabel* _done;
    bool _sending = false;
    bool _failed = false;
    bool _sent = false;
};

} // namespace belmiq
