/*
 * Drives two clients in one channel through the actions of the hover bar, and checks the results
 * in the clients' reported states. The order matters: the reply quotes the first wording, so it
 * comes before the edit, and the delete at the end counts on exactly two messages. A message is
 * acted on only after its temporary key has been replaced.
 */
#include "core/l10n/translations.h"
#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/community_fixture.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::errorsOf;
using belmiq::testing::messageReading;
using belmiq::testing::shownMessages;

namespace {

// The client's command that rests the pointer on the message reading `text`, so its hover bar
// shows.
QString hoverOver(const belmiq::testing::DriverProcess& client, const std::string& text) {
    // The key is read from the client's state at the moment of the call, so the message must
    // already be on show, and the command should be built right before it is sent.
    return "hover-row message_list " + belmiq::jsonToQString(messageReading(client.state(), text)["key"]);
}

// The bar is compared by its translated labels, so the test and the client must use the same
// language.
bool hoverBarOffers(const Json& state, const QString& labelKey) {
    const std::string label = belmiq::l10n::tr(labelKey).toStdString();
    for (const Json& offered : state["chat"]["hover_bar"])
        if (offered == label)
            return true;
    return false;
}

// Two people in one channel, each driving the hover bar of their own window: what one does to a
// message the other sees without reloading.
TEST(e2eMessageActionsTest, ReactEditDeletePinAndReplyReachTheOtherClientLive) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    belmiq::testing::openGeneralChannel(server);
    auto ada = belmiq::testing::signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
    auto bob = belmiq::testing::signedInClient(server, QStringLiteral("bob"), QStringLiteral("Bob"));
    // A failed check inside a helper ends only the helper, so the test has to stop here itself
    // before it uses the clients.
    ASSERT_FALSE(HasFailure());
    // Both moderate the channel: Ada may pin, and Bob's hover bar shows whether a message is.
    for (const auto* client : {ada.get(), bob.get()})
        server.state().members[client->userId().toStdString()] =
            belmiq::testing::memberRecord(client->userId().toStdString(), 0x4);
    ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump() << errorsOf(*ada);
    ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump() << errorsOf(*bob);

    ada->command("type composer_field the plan");
    ada->command("key Return");
    // Builds a condition for waitForState. A key starting with temp_ belongs to a row the server
    // has not confirmed; the text is captured by value because the condition outlives this call.
    const auto sent = [](const std::string& text) {
        return [text](const Json& state) {
            const Json message = messageReading(state, text);
            return message.is_object() && !message["key"].get<std::string>().starts_with("temp_");
        };
    };
    ASSERT_TRUE(ada->waitForState(sent("the plan"))) << ada->state().dump();
    ASSERT_TRUE(bob->waitForState(sent("the plan"))) << bob->state().dump();

    bob->command(hoverOver(*bob, "the plan"));
    bob->command("click message_action_react");
    bob->command("click quick_reaction_0");
    // The whole reactions object is compared, so a second emoji or a count other than 1 would not
    // pass.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return messageReading(state, "the plan")["reactions"] == Json{{"👍", 1}};
    })) << ada->state().dump()
        << errorsOf(*bob);

    // Bob's pointer rests on the message while Ada pins it: his bar turns to offer the unpin.
    bob->command(hoverOver(*bob, "the plan"));
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return hoverBarOffers(state, "pin"); }))
        << bob->state().dump();
    ada->command(hoverOver(*ada, "the plan"));
    ada->command("click message_action_pin");
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return hoverBarOffers(state, "unpin"); }))
        << bob->state().dump() << errorsOf(*ada);

    // No new hover is needed: Bob's pointer still rests on the message from the pin step.
    bob->command("click message_action_reply");
    // Typing before the reply has taken hold could send a plain message without a quote.
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return state["chat"]["replying"] != ""; }))
        << bob->state().dump() << errorsOf(*bob);
    bob->command("type composer_field sounds good");
    bob->command("key Return");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return messageReading(state, "sounds good")["quote"] == Json{{"author", "Ada"}, {"text", "the plan"}};
    })) << ada->state().dump();

    ada->command(hoverOver(*ada, "the plan"));
    ada->command("click message_action_edit");
    // The field is emptied before typing, so that the new wording replaces the old one and is not
    // added to it.
    ada->command("click inline_edit_field");
    ada->command("key Ctrl+A");
    ada->command("key Backspace");
    ada->command("type inline_edit_field the new plan");
    ada->command("key Return");
    // Both halves are needed: the new text has to appear and the old one has to go, or an edit
    // shown as an extra message would pass.
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return messageReading(state, "the new plan").is_object() &&
               messageReading(state, "the plan").is_null();
    })) << bob->state().dump();

    // Bob's own row may still have its temporary key, and a hover aimed at that key could miss
    // once it changes.
    ASSERT_TRUE(bob->waitForState(sent("sounds good")));
    bob->command(hoverOver(*bob, "sounds good"));
    bob->command("click message_action_delete");
    bob->command("click delete_message_confirm");
    const std::string deleted = belmiq::l10n::tr(QStringLiteral("message_deleted")).toStdString();
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        const Json& messages = shownMessages(state);
        // A deleted message keeps its row and reads as deleted, so the count stays at two. The
        // size is checked first, which makes index 1 valid.
        return messages.size() == 2 &&
               messages[1]["text"].get<std::string>().find(deleted) != std::string::npos;
    })) << ada->state().dump();

    EXPECT_EQ(errorsOf(*ada), "");
    EXPECT_EQ(errorsOf(*bob), "");
}

} // namespace
