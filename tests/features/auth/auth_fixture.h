#pragma once

#include "core/api/api_config.h"
#include "core/api/ws_client.h"
#include "core/services/core_health.h"
#include "core/services/pending_referral.h"
#include "core/utils/clock.h"
#include "core/utils/pending_network_work.h"
#include "core/utils/platform/open_link.h"
#include "features/auth/services/email_verification.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace belmiq::testing {

// The process's core client against one in-process devserver, for the sign-in flows: every
// test ends signed out, with both sockets closed and no browser, referral or clock left over,
// and starts with a core health that has not probed yet, as a new process does.
class SignInTest : public ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        Clock::setInstance(&clock);
        CoreHealth::setInstance(&health);
        coreServer().signIn().guestRateLimit.reset();
        coreServer().signIn().resetStatus.reset();
        coreServer().auth().signInControls() = {};
    }
    void TearDown() override {
        for (WsClient* socket : {ApiConfig::instance().coreWs(), ApiConfig::instance().communityWs()})
            if (socket)
                socket->disconnect();
        setExternalLinkLauncher(nullptr);
        PendingReferral::clear();
        EmailVerification::instance().clear();
        // Work the case left out (a home's unread counts, a profile read) goes on with this
        // case's clock and services when its answer comes, so the case ends once it has.
        EXPECT_TRUE(waitUntil([] { return PendingNetworkWork::count() == 0; }));
        waitUntil([] { return false; }, 20); // lets deleteLater and socket closes run
        // A probe still out would settle a health that is gone, and its waiters would never wake.
        waitUntil([this] { return health.state().value().reachability != CoreReachability::checking; });
        CoreHealth::setInstance(nullptr);
        Clock::setInstance(nullptr);
        ProcessCoreTest::TearDown();
    }

    static devserver::DevServer& server() { return coreServer(); }

    void signInGuest() {
        const Json pair = coreServer().auth().signInGuest();
        QCoro::waitFor(tokens.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    }

    static bool bothSocketsConnected() {
        const ApiConfig& endpoints = ApiConfig::instance();
        return endpoints.coreWs() && endpoints.communityWs() &&
               endpoints.coreWs()->state() == WsConnectionState::connected &&
               endpoints.communityWs()->state() == WsConnectionState::connected;
    }

    // A unique address per test: the devserver's accounts live as long as the process.
    static QString freshEmail(const char* name) {
        static int counter = 0;
        return QStringLiteral("%1.%2@example.com").arg(QString::fromLatin1(name)).arg(++counter);
    }

    ManualClock clock;
    CoreHealth health{ApiConfig::instance()};
};

// Stands for the system browser: loads the page it is given, following redirects as a browser
// does, so the identity provider's answer reaches the app's loopback listener.
class FakeBrowser {
public:
    FakeBrowser() {
        setExternalLinkLauncher([this](QUrl url) -> QCoro::Task<bool> {
            opened.append(url);
            if (rewrite)
                url = rewrite(url);
            if (!url.isEmpty()) {
                QNetworkRequest request(url);
                request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
                QNetworkReply* reply = _network.get(request);
                QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
                    landed.append(reply->url());
                    reply->deleteLater();
                });
            }
            co_return true;
        });
    }
    ~FakeBrowser() { setExternalLinkLauncher(nullptr); }

    QList<QUrl> opened;
    QList<QUrl> landed;
    // Replaces the page to load (an empty URL loads nothing, as a user who never signs in).
    std::function<QUrl(QUrl)> rewrite;

private:
    QNetworkAccessManager _network;
};

} // namespace belmiq::testing
