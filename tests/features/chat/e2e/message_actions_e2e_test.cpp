#include "core/utils/json.h"
#include "tests/features/chat/e2e/general_channel.h"
#include "tests/support/community_fixture.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using belmiq::Json;

namespace {

class ActionsClient : public belmiq::testing::DriverProcess {
public:
    explicit ActionsClient(const QUrl& server)
        : DriverProcess(QStringLiteral(BELMIQ_CHAT_E2E_DRIVER), server) {}

    // The state's one message with `content`, or null.
    static Json messageWith(const Json& state, const std::string& content) {
        for (const Json& message : state["messages"])
            if (message["content"] == content)
                return message;
        return nullptr;
    }
};

// Two people in one channel, each driving the hover bar of their own window: what one does to a
// message the other sees without reloading.
TEST(e2eMessageActionsTest, ReactEditDeletePinAndReplyReachTheOtherClientLive) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    belmiq::testing::addGeneralChannel(server);

    ActionsClient ada(server.url());
    ActionsClient bob(server.url());
    ASSERT_TRUE(ada.ready()) << ada.log().toStdString();
    ASSERT_TRUE(bob.ready()) << bob.log().toStdString();
    // Ada moderates the channel: she may pin.
    server.state().members[ada.userId().toStdString()] =
        belmiq::testing::memberRecord(ada.userId().toStdString(), 0x4);
    ada.command("open general");
    bob.command("open general");
    ASSERT_TRUE(ada.waitForState([](const Json& state) { return state["messages"].empty(); }));
    ASSERT_TRUE(bob.waitForState([](const Json& state) { return state["messages"].empty(); }));

    ada.command("type the plan");
    ada.command("send");
    const auto sent = [](const std::string& text) {
        return [text](const Json& state) {
            const Json message = ActionsClient::messageWith(state, text);
            return message.is_object() && !message["id"].get<std::string>().starts_with("temp_");
        };
    };
    ASSERT_TRUE(ada.waitForState(sent("the plan"))) << ada.state().dump();
    ASSERT_TRUE(bob.waitForState(sent("the plan"))) << bob.state().dump();

    bob.command("act react the plan");
    ASSERT_TRUE(ada.waitForState([](const Json& state) {
        return ActionsClient::messageWith(state, "the plan")["reactions"] == Json{{"👍", 1}};
    })) << ada.state().dump()
        << bob.log().toStdString();

    ada.command("act pin the plan");
    ASSERT_TRUE(bob.waitForState([](const Json& state) {
        return ActionsClient::messageWith(state, "the plan")["pinned"] == true;
    })) << bob.state().dump()
        << ada.log().toStdString();

    bob.command("act reply the plan|sounds good");
    const std::string planId = ActionsClient::messageWith(ada.state(), "the plan")["id"];
    ASSERT_TRUE(ada.waitForState([&](const Json& state) {
        return ActionsClient::messageWith(state, "sounds good")["reply_to"] == planId;
    })) << ada.state().dump();

    ada.command("act edit the plan|the new plan");
    ASSERT_TRUE(bob.waitForState([](const Json& state) {
        return ActionsClient::messageWith(state, "the new plan").is_object() &&
               ActionsClient::messageWith(state, "the plan").is_null();
    })) << bob.state().dump();

    ASSERT_TRUE(bob.waitForState(sent("sounds good")));
    bob.command("act delete sounds good");
    ASSERT_TRUE(ada.waitForState([](const Json& state) {
        return state["messages"].size() == 2 && state["messages"][1]["deleted"] == true;
    })) << ada.state().dump();

    EXPECT_TRUE(ada.errors().isEmpty()) << ada.errors().join("; ").toStdString();
    EXPECT_TRUE(bob.errors().isEmpty()) << bob.errors().join("; ").toStdString();
}

} // namespace
