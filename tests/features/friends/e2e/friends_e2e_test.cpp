/*
 * Drives two clients, Ada and Bob, against one dev server and follows a friend request from the
 * typed name to both friend lists. The test sends a client text commands and then polls its JSON
 * state until a predicate holds, since the effects arrive asynchronously. The helpers at the top
 * read the friends part of that state, and one counts what the server was asked. Bob's Pending tab
 * has to be open before Ada sends, or the live arrival would not be tested.
 */
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DriverProcess;

namespace {

// The key of the row of the friends page's shown list that reads `name`, empty for none.
std::string rowShowing(const Json& state, const std::string& name) {
    // Null while the friends page is not shown, which a poll can hit; the empty key then reads as
    // "not there yet".
    const Json& friends = state["friends"];
    if (!friends.is_object())
        return {};
    for (const Json& row : friends["rows"])
        for (const Json& text : row["texts"])
            if (text == name)
                return row["key"].get<std::string>();
    return {};
}

bool onTab(const Json& state, int tab) {
    return state["friends"].is_object() && state["friends"]["tab"] == tab;
}

// The count the tab bar shows after "Pending", 0 for none.
int pendingCount(const Json& state) {
    const Json& texts = state["friends"]["tabs"];
    // Stopping at i + 1 keeps the lookup inside the array, also when it is empty. With the texts
    // "Online", "All", "Pending", "1" the match is at i = 2 and the result is 1; when a label
    // without leading digits follows instead, atoi gives 0.
    for (std::size_t i = 0; i + 1 < texts.size(); ++i)
        if (texts[i] == "Pending")
            return std::atoi(texts[i + 1].get<std::string>().c_str());
    return 0;
}

// The request id sits in the middle of the label, so both ends are matched and the counts of all
// ids are summed.
int acceptRequests(belmiq::devserver::DevServer& server) {
    int count = 0;
    const Json counts = server.api().requestCounts();
    for (const auto& [label, asked] : counts.items())
        if (label.starts_with("PUT /friends/requests/") && label.ends_with("/accept"))
            count += asked.get<int>();
    return count;
}

class TwoClientFriendsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // A client signed in as `username`, on the friends page of its home screen.
    std::unique_ptr<DriverProcess> client(const QString& username, const QString& displayName) {
        std::unique_ptr<DriverProcess> made = belmiq::testing::signedInClient(server, username, displayName);
        // The rail's home button, then Friends at the top of the conversation list.
        made->command(QStringLiteral("click rail_home_button"));
        made->command(QStringLiteral("click-row dm_list_rows friends"));
        // Not an ASSERT, as a function that returns a value cannot use one; the test stops on
        // HasFailure() instead.
        EXPECT_TRUE(made->waitForState([](const Json& state) { return state["friends"].is_object(); }))
            << made->state().dump() << made->errors().join(", ").toStdString();
        return made;
    }

    static std::string errorsOf(DriverProcess& process) { return process.errors().join(", ").toStdString(); }

    belmiq::devserver::DevServer server;
};

TEST_F(TwoClientFriendsTest, ARequestSentByNameIsSeenLiveAndAcceptedWithTheCheckMark) {
    std::unique_ptr<DriverProcess> ada = client(QStringLiteral("ada"), QStringLiteral("Ada"));
    std::unique_ptr<DriverProcess> bob = client(QStringLiteral("bob"), QStringLiteral("Bob"));
    ASSERT_FALSE(HasFailure());
    bob->command(QStringLiteral("click-segment friends_tabs 2"));
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return onTab(state, 2); })) << bob->state().dump();
    EXPECT_EQ(pendingCount(bob->state()), 0);

    // Ada asks for bob by name on the add-friend tab.
    ada->command(QStringLiteral("click-segment friends_tabs 3"));
    ada->command(QStringLiteral("type friends_username bob"));
    ada->command(QStringLiteral("click friends_send_invite"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return state["notice"] == "Invite sent"; }))
        << ada->state().dump() << errorsOf(*ada);
    ada->command(QStringLiteral("click-segment friends_tabs 2"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return !rowShowing(state, "Bob").empty(); }))
        << ada->state().dump();

    // Bob's open Pending tab shows it from the core socket, without any action of his.
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return !rowShowing(state, "Ada").empty() && pendingCount(state) == 1;
    })) << bob->state().dump();
    // The click names the row by its key, so the key is read only after the wait has seen the row.
    const std::string request = rowShowing(bob->state(), "Ada");
    bob->command(
        QStringLiteral("click-hotspot friends_pending_list %1 accept").arg(QString::fromStdString(request)));
    // Checked before the screen, so a click that sent nothing fails here and not as a missing
    // update.
    ASSERT_TRUE(
        belmiq::testing::waitUntil([&] { return acceptRequests(server) == 1; }, DriverProcess::kWaitMs))
        << "the check mark asked the server for nothing; " << bob->state().dump() << errorsOf(*bob);
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return rowShowing(state, "Ada").empty() && pendingCount(state) == 0;
    })) << bob->state().dump();

    // Both find each other under All.
    bob->command(QStringLiteral("click-segment friends_tabs 1"));
    ada->command(QStringLiteral("click-segment friends_tabs 1"));
    EXPECT_TRUE(bob->waitForState([](const Json& state) {
        return onTab(state, 1) && !rowShowing(state, "Ada").empty();
    })) << bob->state().dump();
    // Ada's Pending tab already listed Bob, so without onTab the state from before the switch
    // could satisfy this.
    EXPECT_TRUE(ada->waitForState([](const Json& state) {
        return onTab(state, 1) && !rowShowing(state, "Bob").empty();
    })) << ada->state().dump();
    EXPECT_EQ(errorsOf(*ada), "");
    EXPECT_EQ(errorsOf(*bob), "");
}

} // namespace
