#pragma once

#include "core/utils/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPushButton;

namespace belmiq {

enum class SsoMode { signIn, upgradeGuest };

// What an identity provider vouched for, ready to be handed to the core server.
struct SsoCredential {
    QString provider; // "google" or "apple"
    QString idToken;
    QString name;     // the given name (Apple); empty for Google
    std::optional<QString> nonce;

    QString loginPath() const { return QStringLiteral("/auth/") + provider; }
    QString upgradePath() const { return QStringLiteral("/auth/upgrade/") + provider; }
    // With the waiting referral code, when there is one.
    Json body() const;
};

using SsoTokenPair = std::pair<QString, QString>; // access token, refresh token

// An upgrade refused because the provider's identity already has an account.
struct SsoAccountExists {
    SsoCredential credential;
    QString maskedEmail;
    std::function<QCoro::Task<std::optional<SsoTokenPair>>()> signInInstead;
};

// The single sign-on flows of one view (the login screen, or the guest upgrade dialog): the
// browser code flow with PKCE and a loopback redirect for Google, and handing the credential
// to the core server. Failures end in a message, never in an exception. A flow outlives its
// host if need be (a sign-in still stores the session) but calls the host only while it lives.
class SsoController : public std::enable_shared_from_this<SsoController> {
public:
    struct Callbacks {
        std::function<void(bool)> busy;
        std::function<void(std::optional<QString>)> message;
        std::function<QCoro::Task<>(Json)> upgraded;                   // upgradeGuest only
        std::function<QCoro::Task<>(SsoAccountExists)> accountExists; // upgradeGuest only
    };

    static std::shared_ptr<SsoController> create(QWidget* host, SsoMode mode, Callbacks callbacks);

    SsoMode mode() const { return _mode; }
    // Starts the provider's flow without waiting.
    void start(const QString& provider);
    QCoro::Task<> runFlow(QString provider);

private:
    SsoController(QWidget* host, SsoMode mode, Callbacks callbacks);

    QCoro::Task<> signInWithGoogleDesktop();
    QCoro::Task<> signInWithApple();
    QCoro::Task<bool> complete(SsoCredential credential, Json properties);
    QCoro::Task<std::optional<SsoTokenPair>> signInInstead(SsoCredential credential);
    static QCoro::Task<std::optional<SsoTokenPair>> signInInsteadFor(std::weak_ptr<SsoController> weak,
                                                                     SsoCredential credential);
    QCoro::Task<std::optional<SsoTokenPair>> loginTokens(SsoCredential credential);
    void busy(bool value);
    void say(std::optional<QString> text);
    Json props(Json properties) const;

    QPointer<QWidget> _host;
    SsoMode _mode;
    Callbacks _callbacks;
    std::function<void(SsoCredential)> _capture; // set only while signInInstead re-runs a flow
};

// The provider buttons of a controller: one outlined pill for Google.
class SsoButtons : public QWidget {
    Q_OBJECT
public:
    explicit SsoButtons(std::shared_ptr<SsoController> controller, QWidget* parent = nullptr);
    void setBlocked(bool blocked);

private:
    QPushButton* _google;
};

} // namespace belmiq
