#include "core/api/api_client.h"
#include "core/services/rivovur_service.h"
#include "features/rivovur/screens/rivovur_change_password_screen.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class ChangePasswordScreenTest : public belmiq::testing::TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        server->selfHosted().addAccount("ann", "old secret", true);
        const Json session = awaitTask(RivovurService::login(baseUrl(), "ann", "old secret"));
        awaitTask(tokens->setTokens(jsonToQString(session["access_token"]), jsonToQString(session["refresh_token"])));
        screen = new RivovurChangePasswordScreen([this] { return std::make_shared<ApiClient>(baseUrl()); });
        navigator.push(new QWidget);
        navigator.push(screen);
    }
    devserver::DevServerOptions serverOptions() const override {
        devserver::DevServerOptions options;
        options.selfHosted = true;
        return options;
    }
    void fill(const QString& current, const QString& next, const QString& confirm) {
        screen->findChild<QLineEdit*>("rivovur_current_password")->setText(current);
        screen->findChild<QLineEdit*>("rivovur_new_password")->setText(next);
        screen->findChild<QLineEdit*>("confirm_password")->setText(confirm);
        screen->findChild<QPushButton*>("rivovur_change_password")->click();
    }

    Navigator navigator;
    RivovurChangePasswordScreen* screen = nullptr;
};

} // namespace

TEST_F(ChangePasswordScreenTest, RefusesToBePopped) {
    EXPECT_FALSE(awaitTask(navigator.maybePop()));
    EXPECT_EQ(navigator.top(), screen);
}

TEST_F(ChangePasswordScreenTest, ChecksLengthAndConfirmationBeforeSending) {
    struct Case {
        QString next;
        QString confirm;
        const char* error;
    };
    for (const Case& c : {Case{QString(7, u'a'), QString(7, u'a'), "Password must be at least 8 characters"},
                          Case{QString(257, u'a'), QString(257, u'a'), "Password is too long"},
                          Case{"long enough", "long enougH", "Passwords do not match"}}) {
        fill("old secret", c.next, c.confirm);
        EXPECT_EQ(screen->error(), c.error);
        EXPECT_FALSE(screen->isBusy());
    }
    EXPECT_EQ(server->selfHosted().changePasswordRequests(), 0);
}

TEST_F(ChangePasswordScreenTest, AWrongCurrentPasswordKeepsTheScreenWithoutARefresh) {
    fill("not it", "a new secret", "a new secret");
    ASSERT_TRUE(waitUntil([this] { return !screen->isBusy(); }));
    EXPECT_EQ(screen->error(), "Current password is incorrect");
    EXPECT_EQ(screen->findChild<QLineEdit*>("rivovur_current_password")->text(), "not it");
    EXPECT_EQ(server->auth().refreshRequests(), 0);
    EXPECT_EQ(navigator.top(), screen);
}

TEST_F(ChangePasswordScreenTest, ASuccessfulChangeClosesTheScreen) {
    QSignalSpy finished(screen, &RivovurChangePasswordScreen::finished);
    fill("old secret", QString(256, u'x'), QString(256, u'x'));
    ASSERT_TRUE(waitUntil([&finished] { return finished.count() == 1; }));
    EXPECT_EQ(navigator.depth(), 1);
    const Json again = awaitTask(RivovurService::login(baseUrl(), "ann", QString(256, u'x')));
    EXPECT_EQ(again["user"]["must_change_password"], false);
}
