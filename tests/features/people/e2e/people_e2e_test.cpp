/*
 * Drives a client process through the people directory against a development server that lives in
 * the test itself. Commands send clicks, and waitForState then waits until the client's reported
 * Json satisfies a condition, because the screen changes some time after a click. The helpers read
 * the setup part of that Json and cope with its absence. At the end the listing stored on the
 * server is checked too, so the test covers both what was shown and what was saved.
 */
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"

#include <algorithm>
#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DriverProcess;

namespace {

// Gives a null value while the directory is not on screen, so callers can test the result with
// is_object before reading keys. It is static because a reference to it is returned.
const Json& setupOf(const Json& state) {
    static const Json none;
    return state["people"].is_object() ? state["people"]["setup"] : none;
}

bool showsChip(const Json& state, const std::string& name, const std::string& text) {
    const Json& setup = setupOf(state);
    if (!setup.is_object())
        return false;
    for (const Json& chip : setup["chips"])
        if (chip["name"] == name && chip["text"] == text)
            return true;
    return false;
}

// The button must be enabled as well as carry the text, so a wait on this ends only when a click
// would have an effect.
bool primaryReads(const Json& state, const std::string& text) {
    const Json& setup = setupOf(state);
    return setup.is_object() && setup["primary"] == text && setup["enabled"] == true;
}

// A new user of a server whose directory offers only its curated answers opens it from the rail,
// picks a language and lists themselves, and then finds the one person listed before them.
TEST(PeopleDirectoryE2eTest, ANewUserPicksLanguagesFromTheCatalogueAndListsThemselves) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    // Kasia's only language is German, which Ada does not pick, yet she is still expected as the
    // single result later on.
    server.state().profiles["u-90"] = {{"username", "kasia"}};
    server.account().people.listings["u-90"] = {
        {"listed", true},
        {"visible", true},
        {"answers",
         {{"langs", Json::array({{{"slug", "de"}, {"label", "German"}}})},
          {"games", Json::array()},
          {"interests", Json::array()}}}};
    std::unique_ptr<DriverProcess> ada =
        belmiq::testing::signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
    ASSERT_FALSE(HasFailure());
    ada->command(QStringLiteral("click rail_discover"));
    ada->command(QStringLiteral("click-segment discover_tabs 1"));

    // "What do you speak?" offers the server's languages, the app's own already picked.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return showsChip(state, "language_en", "English") && showsChip(state, "language_pl", "Polish") &&
               primaryReads(state, "Continue") &&
               setupOf(state)["status"] ==
                   "Language alone is a thin match. Two or three more picks help a lot.";
    })) << ada->state().dump()
        << ada->errors().join(", ").toStdString();
    ada->command(QStringLiteral("click language_pl"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return setupOf(state)["preview"] == Json::array({"English", "Polish"});
    })) << ada->state().dump();

    // Continue through the games and interests, then list.
    ada->command(QStringLiteral("click people_setup_primary"));
    ada->command(QStringLiteral("click people_setup_primary"));
    // The same button serves every step, so its new text is the sign that the last step is
    // reached. Without this wait the listing click could land on an earlier step.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return primaryReads(state, "List me and show people");
    })) << ada->state().dump();
    ada->command(QStringLiteral("click people_setup_primary"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return state["people"].is_object() && state["people"]["setup"].is_null() &&
               state["people"]["result_count"] == "Results: 1";
    })) << ada->state().dump()
        << ada->errors().join(", ").toStdString();

    // Kasia's card offers its actions, the report among them, though no channel was opened yet.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        for (const Json& card : state["people"]["cards"])
            if (card["name"] == "person_card_u-90")
                return card["buttons"].is_array() && std::find(card["buttons"].begin(), card["buttons"].end(),
                                                               "person_report") != card["buttons"].end();
        // Kasia's card is not there yet, so the wait goes on instead of failing.
        return false;
    })) << ada->state()["people"].dump();

    // The account id is not known in advance, so it is looked up by email. If there were no such
    // account the id would be empty and the checks below would fail.
    const std::string id =
        server.auth().accountIdByEmail(QStringLiteral("ada@example.com")).value_or(QString()).toStdString();
    const Json& listing = server.account().people.listings[id];
    EXPECT_EQ(listing.value("listed", false), true);
    EXPECT_EQ(listing["answers"]["langs"],
              Json::array({{{"slug", "en"}, {"label", "English"}}, {{"slug", "pl"}, {"label", "Polish"}}}));
    EXPECT_EQ(ada->errors().join(", ").toStdString(), "");
}

} // namespace
