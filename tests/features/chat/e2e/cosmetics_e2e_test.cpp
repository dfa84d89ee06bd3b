/*
 * Runs two clients against one devserver and follows a hat and a weapon from the grant on the
 * server to the places where the other client shows them. Commands go to one client, and the test
 * then waits on the server's records or on a client's reported state before it moves on. The steps
 * build on each other: the message sent at the start is the one checked after each change and
 * found by the search at the end, and a grant has to come before the click on its card.
 */
#include "core/utils/json.h"
#include "shared/hats/hat_catalog.h"
#include "shared/weapons/weapon_catalog.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <algorithm>
#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::errorsOf;
using belmiq::testing::messageReading;

namespace {

// Matches a whole array element, not part of one. Anything that is not an array, such as the null
// memberCosmetics returns, counts as not naming the item, so a wait simply goes on.
bool names(const Json& cosmetics, const std::string& name) {
    return cosmetics.is_array() &&
           std::find(cosmetics.begin(), cosmetics.end(), Json(name)) != cosmetics.end();
}

// The cosmetics the members panel shows on the user's row; null while the row is not shown.
Json memberCosmetics(const Json& state, const QString& userId) {
    // While the panel is closed or not loaded there is no rows list to walk, so this check comes
    // first.
    if (!state["members"].is_object())
        return nullptr;
    // The id is compared together with the underscore before it: id 7 matches a key ending in _7
    // but not one ending in _17.
    for (const Json& row : state["members"]["rows"])
        if (belmiq::jsonToQString(row["key"]).endsWith(u'_' + userId))
            return row["cosmetics"];
    return nullptr;
}

class CosmeticsE2eTest : public belmiq::testing::GeneralChannelTest {};

TEST_F(CosmeticsE2eTest, e2eTheHatAdaPutsOnShowsOnHerMemberRowAndHerMessageInBobsViewWithoutAReload) {
    // The expected name comes from the catalog, so a renamed hat does not break the test.
    const std::string topHat =
        belmiq::hatDisplayName(*belmiq::hatById(QStringLiteral("top_hat"))).toStdString();
    ada->command("type composer_field hello from ada");
    ada->command("key Return");
    // The starting point: Bob has the message and Ada's row, and the message does not name the hat
    // yet. Without this, a hat seen later would not prove that a shown message was updated.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json message = messageReading(state, "hello from ada");
        return message.is_object() && message["author"] == "Ada" && !names(message["cosmetics"], topHat) &&
               memberCosmetics(state, ada->userId()).is_array();
    })) << bob->state().dump();

    // The devserver hands Ada a top hat; she puts it on from the rewards screen.
    ASSERT_TRUE(
        server.rewards().grant(ada->userId(), QStringLiteral("hat:top_hat"), QStringLiteral("register")));
    // Seen already, so no celebration stands in the way of her clicks.
    server.rewards().users[ada->userId().toStdString()]["grants"].back()["is_new"] = false;
    ada->command("click account_settings_button");
    ada->command("click settings_tab_rewards");
    ada->command("click hat_card_top_hat");
    // Waits on the server's record first, so a failure here points to Ada's side and a later one
    // to the way to Bob. A missing user or hat reads as an empty string and keeps the wait going.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] {
        return server.rewards().users.value(ada->userId().toStdString(), Json::object()).value("hat", "") ==
               "top_hat";
    })) << ada->state().dump()
        << errorsOf(*ada);

    // Looks at the same message as before; nothing was sent again, so the row Bob already had must
    // have changed.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json message = messageReading(state, "hello from ada");
        return message.is_object() && names(message["cosmetics"], topHat) &&
               names(memberCosmetics(state, ada->userId()), topHat);
    })) << bob->state().dump();

    // A weapon beside the hat: Ada takes up the katana she is given, and Bob sees both on her
    // message, her member row, in her profile and its collection, and on her search hit.
    const std::string katana =
        belmiq::weaponDisplayName(*belmiq::weaponById(QStringLiteral("katana"))).toStdString();
    ASSERT_TRUE(
        server.rewards().grant(ada->userId(), QStringLiteral("weapon:katana"), QStringLiteral("register")));
    // back() is taken to be the katana's grant, so no other grant for Ada may come in between.
    server.rewards().users[ada->userId().toStdString()]["grants"].back()["is_new"] = false;
    // The rewards screen is still open from the hat, so the card can be clicked directly.
    ada->command("click weapon_card_katana");
    ASSERT_TRUE(belmiq::testing::waitUntil([&] {
        return server.rewards().users.value(ada->userId().toStdString(), Json::object()).value("weapon", "") ==
               "katana";
    })) << ada->state().dump()
        << errorsOf(*ada);
    // The hat is checked again with the katana: taking up a weapon must not push out the hat.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json message = messageReading(state, "hello from ada");
        const Json member = memberCosmetics(state, ada->userId());
        return message.is_object() && names(message["cosmetics"], katana) && names(message["cosmetics"], topHat) &&
               names(member, katana) && names(member, topHat);
    })) << bob->state().dump();
    // Stays null if no row matches; the row's key is needed to click it.
    Json row;
    for (const Json& shown : bob->state()["members"]["rows"])
        if (belmiq::jsonToQString(shown["key"]).endsWith(u'_' + ada->userId()))
            row = shown;
    bob->command(QStringLiteral("click-row members_rows ") + belmiq::jsonToQString(row["key"]));
    // Only the start of each text is compared, so the profile may write more after the item's
    // name.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json profile = state["profile"];
        return profile.is_object() && profile["name"] == "Ada" &&
               belmiq::jsonToQString(profile["hat"]).startsWith(QString::fromStdString(topHat)) &&
               belmiq::jsonToQString(profile["weapon"]).startsWith(QString::fromStdString(katana));
    })) << bob->state().dump()
        << errorsOf(*bob);

    // Her collection strip, opened, shows both among what she holds.
    bob->command(QStringLiteral("click reward_collection_header"));
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        // A closed profile gives a null collection, which the next check turns into another round
        // of waiting.
        const Json collection = state["profile"].is_object() ? state["profile"]["collection"] : Json();
        if (!collection.is_object())
            return false;
        const auto holds = [&](const std::string& name) {
            return std::any_of(collection["items"].begin(), collection["items"].end(), [&](const Json& item) {
                return belmiq::jsonToQString(item).startsWith(QString::fromStdString(name));
            });
        };
        return holds(topHat) && holds(katana);
    })) << bob->state().dump()
        << errorsOf(*bob);

    // Her message found by a search shows her with both too.
    bob->command("key Escape");
    // The profile has to be gone before the search button is clicked.
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return state["profile"].is_null(); }))
        << bob->state().dump();
    bob->command("click chat_search_button");
    bob->command("type search_field hello");
    // The hits are read only once results are shown, and a single hit must carry the author and
    // both items.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json search = state["search"];
        if (!search.is_object() || search["shown"] != "results")
            return false;
        return std::any_of(search["hits"].begin(), search["hits"].end(), [&](const Json& hit) {
            return hit["author"] == "Ada" && names(hit["cosmetics"], katana) &&
                   names(hit["cosmetics"], topHat);
        });
    })) << bob->state().dump()
        << errorsOf(*bob);
}

} // namespace
