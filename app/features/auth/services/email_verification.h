#pragma once

#include "shared/widgets/child_host.h"

#include <QObject>

namespace belmiq {

// Will follow whether the signed-in user's e-mail address still needs verifying. Today start()
// only marks it started: nothing is asked of the server and isUnverified() stays false.
class EmailVerification : public QObject {
    Q_OBJECT
public:
    static EmailVerification& instance();

    void start();
    bool isStarted() const { return _started; }
    bool isUnverified() const { return _unverified; }

signals:
    void changed();

private:
    EmailVerification() = default;
    bool _started = false;
    bool _unverified = false;
};

// Shows its child only; the verification banner is not built yet.
class VerifyEmailBannerHost : public ChildHost {
    Q_OBJECT
public:
    VerifyEmailBannerHost(EmailVerification& verification, QWidget* child, QWidget* parent = nullptr);
};

} // namespace belmiq
