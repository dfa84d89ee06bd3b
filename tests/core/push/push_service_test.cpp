#include "core/push/push_service.h"
#include "core/utils/preferences.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace belmiq;

namespace {

TEST(PushService, TheCallDeclineBaseIsKeptOnlyForHttps) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("p.json"));
    Preferences::setInstance(&preferences);
    QString base = "http://plain.test/";
    PushService::setCoreBaseUrlReader([&] { return std::optional<QString>(base); });
    QCoro::waitFor(PushService::instance().registerToken());
    EXPECT_FALSE(preferences.contains("call_decline_base"));

    base = "https://core.belmiq.app//";
    QCoro::waitFor(PushService::instance().registerToken());
    EXPECT_EQ(preferences.getString("call_decline_base"), "https://core.belmiq.app");

    PushService::setCoreBaseUrlReader(nullptr);
    QCoro::waitFor(PushService::instance().registerToken()); // no API clients yet: nothing
    EXPECT_EQ(preferences.getString("call_decline_base"), "https://core.belmiq.app");
    Preferences::setInstance(nullptr);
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
