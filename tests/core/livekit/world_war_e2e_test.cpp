/*
 * Plays the start of a shared war end to end: two driven clients join one voice room, wear the
 * same clan tag and enter the world game. SetUp brings both to a loaded world whose join button is
 * still disabled, and joinTheWarInOneClan has to run before anything that needs a capital. The
 * tests act through the clients' interface, read capitals, roads and armies straight from the
 * server's game, and move its clock forward instead of waiting out a march. Clients learn of
 * changes with a delay, so what they show is polled with waitForState before it is relied on.
 */
#include "core/l10n/translations.h"
#include "features/voice/games/marble_world/engine/world_battle_sim.h"
#include "tests/core/livekit/voice_clients.h"
#include "tests/support/wait.h"
#include "tools/devserver/marble_world_game.h"

#include <algorithm>

using belmiq::Json;
using namespace belmiq::testing;

namespace {

const Json& worldOf(const Json& state) {
    return state["world"];
}

// Yields a shared null value when the world is not there yet, cities is no array or the index is
// out of range, so a polling predicate may ask for a city before the map has arrived. The index is
// a position in the array, and the tests pass city ids from the server's map, so the two
// numberings have to agree. The result points into the given state and must not outlive it; copy
// it to keep it.
const Json& cityOf(const Json& state, qint64 index) {
    static const Json none;
    if (!worldOf(state).is_object())
        return none;
    const Json& cities = worldOf(state)["cities"];
    return cities.is_array() && index >= 0 && std::size_t(index) < cities.size() ? cities[std::size_t(index)]
                                                                                 : none;
}

// Needs a city that carries its "at" pair: one at [120, 80] gives "click-at marble_world_map 120
// 80".
QString clickOn(const Json& city) {
    return QStringLiteral("click-at marble_world_map %1 %2")
        .arg(city["at"][0].get<int>())
        .arg(city["at"][1].get<int>());
}

// Ada owns the demo community and Bob is a member; both are in its voice channel with the room
// showing the world game.
class e2eWorldWarTest : public VoiceClientsTest {
protected:
    void SetUp() override {
        VoiceClientsTest::SetUp();
        // The sign-in comes first because the owner is looked up by that account's id, and the
        // owner is set before the clients start, so Ada's client finds herself as owner and is
        // offered the clan tag.
        server.auth().signIn(QStringLiteral("ada@example.com"));
        community()["owner_id"] = server.auth()
                                      .accountIdByEmail(QStringLiteral("ada@example.com"))
                                      .value_or(QString())
                                      .toStdString();
        ada = startVoiceClient(server, QStringLiteral("ada"), kAdaToneHz);
        bob = startVoiceClient(server, QStringLiteral("bob"), kBobToneHz);
        // Stops here if starting either client recorded a failure, since the loop below
        // dereferences both.
        ASSERT_FALSE(HasFailure());
        for (DriverProcess* client : {ada.get(), bob.get()}) {
            client->command(joinCommand("v1"));
            ASSERT_TRUE(client->waitForState(inRoom)) << client->state().dump() << errorsOf(*client);
            client->command("click voice_view_mode");
            client->command("click-menu voice_view_mode_menu " + belmiq::l10n::tr("marble_world_view"));
            // Nobody wears a clan tag yet, so a loaded world has to show its join button as
            // disabled. wearTheTag later waits for the same field to turn to "enabled".
            ASSERT_TRUE(client->waitForState([](const Json& s) {
                return worldOf(s).is_object() && worldOf(s)["loaded"] == true &&
                       worldOf(s)["join"] == "disabled";
            })) << client->state().dump()
                << errorsOf(*client);
        }
    }
    // A test whose own waits all succeeded still fails here if either client has errors to report.
    void TearDown() override {
        EXPECT_EQ(errorsOf(*ada), "");
        EXPECT_EQ(errorsOf(*bob), "");
    }

    // Refers to the server's live record, so SetUp writes the owner through it and a repeated call
    // sees later changes such as the new tag.
    Json& community() { return *server.state().server("s1"); }
    // Reads the profile held by the server, not the client's view of it; empty when no clan is
    // worn.
    std::string clanOf(const DriverProcess& client) {
        return server.state().profiles[client.userId().toStdString()].value("clan_server_id", "");
    }
    // Wears the community's tag through the world panel's way, and waits for the join button.
    void wearTheTag(DriverProcess& client) {
        client.command("click marble_world_wear_clan");
        // The option can be clicked only once the dialog is listed as open. The servers part of
        // the state may be missing, and then counts as having no dialogs.
        ASSERT_TRUE(client.waitForState([](const Json& s) {
            const Json& dialogs = s["servers"].is_object() ? s["servers"]["dialogs"] : Json();
            return dialogs.is_array() && std::find(dialogs.begin(), dialogs.end(),
                                                   Json("marble_world_wear_clan_dialog")) != dialogs.end();
        })) << client.state().dump()
            << errorsOf(client);
        client.command("click clan_option_s1");
        // Waits until the server has stored the choice before closing the dialog, so the join
        // button checked next reflects a clan that is really worn.
        ASSERT_TRUE(waitUntil([&] { return clanOf(client) == "s1"; }, DriverProcess::kWaitMs))
            << client.state().dump() << errorsOf(client);
        client.command("click marble_world_wear_clan_close");
        ASSERT_TRUE(client.waitForState([](const Json& s) { return worldOf(s)["join"] == "enabled"; }))
            << client.state().dump() << errorsOf(client);
    }
    belmiq::devserver::MarbleWorldGame& game() { return server.world().game(); }
    // A neutral city on Ada's map that her capital's soldiers reach over the clan's own cities:
    // one next to Bob's capital when there is one, else the first; -1 for none.
    qint64 attackTarget(qint64 adas, qint64 bobs) {
        const belmiq::WorldMap& map = game().map();
        const Json state = ada->state();
        // Cities of either player count as the clan's own, because soldiers may pass through both.
        const auto ours = [&](qint64 city) {
            const Json& owner = cityOf(state, city)["owner"];
            return owner == ada->userId().toStdString() || owner == bob->userId().toStdString();
        };
        // Floods outwards from Ada's capital over roads between the clan's cities. The list grows
        // while it is walked, hence the index: push_back may invalidate iterators.
        std::vector<qint64> reached{adas};
        for (std::size_t next = 0; next < reached.size(); ++next)
            for (const belmiq::WorldRoad& road : map.roads()) {
                // A road that does not touch the current city gives -1 and is skipped. The search
                // in reached keeps a city from being added twice, which also ends the loop on
                // circular roads.
                const qint64 other = road.a == reached[next] ? road.b : road.b == reached[next] ? road.a : -1;
                if (other >= 0 && ours(other) &&
                    std::find(reached.begin(), reached.end(), other) == reached.end())
                    reached.push_back(other);
            }
        qint64 found = -1;
        // Tries each road in both directions, from a reached city to a neutral one that is on the
        // map. Take capitals 0 and 1 and roads 0-1, 0-2 and 1-3, with 2 and 3 neutral: reached is
        // {0, 1}, 0-2 stores 2 as the fallback, then 1-3 starts at Bob's capital and returns 3.
        for (const belmiq::WorldRoad& road : map.roads())
            for (const auto& [from, to] : {std::pair(road.a, road.b), std::pair(road.b, road.a)}) {
                const Json& city = cityOf(state, to);
                if (std::find(reached.begin(), reached.end(), from) == reached.end() || !city.is_object() ||
                    city["owner"] != "" || city["on_map"] != true)
                    continue;
                if (from == bobs)
                    return to;
                // Keeps only the first fallback, so the choice follows the order of the map's
                // roads.
                if (found < 0)
                    found = to;
            }
        return found;
    }

    // Ada gives her server the tag OWL from the world panel, both wear it and join the war.
    void joinTheWarInOneClan() {
        // Ada gives her server the tag OWL from the world panel: it opens the server's settings.
        ada->command("click marble_world_give_clan_tag");
        ada->command("click server_settings_tab_general");
        ada->command("click clan_tag_field");
        ada->command("type clan_tag_field owl");
        // The tag is typed in lower case and expected in upper case on the server. Nothing is
        // clicked to save it, so Escape must wait until it has arrived.
        ASSERT_TRUE(
            waitUntil([&] { return community().value("clan_tag", Json()) == "OWL"; }, DriverProcess::kWaitMs))
            << community().dump() << errorsOf(*ada);
        ada->command("key Escape");
        // Back on the world screen once the settings have closed.
        ASSERT_TRUE(ada->waitForState([](const Json& s) {
            return s["servers"].is_object() && s["servers"]["server_settings"].is_null() &&
                   worldOf(s).is_object();
        })) << ada->state().dump()
            << errorsOf(*ada);
        // Bob wears it through "Wear a clan tag", and so does Ada.
        ASSERT_NO_FATAL_FAILURE(wearTheTag(*bob));
        // A fatal assertion inside a helper only leaves that helper; the macro makes this method
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(wearTheTag(*ada));

        // Both wear the tag before either joins, as the join button is enabled only then.
        for (DriverProcess* client : {ada.get(), bob.get()}) {
            client->command("click marble_world_join");
            ASSERT_TRUE(client->waitForState([](const Json& s) { return worldOf(s)["joined"] == true; }))
                << client->state().dump() << errorsOf(*client);
        }
    }
    // Taken from the server's game, whose entries carry the progress and route that marchLeftMs
    // needs.
    Json armies() { return game().snapshot({}, false)["state"]["armies"]; }
    // The time an army still needs to reach its goal.
    qint64 marchLeftMs(const Json& army) {
        const belmiq::WorldMap& map = game().map();
        // Adds the rest of the current road to the full length of each road still on the route.
        // With progress 0.25 on a road of 8 and one more road of 5, that is 0.75 * 8 + 5 = 11
        // cells.
        double cells = (1 - army["progress"].get<double>()) * map.road(army["from"], army["to"])->length;
        // The route lists the cities after "to", so the first further road starts there. Each
        // neighbouring pair must be joined by a road, since the result of the lookup is
        // dereferenced.
        qint64 previous = army["to"];
        for (const Json& city : army["route"]) {
            cells += map.road(previous, city.get<qint64>())->length;
            previous = city;
        }
        // The extra 100 ms carry the clock past the arrival rather than exactly onto it.
        return belmiq::devserver::MarbleWorldGame::marchMs(cells) + 100;
    }

    std::unique_ptr<DriverProcess> ada;
    std::unique_ptr<DriverProcess> bob;
};

TEST_F(e2eWorldWarTest, BothGetAClanJoinTheWarAndSeeAdasAttackOnANeutralCityAlike) {
    ASSERT_NO_FATAL_FAILURE(joinTheWarInOneClan());
    const qint64 adas = game().capitalOf(ada->userId());
    const qint64 bobs = game().capitalOf(bob->userId());
    // A negative capital means the player has none, and it would be no use as a city index below.
    ASSERT_GE(adas, 0);
    ASSERT_GE(bobs, 0);
    // attackTarget reads the owners from Ada's own state, so her map must show Bob's capital as
    // his before the target is chosen.
    ASSERT_TRUE(ada->waitForState([&](const Json& s) {
        return cityOf(s, bobs)["owner"] == bob->userId().toStdString();
    })) << ada->state().dump();

    // Ada attacks from her capital a neutral city next to Bob's.
    const qint64 target = attackTarget(adas, bobs);
    ASSERT_GE(target, 0) << ada->state().dump();
    // The order matters: first the action, then the city the soldiers leave, then the goal, and
    // last the confirmation of the amount.
    ada->command("click marble_action_attack");
    ada->command(clickOn(cityOf(ada->state(), adas)));
    ada->command(clickOn(cityOf(ada->state(), target)));
    ada->command("click marble_amount_confirm");
    // Her soldiers march there; the game's clock moves on to their arrival.
    ASSERT_TRUE(waitUntil([&] { return !armies().empty(); }, DriverProcess::kWaitMs)) << errorsOf(*ada);
    // armies()[0] exists because the wait above saw the list filled. The remaining time is
    // computed just before the skip, as the army keeps marching meanwhile.
    server.world().skipAhead(marchLeftMs(armies()[0]));
    ASSERT_TRUE(ada->waitForState([&](const Json& s) {
        return worldOf(s)["battle"].is_object() && cityOf(s, target)["besieged"] == true;
    })) << ada->state().dump()
        << errorsOf(*ada);
    // A city without an owner has no player to name, so the battle shows the translated word for
    // neutral as its defender.
    EXPECT_EQ(worldOf(ada->state())["battle"]["defender"],
              belmiq::l10n::tr("marble_world_neutral").toStdString());
    ASSERT_TRUE(bob->waitForState([&](const Json& s) { return cityOf(s, target)["besieged"] == true; }))
        << bob->state().dump();

    // When it is over both show the same owner and garrison there.
    const qint64 battleMs = qint64(belmiq::WorldBattleSim::kMaxSeconds * 1000) + DriverProcess::kWaitMs;
    // The clock is not skipped here: the battle runs at its own pace, so the limit is its longest
    // duration in milliseconds plus the usual wait.
    ASSERT_TRUE(waitUntil([&] { return cityOf(ada->state(), target)["besieged"] == false; }, battleMs))
        << ada->state().dump();
    // A copy, because the state it comes from is a temporary. Bob's client may get the result
    // later than Ada's, so his is polled against this copy.
    const Json after = cityOf(ada->state(), target);
    ASSERT_TRUE(bob->waitForState([&](const Json& s) {
        const Json& city = cityOf(s, target);
        return city["besieged"] == false && city["owner"] == after["owner"] &&
               city["garrison"] == after["garrison"];
    })) << bob->state().dump()
        << after.dump();
}

TEST_F(e2eWorldWarTest, AdasArmyMarchesOnTheRoadForBothAndBobSeesHisCooldownCountDown) {
    ASSERT_NO_FATAL_FAILURE(joinTheWarInOneClan());
    const qint64 adas = game().capitalOf(ada->userId());
    const qint64 bobs = game().capitalOf(bob->userId());
    // onTheRoad expects the army's from and to to be the two capitals, which needs a single road
    // between them; with a city in between, "to" would name that one first.
    ASSERT_TRUE(game().map().road(adas, bobs)) << "the first two capitals of the first map meet";
    ASSERT_TRUE(ada->waitForState([&](const Json& s) {
        return cityOf(s, bobs)["owner"] == bob->userId().toStdString();
    })) << ada->state().dump();

    // Ada sends soldiers from her capital to Bob's: both see them on the road between the two.
    ada->command("click marble_action_move");
    ada->command(clickOn(cityOf(ada->state(), adas)));
    ada->command(clickOn(cityOf(ada->state(), bobs)));
    ada->command("click marble_amount_confirm");
    // Asks for exactly one army, so a stray second march fails the check too.
    const auto onTheRoad = [&](const Json& s) {
        const Json& armies = worldOf(s)["armies"];
        return armies.is_array() && armies.size() == 1 && armies[0]["owner"] == ada->userId().toStdString() &&
               armies[0]["from"] == adas && armies[0]["to"] == bobs && armies[0]["count"].get<qint64>() > 0;
    };
    for (DriverProcess* client : {ada.get(), bob.get()})
        ASSERT_TRUE(client->waitForState(onTheRoad)) << client->state().dump() << errorsOf(*client);
    // Remembered now because the army vanishes from the state on arrival, and the garrison check
    // needs the number.
    const qint64 sent = worldOf(bob->state())["armies"][0]["count"];

    // They arrive, leave the road and join Bob's garrison, for both alike.
    server.world().skipAhead(marchLeftMs(armies()[0]));
    // Armies must be an empty array, not merely absent. Bob's garrison has not been touched
    // before, so it must be the starting garrison plus the soldiers sent.
    for (DriverProcess* client : {ada.get(), bob.get()})
        ASSERT_TRUE(client->waitForState([&](const Json& s) {
            return worldOf(s)["armies"] == Json::array() &&
                   cityOf(s, bobs)["garrison"] == belmiq::devserver::MarbleWorldGame::kStartGarrison + sent;
        })) << client->state().dump();

    // Bob leaves: he is told when he may come back, and the time counts down.
    if (worldOf(bob->state())["phone"] == true) {
        // The phone layout keeps leaving inside a menu; the other layout has a button of its own.
        // Both lead to the same confirmation.
        bob->command("click marble_world_more");
        bob->command("click-menu marble_world_more_menu " + belmiq::l10n::tr("marble_world_leave"));
    } else {
        bob->command("click marble_world_leave");
    }
    bob->command("click marble_world_leave_confirm");
    const QString waitText = belmiq::l10n::tr("marble_world_reason_cooldown");
    // Keeps the translated text up to its placeholder: "Back in {time}" would give "Back in ". The
    // reason must start with that and go on, which shows that a time was filled in without fixing
    // its format.
    const std::string waitPrefix = waitText.left(waitText.indexOf(QStringLiteral("{time}"))).toStdString();
    const auto coolingDown = [&](const Json& s) {
        const Json& reason = worldOf(s)["reason"];
        return worldOf(s)["joined"] == false && reason.is_string() &&
               reason.get<std::string>().rfind(waitPrefix, 0) == 0 && reason.get<std::string>() != waitPrefix;
    };
    ASSERT_TRUE(bob->waitForState(coolingDown)) << bob->state().dump() << errorsOf(*bob);
    const Json first = worldOf(bob->state())["reason"];
    // coolingDown is asked for again, so only a different remaining time passes, not a switch to
    // some other reason.
    ASSERT_TRUE(bob->waitForState([&](const Json& s) {
        return coolingDown(s) && worldOf(s)["reason"] != first;
    })) << bob->state().dump();
}

} // namespace
