#pragma once

#include "features/rivovur/screens/rivovur_account_screen.h"

class QLineEdit;

namespace belmiq {

// Signs in with an account of a self-hosted server; on success the session is active and the
// navigation is replaced, or `onComplete` gets the result.
class ServerLoginScreen : public RivovurAccountScreen {
    Q_OBJECT
public:
    ServerLoginScreen(RivovurServerInfo info, QString inviteCode, RivovurSessionCompletion onComplete = {},
                      QWidget* parent = nullptr);

protected:
    void submit() override;
    void refused(const ApiException& error) override;

private:
    QLineEdit* _username;
    QLineEdit* _password;
};

} // namespace belmiq
