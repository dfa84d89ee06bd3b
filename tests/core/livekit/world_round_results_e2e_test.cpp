#include "core/l10n/translations.h"
#include "tests/core/livekit/voice_clients.h"
#include "tests/support/wait.h"
#include "tools/devserver/marble_world_game.h"

#include <QDateTime>
#include <QElapsedTimer>

using belmiq::Json;
using belmiq::devserver::MarbleWorldGame;
using namespace belmiq::testing;

namespace {

const Json& resultsOf(const Json& state) {
    return state["round_results"];
}
const Json& snackBarOf(const Json& state) {
    return resultsOf(state)["snack_bar"];
}
const Json& cardOf(const Json& state) {
    return resultsOf(state)["card"];
}
std::string text(const QString& key, const belmiq::l10n::TrArgs& arguments = {}) {
    return (arguments.empty() ? belmiq::l10n::tr(key) : belmiq::l10n::trArgs(key, arguments)).toStdString();
}

// Ada and Bob wear the demo community's clan tag OWL and play the world game's round, each in
// a client of their own showing the community's channels; Ada is in its voice channel, Bob is not.
class e2eWorldRoundResultsTest : public VoiceClientsTest {
protected:
    void SetUp() override {
        VoiceClientsTest::SetUp();
        community()["clan_tag"] = "OWL";
        ada = startVoiceClient(server, QStringLiteral("ada"), kAdaToneHz);
        bob = startVoiceClient(server, QStringLiteral("bob"), kBobToneHz);
        ASSERT_FALSE(HasFailure());
        // The game's clock moves only when the case moves it. They join the round's last seconds:
        // an hour of their marbles dropped at once would reach their sockets as a flood just when
        // the round ends.
        server.world().setClock([start = QDateTime::currentDateTimeUtc()] { return start; });
        server.world().skipAhead(roundLeftMs() - kLastSeconds * 1000);
        for (DriverProcess* client : {ada.get(), bob.get()}) {
            server.state().profiles[client->userId().toStdString()]["clan_server_id"] = "s1";
            ASSERT_FALSE(std::holds_alternative<MarbleWorldGame::Refusal>(game().join(client->userId())));
        }
        ada->command(joinCommand("v1"));
        ASSERT_TRUE(ada->waitForState(inRoom)) << ada->state().dump() << errorsOf(*ada);
    }
    void TearDown() override {
        EXPECT_EQ(errorsOf(*ada), "");
        EXPECT_EQ(errorsOf(*bob), "");
    }

    static constexpr qint64 kLastSeconds = 20;

    Json& community() { return *server.state().server("s1"); }
    MarbleWorldGame& game() { return server.world().game(); }
    // How long the running round has to go on the game's clock.
    qint64 roundLeftMs() {
        server.world().settle();
        const Json round = game().snapshot({}, false)["game"];
        const auto at = [&](const char* key) {
            return QDateTime::fromString(QString::fromStdString(round[key].get<std::string>()),
                                         Qt::ISODateWithMs);
        };
        return at("now").msecsTo(at("endsAt"));
    }
    // The round's result as the server keeps it for the user until they have seen it.
    Json unseenOf(const DriverProcess& client) {
        const Json results = game().unseenResults(client.userId())["results"];
        return results.size() == 1 ? results[0] : Json();
    }
    // The card shows the user's own result; the clan won the round, so the prize is its.
    void expectCardOf(const DriverProcess& client) {
        const Json result = unseenOf(client);
        ASSERT_TRUE(result.is_object()) << game().unseenResults(client.userId()).dump();
        Json card = cardOf(client.state());
        EXPECT_EQ(card["headline"], headline());
        EXPECT_EQ(card["score"], std::to_string(result["score"].get<qint64>()));
        EXPECT_EQ(card["rank"],
                  text("mk_results_rank_value", {{"rank", QString::number(result["rank"].get<qint64>())},
                                                 {"players", QStringLiteral("2")}}));
        EXPECT_EQ(card["lines"]["round_result_prize"],
                  text("mk_results_prize", {{"n", QString::number(MarbleWorldGame::kPrize)}}));
        EXPECT_EQ(card["open"], text("mk_results_open"));
    }
    std::string headline() {
        return text("mk_results_clan_won", {{"clan", QString::fromStdString(community().value("name", ""))}});
    }

    std::unique_ptr<DriverProcess> ada;
    std::unique_ptr<DriverProcess> bob;
};

TEST_F(e2eWorldRoundResultsTest, TheRoundsEndReachesBothAndOpenShowsTheGameOnlyInAVoiceRoom) {
    // Bob is writing in the channel when the round ends, and goes on until its announcement shows:
    // a word a second keeps him busy, as the quiet comes 4 s after the last key. Each word is
    // another, so that the latest one tells when all have been typed.
    int words = 0;
    QString typed;
    const auto typeAWord = [&] {
        typed = QStringLiteral("type composer_field %1").arg(++words);
        bob->command(typed);
    };
    typeAWord();
    ASSERT_TRUE(bob->waitForState([&](const Json& s) { return inputMs(s, typed) > 0; })) << errorsOf(*bob);
    server.world().skipAhead(roundLeftMs());
    ASSERT_EQ(game().unseenResults(ada->userId())["results"].size(), 1u);
    const auto announced = [&](const Json& s) {
        return snackBarOf(s).is_object() && snackBarOf(s)["text"] == headline();
    };
    QElapsedTimer writing;
    writing.start();
    while (!announced(bob->state()) && writing.elapsed() < DriverProcess::kWaitMs) {
        typeAWord();
        waitUntil([&] { return announced(bob->state()); }, 1000);
    }
    // He stops: the keys sent so far have all been typed.
    ASSERT_TRUE(bob->waitForState([&](const Json& s) { return inputMs(s, typed) > 0; })) << errorsOf(*bob);

    // Both are busy, one in a call and one writing: the end is announced, its card waits.
    for (DriverProcess* client : {ada.get(), bob.get()}) {
        ASSERT_TRUE(client->waitForState(announced)) << client->state().dump() << errorsOf(*client);
        const Json shown = resultsOf(client->state());
        EXPECT_EQ(shown["snack_bar"]["action"], text("mk_results_view"));
        EXPECT_EQ(shown["snack_bar"]["icon"], true) << "a trophy before the headline";
        EXPECT_TRUE(shown["card"].is_null());
    }

    // Ada, still in the call, opens the card from the snack bar; its open button turns her room
    // into the world game.
    ada->command("click transientNoticeAction");
    ASSERT_TRUE(ada->waitForState([](const Json& s) { return cardOf(s).is_object(); }))
        << ada->state().dump() << errorsOf(*ada);
    ASSERT_NO_FATAL_FAILURE(expectCardOf(*ada));
    EXPECT_TRUE(ada->state()["world"].is_null());
    ada->command("click round_result_open");
    ASSERT_TRUE(ada->waitForState([](const Json& s) {
        return cardOf(s).is_null() && s["world"].is_object() && s["world"]["loaded"] == true && inRoom(s);
    })) << ada->state().dump()
        << errorsOf(*ada);
    EXPECT_NE(ada->state()["notice"], text("mk_results_join_voice"));

    // Bob's card opens once he has stopped writing; without a room, open tells him to join one.
    ASSERT_TRUE(bob->waitForState([](const Json& s) { return cardOf(s).is_object(); }))
        << bob->state().dump() << errorsOf(*bob);
    ASSERT_NO_FATAL_FAILURE(expectCardOf(*bob));
    bob->command("click round_result_open");
    ASSERT_TRUE(bob->waitForState([](const Json& s) {
        return cardOf(s).is_null() && s["notice"] == text("mk_results_join_voice");
    })) << bob->state().dump()
        << errorsOf(*bob);
    EXPECT_TRUE(bob->state()["world"].is_null());

    // Each closed card was seen: the server keeps neither result back for the next start.
    for (DriverProcess* client : {ada.get(), bob.get()})
        EXPECT_TRUE(waitUntil([&] { return unseenOf(*client).is_null(); }, DriverProcess::kWaitMs))
            << game().unseenResults(client->userId()).dump();
}

} // namespace
