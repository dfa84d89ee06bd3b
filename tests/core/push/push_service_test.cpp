#include "core/api/api_config.h"
#include "core/config/env.h"
#include "core/push/push_service.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "tests/support/sealed_environment.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace belmiq;

namespace {

class CallDeclineBaseTest : public ::testing::Test {
protected:
    CallDeclineBaseTest() {
        Preferences::setInstance(&preferences);
        SecureStorage::setInstance(&secure);
    }
    ~CallDeclineBaseTest() override {
        Env::instance().clear();
        belmiq::testing::SealedEnvironment::restoreSecureStorage();
        Preferences::setInstance(nullptr);
    }

    // A language change re-registers with the API clients made from `coreUrl`; none: before
    // the clients exist.
    void registerWithCoreUrl(const std::optional<QString>& coreUrl) {
        ApiConfig api;
        if (coreUrl) {
            Env::instance().loadFromText("CORE_SERVER_URL=" + *coreUrl + "\n");
            QCoro::waitFor(api.initApiClients());
        }
        PushService push(api);
        QCoro::waitFor(push.registerToken());
    }

    QTemporaryDir dir;
    Preferences preferences{dir.filePath("p.json")};
    MemorySecureStorage secure;
};

TEST_F(CallDeclineBaseTest, TheCoreServerIsKeptOnlyForHttps) {
    registerWithCoreUrl("http://plain.test/");
    EXPECT_FALSE(preferences.contains("call_decline_base"));

    registerWithCoreUrl("https://core.belmiq.app//");
    EXPECT_EQ(preferences.getString("call_decline_base"), "https://core.belmiq.app");

    preferences.setString("call_decline_base", "https://earlier.belmiq.app");
    registerWithCoreUrl(std::nullopt);
    EXPECT_EQ(preferences.getString("call_decline_base"), "https://earlier.belmiq.app");
}

TEST(PushService, AnOpenPayloadIsHandedOutOnce) {
    PushService& push = PushService::instance();
    EXPECT_FALSE(push.getPendingOpenPayload());
    push.handleOpenPayload(Json{{"only", nullptr}});
    EXPECT_FALSE(push.getPendingOpenPayload());
    push.handleOpenPayload(Json{{"type", "dm"}, {"count", 3}, {"gone", nullptr}});
    const auto payload = push.getPendingOpenPayload();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->value("type"), "dm");
    EXPECT_EQ(payload->value("count"), "3");
    EXPECT_FALSE(payload->contains("gone"));
    EXPECT_FALSE(push.getPendingOpenPayload());
}

TEST(PushService, RegistrationBody) {
    EXPECT_EQ(serializeJson(PushService::tokenRegistrationBody("d1", "t1", "pl")),
              R"({"fcm_token":"t1","device_id":"d1","language":"pl"})");
}

} // namespace
