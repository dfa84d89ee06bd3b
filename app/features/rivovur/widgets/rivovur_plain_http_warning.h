#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace belmiq {

// Stands above a self-hosted sign-in form when the server speaks plain http to another
// machine: the password and the session would travel readable by anyone on the way. Sending
// waits until the user accepts, which lets credentials go to that address (host and port).
class RivovurPlainHttpWarning : public QFrame {
    Q_OBJECT
public:
    explicit RivovurPlainHttpWarning(QString serverUrl, QWidget* parent = nullptr);

    // Nothing to warn about, or the user accepted.
    bool isSettled() const;

signals:
    void accepted();

private:
    void retranslate();

    QString _serverUrl;
    QLabel* _text;
    QPushButton* _accept;
};

} // namespace belmiq
