#include "core/l10n/translations.h"
#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::errorsOf;
using belmiq::testing::messageReading;
using belmiq::testing::shownMessages;

namespace {

// The message row's key, for the driver's commands that point at it.
QString keyOf(const Json& message) {
    return belmiq::jsonToQString(message["key"]);
}

class TwoClientChatTest : public belmiq::testing::GeneralChannelTest {};

TEST_F(TwoClientChatTest, e2eMessagesTypingAnEditAndADeleteReachTheOtherClientLive) {
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return state["chat"]["empty"] == true; }));

    // Typing is advisory: a keystroke made before Ada's community socket is up is not sent, and
    // the next one only after the typing gap, and it reaches only who is connected then; so she
    // types once the server hears them both.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] {
        using belmiq::devserver::SocketRole;
        return server.events().isConnected(SocketRole::community, ada->userId()) &&
               server.events().isConnected(SocketRole::community, bob->userId());
    }));
    // A typing event shows for 3 s, by name once the typist's profile has arrived: on a loaded
    // machine that can take longer, so Ada goes on typing, as a person does, until Bob sees her
    // name (a keystroke past the 2 s gap sends the event again).
    QElapsedTimer sinceKeystroke;
    sinceKeystroke.start();
    ada->command("type composer_field hello");
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] {
            const Json& state = bob->state();
            if (state.is_object() &&
                QString::fromStdString(state["chat"]["typing"].get<std::string>()).contains("Ada"))
                return true;
            if (sinceKeystroke.elapsed() > 1000) {
                ada->command("type composer_field .");
                sinceKeystroke.restart();
            }
            return false;
        },
        30000))
        << bob->state().dump();
    ada->command("key Ctrl+A");
    ada->command("key Backspace");
    ada->command("type composer_field hello bob");
    ada->command("key Return");
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json message = messageReading(state, "hello bob");
        return shownMessages(state).size() == 1 && message.is_object() && message["author"] == "Ada";
    })) << bob->state().dump();
    // On the sender's side the server's echo took the place of the optimistic row.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json message = messageReading(state, "hello bob");
        return shownMessages(state).size() == 1 && message.is_object() &&
               !message["key"].get<std::string>().starts_with("temp_");
    })) << ada->state().dump();

    bob->command("type composer_field hi ada");
    bob->command("key Return");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json message = messageReading(state, "hi ada");
        return message.is_object() && message["author"] == "Bob";
    })) << ada->state().dump();

    // Up in the empty composer edits one's last message in its place.
    ada->command("click composer_field");
    ada->command("key Up");
    ada->command("click inline_edit_field");
    ada->command("key Ctrl+A");
    ada->command("key Backspace");
    ada->command("type inline_edit_field hello bob, edited");
    ada->command("key Return");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        const Json edited = messageReading(state, "hello bob, edited");
        return messageReading(state, "hello bob").is_null() && edited.is_object() && edited["edited"] == true;
    })) << bob->state().dump()
        << errorsOf(*ada);

    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        const Json own = messageReading(state, "hi ada");
        return own.is_object() && !own["key"].get<std::string>().starts_with("temp_");
    }));
    bob->command("hover-row message_list " + keyOf(messageReading(bob->state(), "hi ada")));
    bob->command("click message_action_delete");
    bob->command("click delete_message_confirm");
    const std::string deleted = belmiq::l10n::tr(QStringLiteral("message_deleted")).toStdString();
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        const Json& messages = shownMessages(state);
        return messages.size() == 2 && messageReading(state, "hi ada").is_null() &&
               messages[1]["text"].get<std::string>().find(deleted) != std::string::npos;
    })) << ada->state().dump()
        << errorsOf(*bob);
}

} // namespace
