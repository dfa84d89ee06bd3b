/*
 * Exercises the connect screen against a self-hosted development server: reading an address or
 * invite link, probing the server, and showing its card or an explained failure. connectTo()
 * covers connections that need no answer, connectAnswering() those that a certificate dialog
 * interrupts; both end when the screen is idle, and tests then read info(), error() and details()
 * for the outcome. The TLS fixture differs in its tls() answer alone. One plain test checks the
 * failure texts without a screen.
 */
#include "core/utils/navigator.h"
#include "features/rivovur/screens/connect_server_screen.h"
#include "features/rivovur/screens/server_login_screen.h"
#include "features/rivovur/screens/server_register_screen.h"
#include "features/rivovur/widgets/certificate_trust_dialogs.h"
#include "tests/core/api/await_task.h"
#include "tests/features/rivovur/self_hosted_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class ConnectScreenTest : public belmiq::testing::SelfHostedFixture {
protected:
    void SetUp() override {
        SelfHostedFixture::SetUp();
        screen = new ConnectServerScreen;
        // The screen sits on a real navigator because create_account opens registration on top of
        // it, and a test reads that screen back with navigator.top().
        navigator.push(screen);
        navigator.resize(460, 700);
        navigator.show();
    }
    // Types `address` and connects; true once the screen is idle again.
    bool connectTo(const QString& address) {
        // The result is true for a failed connection as well: idle means the attempt is over, so
        // callers check info() or error() next. The click has to make the screen busy before it
        // returns, or the wait would end at once.
        screen->findChild<QLineEdit*>("rivovur_host")->setText(address);
        screen->findChild<QPushButton*>("rivovur_connect")->click();
        return waitUntil([this] { return !screen->isBusy(); });
    }
    // Connects while a certificate dialog comes up, and answers it with `button` (none: dismisses).
    bool connectAnswering(const QString& address, const char* dialogName, const char* button) {
        screen->findChild<QLineEdit*>("rivovur_host")->setText(address);
        screen->findChild<QPushButton*>("rivovur_connect")->click();
        auto* dialog = shownDialog<CertificateTrustDialog>(dialogName);
        if (!dialog) {
            ADD_FAILURE() << "no certificate dialog; the screen says " << screen->error().value_or("").toStdString()
                          << " / " << screen->details().value_or("").toStdString();
            return false;
        }
        // The answer has to come before the wait, because the attempt cannot finish while the
        // dialog is open. Tests pass a null button to decline.
        if (button)
            dialog->findChild<QPushButton*>(button)->click();
        else
            dialog->reject();
        return waitUntil([this] { return !screen->isBusy(); });
    }
    bool shows(const char* name) const {
        // False for a widget that does not exist as well as for a hidden one, so names in negative
        // checks have to be spelled with care.
        const auto* widget = screen->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }

    Navigator navigator;
    ConnectServerScreen* screen = nullptr;
};

class ConnectScreenTlsTest : public ConnectScreenTest {
protected:
    bool tls() const override { return true; }
};

} // namespace

TEST(RivovurConnectMessage, NamesTheHostForEveryFailureKind) {
    const QString host = QStringLiteral("10.0.0.5:444");
    const std::pair<NetworkFailureKind, const char*> cases[] = {
        {NetworkFailureKind::dns, "Couldn't resolve 10.0.0.5:444"},
        {NetworkFailureKind::refused, "Connection refused by 10.0.0.5:444"},
        {NetworkFailureKind::tls, "Certificate not trusted for 10.0.0.5:444"},
        {NetworkFailureKind::timeout, "10.0.0.5:444 did not respond"},
        {NetworkFailureKind::notBelmiq, "10.0.0.5:444 is not a Belmiq server"},
        {NetworkFailureKind::notRivovur,
         "This server uses Belmiq accounts. Sign in with your Belmiq account instead."},
        {NetworkFailureKind::http, "Server error at 10.0.0.5:444"},
        {NetworkFailureKind::unknown, "Couldn't connect to 10.0.0.5:444"},
    };
    for (const auto& [kind, text] : cases)
        EXPECT_EQ(rivovurConnectMessage(kind, host), text) << networkFailureKindName(kind).toStdString();
    // This kind is matched by its beginning alone, so wording after the first sentence can change
    // without failing here.
    EXPECT_TRUE(rivovurConnectMessage(NetworkFailureKind::tlsHandshake, host)
                    .startsWith("Couldn't establish a secure connection to 10.0.0.5:444."));
}

TEST_F(ConnectScreenTest, AnEmptyAddressAsksForOneWithoutProbing) {
    // Three spaces instead of an empty string: an address of blanks alone has to count as missing.
    screen->findChild<QLineEdit*>("rivovur_host")->setText("   ");
    screen->findChild<QPushButton*>("rivovur_connect")->click();
    // A probe would have made the screen busy before its first wait.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(screen->error(), "Enter a server address");
    EXPECT_FALSE(screen->info().has_value());
}

TEST_F(ConnectScreenTest, AnInviteLinkKeepsOnlyTheAddressAndHandsTheCodeOn) {
    settings().registrationMode = "invite";
    // The link splits in two: the part before /inv-42 stays in the field, and inv-42 becomes the
    // invite code that registration fills in below.
    ASSERT_TRUE(connectTo(baseUrl() + "/inv-42"));
    EXPECT_EQ(screen->findChild<QLineEdit*>("rivovur_host")->text(), baseUrl());
    EXPECT_EQ(screen->inviteCode(), "inv-42");
    ASSERT_TRUE(screen->info().has_value());
    EXPECT_EQ(screen->info()->serverId, "srv-self-1");
    EXPECT_TRUE(shows("rivovur_server_card"));
    EXPECT_FALSE(shows("rivovur_self_host_cta"));

    screen->findChild<QPushButton*>("create_account")->click();
    // The cast gives null if some other screen is on top, so the next check covers both the
    // navigation and the type.
    auto* registration = qobject_cast<ServerRegisterScreen*>(navigator.top());
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->findChild<QLineEdit*>("rivovur_invite_code")->text(), "inv-42");
}

TEST_F(ConnectScreenTest, OffersRegistrationUnlessTheServerIsClosedWithoutAClaim) {
    struct Case {
        const char* mode;
        bool claim;
        bool offersRegistration;
    };
    // An open server offers registration without a claim; a closed one offers it with a claim
    // token and hides it without. The same screen connects three times, so each pass also has to
    // replace what the previous one showed.
    for (const Case& c : {Case{"open", false, true}, Case{"closed", true, true}, Case{"closed", false, false}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.claim ? " with a claim" : ""));
        settings().registrationMode = c.mode;
        settings().claimToken = c.claim ? std::optional<QString>("claim-1") : std::nullopt;
        ASSERT_TRUE(connectTo(baseUrl()));
        EXPECT_TRUE(shows("sign_in"));
        EXPECT_EQ(shows("create_account"), c.offersRegistration);
        EXPECT_EQ(shows("rivovur_registration_closed"), !c.offersRegistration);
    }
}

TEST_F(ConnectScreenTest, ARefusedConnectionExplainsItselfWithDetailsOnRequest) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The system picked a free port. It is read before close(), since a closed server reports port
    // 0; after closing, nothing listens there and the connection is refused.
    const QString address = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    ASSERT_TRUE(connectTo(address));
    EXPECT_EQ(screen->error(), "Connection refused by " + address);
    ASSERT_TRUE(screen->details().has_value());
    // The details exist as soon as the attempt fails but stay hidden until their button is
    // clicked.
    EXPECT_FALSE(shows("rivovur_connect_details"));
    screen->findChild<QPushButton*>("rivovur_details")->click();
    EXPECT_TRUE(shows("rivovur_connect_details"));
    EXPECT_EQ(screen->findChild<QLabel*>("rivovur_connect_details")->text(), *screen->details());
    EXPECT_TRUE(shows("rivovur_self_host_cta"));
}

TEST_F(ConnectScreenTlsTest, TrustingTheCertificateReconnectsWithTheFirstInviteCode) {
    // Connecting strips the code from the address field, so the reconnect after trusting cannot
    // read it there again; inv-7 has to be carried over from the first attempt.
    ASSERT_TRUE(connectAnswering(baseUrl() + "/inv-7", "rivovur_cert_trust_dialog", "rivovur_cert_trust"));
    ASSERT_TRUE(screen->info().has_value()) << screen->error().value_or("").toStdString();
    EXPECT_EQ(screen->inviteCode(), "inv-7");
    EXPECT_EQ(trust.pins().value(hostPort()), TrustStore::fingerprintOf(*server->certificate()));
}

TEST_F(ConnectScreenTlsTest, DecliningTheCertificateLeavesTheUntrustedMessage) {
    ASSERT_TRUE(connectAnswering(baseUrl(), "rivovur_cert_trust_dialog", nullptr));
    EXPECT_EQ(screen->error(), "Certificate not trusted for " + baseUrl());
    EXPECT_FALSE(screen->info().has_value());
    // Declining must leave no pin behind, or a later connection could treat the certificate as
    // accepted.
    EXPECT_TRUE(trust.pins().isEmpty());
}

TEST_F(ConnectScreenTlsTest, AChangedCertificateCanBeForgottenButIsNeverTrustedHere) {
    // A pin that differs from the served certificate has to exist first; it brings up the changed
    // dialog in place of the trust dialog. Forgetting removes that pin and stores no new one, so
    // trusting the certificate takes another connection.
    awaitTask(trust.pin(hostPort(), QString(64, u'0')));
    ASSERT_TRUE(connectAnswering(baseUrl(), "rivovur_cert_changed_dialog", "rivovur_cert_forget"));
    EXPECT_EQ(screen->error(), "Trusted certificate removed. Connect again to review the new one.");
    EXPECT_FALSE(screen->info().has_value());
    EXPECT_TRUE(trust.pins().isEmpty());
}

TEST_F(ConnectScreenTest, DecliningTheVoiceServersCertificateStillShowsTheServer) {
    devserver::DevServerOptions voiceOptions;
    voiceOptions.tls = true;
    devserver::DevServer voice(voiceOptions);
    ASSERT_TRUE(voice.listen());
    installCertificatePinning();
    // The port is known only after listen(). The main server speaks plain HTTP in this fixture, so
    // the certificate dialog can come only from this second server.
    settings().livekitUrl = QStringLiteral("wss://127.0.0.1:%1/rtc").arg(voice.port());
    ASSERT_TRUE(connectAnswering(baseUrl(), "rivovur_cert_trust_dialog", nullptr));
    ASSERT_TRUE(screen->info().has_value());
    EXPECT_TRUE(shows("rivovur_server_card"));
    // The declined certificate belongs to the voice server, not to the address typed in, so the
    // card stays and no error is set.
    EXPECT_FALSE(screen->error().has_value());
}

TEST_F(ConnectScreenTest, TheSignInOfAnUnreachableBookmarkOpensNothing) {
    RivovurBookmark bookmark;
    // Nothing is expected to listen on port 1 of the local machine, so the login ends without a
    // value; the loop below then checks that no dialog window is left visible.
    bookmark.url = "http://127.0.0.1:1";
    EXPECT_EQ(awaitTask(showServerLoginDialog(screen, bookmark)), std::nullopt);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible() && qobject_cast<QDialog*>(widget)) << widget->objectName().toStdString();
}
