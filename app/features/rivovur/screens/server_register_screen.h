#pragma once

#include "features/rivovur/screens/rivovur_account_screen.h"

#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

// Creates an account on a self-hosted server, by its registration mode or with the owner
// claim token, and signs in with it.
class ServerRegisterScreen : public RivovurAccountScreen {
    Q_OBJECT
public:
    ServerRegisterScreen(RivovurServerInfo info, QString inviteCode, RivovurSessionCompletion onComplete = {},
                         QWidget* parent = nullptr);

    // By field key: "username", "password", "confirm", "invite_code", "claim_token", or any
    // field the server names.
    const QMap<QString, QString>& fieldErrors() const { return _fieldErrors; }
    bool isClaimOpen() const { return _claimOpen; }

protected:
    void submit() override;
    void refused(const ApiException& error) override;

private:
    // The first failing check's message, set on its field too; none when the form may be sent.
    std::optional<QString> validate();
    void setFieldError(const QString& field, const QString& message);
    void clearFieldErrors();
    void setClaimOpen(bool open);
    QLineEdit* addField(QLineEdit* field, const QString& labelKey, const QString& errorKey,
                        QWidget* trailing = nullptr);

    QWidget* _fields;
    QLineEdit* _username;
    QLineEdit* _password;
    QLineEdit* _confirm;
    QLineEdit* _invite = nullptr;
    QLineEdit* _claim = nullptr;
    QPushButton* _claimToggle = nullptr;
    QWidget* _claimSection = nullptr;
    QMap<QString, QLabel*> _errorLabels;
    QMap<QString, QString> _fieldErrors;
    bool _claimOpen = false;
};

} // namespace belmiq
