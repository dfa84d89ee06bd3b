#include "core/api/api_exception.h"
#include "core/services/bot_service.h"
#include "core/utils/debug_print.h"
#include "tests/core/models/model_test_support.h"
#include "tests/support/community_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;

namespace {

TEST(BotRefusalTest, InstallCodesBecomeTextKeys) {
    EXPECT_EQ(BotService::installRefusalKey("  bot_is_private \n"), "bot_install_private");
    EXPECT_EQ(BotService::installRefusalKey("bots_not_enabled"), "bot_install_not_enabled");
    EXPECT_EQ(BotService::installRefusalKey("missing permission"), "action_failed");
}

struct CreateRefusalCase {
    const char* name;
    int status;
    const char* error;
    std::optional<QString> code;
    Json body;
    const char* key;
    std::optional<qint64> limit;
};

class CreateRefusalTest : public ::testing::TestWithParam<CreateRefusalCase> {};

TEST_P(CreateRefusalTest, MapsTheRefusal) {
    const CreateRefusalCase& c = GetParam();
    const BotRefusal refusal = BotService::createRefusal(ApiException(c.status, c.error, c.code, std::nullopt, c.body));
    EXPECT_EQ(refusal.key, c.key);
    EXPECT_EQ(refusal.limit, c.limit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CreateRefusalTest,
    ::testing::Values(
        CreateRefusalCase{"limit by code on a 400", 400, "nope", "too_many_bots", {{"limit", 5}}, "bot_limit_reached", 5},
        CreateRefusalCase{"limit by error text", 403, "too_many_bots", std::nullopt, {{"limit", 3.9}},
                          "bot_limit_reached", 3},
        CreateRefusalCase{"limit without number", 403, "too_many_bots", std::nullopt, Json::object(),
                          "bot_limit_reached", std::nullopt},
        CreateRefusalCase{"another bad request", 400, "name missing", std::nullopt, nullptr, "bot_create_rejected",
                          std::nullopt},
        CreateRefusalCase{"server error", 500, "boom", std::nullopt, nullptr, "action_failed", std::nullopt}),
    belmiq::testing::NamedCase{});

BotDraft draftNamed(const QString& name, bool isPublic = false) {
    BotDraft draft;
    draft.name = name;
    draft.isPublic = isPublic;
    draft.requestedPermissions = 0x2;
    return draft;
}

// The fixture's devserver is the core server (the developer's bots); `community` the server
// the bots are installed on.
class BotServiceTest : public CommunityTest {
protected:
    QString createBot(const QString& name, bool isPublic = false) {
        const std::optional<Json> bot = awaitTask(service.createBot(draftNamed(name, isPublic)));
        EXPECT_TRUE(bot);
        return bot ? jsonToQString((*bot)["id"]) : QString();
    }
    // The community's devserver knows the bots the core server knows, as one deployment would.
    void shareBotsWithCommunity() { community.state().bots = server->state().bots; }

    BotService service{BotService::clientsOf(config)};
};

TEST_F(BotServiceTest, ADeveloperMakesBotsUpToTheLimit) {
    for (int i = 0; i < 5; ++i)
        createBot(QStringLiteral("Bot %1").arg(i));
    MyBots mine = awaitTask(service.listMyBotsWithAccess());
    EXPECT_EQ(mine.bots.size(), 5);
    EXPECT_FALSE(mine.canCreate);
    EXPECT_FALSE(mine.failed);
    EXPECT_FALSE(mine.reason.isEmpty());
    try {
        awaitTask(service.createBot(draftNamed("One too many")));
        ADD_FAILURE() << "accepted";
    } catch (const ApiException& error) {
        const BotRefusal refusal = BotService::createRefusal(error);
        EXPECT_EQ(refusal.key, "bot_limit_reached");
        EXPECT_EQ(refusal.limit, 5);
    }
}

TEST_F(BotServiceTest, ABotIsChangedRekeyedHandedOverAndDeleted) {
    const QString id = createBot("Helper");
    BotDraft changed = draftNamed("Helper 2");
    changed.description = "";
    EXPECT_EQ((*awaitTask(service.updateBot(id, changed)))["name"], "Helper 2");
    EXPECT_THROW(awaitTask(service.updateBot(id, draftNamed(""))), ApiException);

    const std::string before = server->state().bots[id.toStdString()]["secret_hash"];
    const std::optional<QString> secret = awaitTask(service.rotateSecret(id));
    ASSERT_TRUE(secret);
    EXPECT_NE(server->state().bots[id.toStdString()]["secret_hash"], before);
    EXPECT_FALSE(server->state().bots[id.toStdString()].contains("secret")) << "the server keeps only a hash";
    EXPECT_FALSE(awaitTask(service.getBot(id))->contains("secret")) << "the secret is only shown once";
    EXPECT_FALSE(awaitTask(service.getBot(id))->contains("secret_hash"));
    for (const Json& mine : awaitTask(service.listMyBots()))
        EXPECT_FALSE(mine.contains("secret") || mine.contains("secret_hash")) << mine.dump();
    EXPECT_EQ(awaitTask(service.getBot("")), std::nullopt);

    EXPECT_EQ(awaitTask(service.transferBot(id, "nobody@example.com")), "bot_transfer_no_account");
    server->auth().signIn("brook@example.com");
    EXPECT_EQ(awaitTask(service.transferBot(id, "brook@example.com")), std::nullopt);
    EXPECT_TRUE(awaitTask(service.listMyBots()).isEmpty());
    EXPECT_FALSE(awaitTask(service.deleteBot(id))) << "no longer the owner";
}

TEST_F(BotServiceTest, TheCatalogueListsPublicBotsByPage) {
    createBot("Public one", true);
    createBot("Public two", true);
    createBot("Private", false);
    Json page = awaitTask(service.discoverBots(std::nullopt, 1, 0));
    EXPECT_EQ(page["total"], 2);
    EXPECT_EQ(page["bots"].size(), 1u);
    EXPECT_EQ(awaitTask(service.discoverBots(QStringLiteral("two")))["total"], 1);
}

TEST_F(BotServiceTest, ClansAreChosenRefusedAndRecorded) {
    belmiq::testing::RecordingCosmeticHooks hooks;
    const QString id = createBot("Clansman");
    server->state().servers[0]["owner_id"] = ownId();
    EXPECT_EQ(awaitTask(service.setBotClan(id, "s1")), "bot_clan_refused_no_tag");
    EXPECT_EQ(awaitTask(service.setBotClan(id, "s9")), "bot_clan_refused_not_in");
    server->state().servers[0]["clan_tag"] = "DEMO";

    const std::optional<BotClanChoices> choices = awaitTask(service.clanChoices(id));
    ASSERT_TRUE(choices);
    ASSERT_EQ(choices->choices.size(), 1);
    EXPECT_EQ(choices->choices[0].clanTag, "DEMO");
    EXPECT_EQ(choices->wornServerId, std::nullopt);

    EXPECT_EQ(awaitTask(service.setBotClan(id, "s1")), std::nullopt);
    EXPECT_EQ(hooks.calls.filter("clan:").value(0), "clan:" + id + ":tag") << "reloaded after the change";
    EXPECT_EQ(awaitTask(service.setBotClan(id, "")), std::nullopt);
    EXPECT_EQ(server->state().bots[id.toStdString()]["clan_server_id"], nullptr);
}

TEST_F(BotServiceTest, BotClansAreAskedOnceForEachDistinctBot) {
    belmiq::testing::RecordingCosmeticHooks hooks;
    const QString id = createBot("Known");
    awaitTask(service.loadBotClans({"", id, id, "unknown"}));
    EXPECT_EQ(hooks.calls, (QStringList{"clan:" + id + ":tag", "banner:" + id + ":null", "clan:unknown:none",
                                        "banner:unknown:null"}));
    awaitTask(service.loadBotClans({""}));
    EXPECT_EQ(server->api().requestCount("POST /bots/clans"), 1);
}

TEST_F(BotServiceTest, InstallingNeedsTheRightAndThePublicOrOwnBot) {
    belmiq::testing::PeerUser& peer = addPeer("brook@example.com");
    ASSERT_TRUE(peer.connectSocket());
    const QString own = createBot("Mine");
    const QString foreign = createBot("Theirs");
    server->state().bots[foreign.toStdString()]["owner_id"] = "someone-else";
    shareBotsWithCommunity();

    EXPECT_EQ(awaitTask(service.installBotOnServer(communityUrl(), own)), "missing permission");
    grant(0x800);
    EXPECT_EQ(BotService::installRefusalKey(*awaitTask(service.installBotOnServer(communityUrl(), foreign))),
              "bot_install_private");
    EXPECT_EQ(awaitTask(service.installBotOnServer(communityUrl(), own, 0x3)), std::nullopt);
    EXPECT_TRUE(peer.waitForEvent("member_updated", [&](const Json& e) { return e["member"]["is_bot"] == true; }));

    const QList<Json> installed = awaitTask(service.listInstalledBots(communityUrl()));
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(installed[0]["permissions"], 0x3);
    EXPECT_TRUE(awaitTask(service.setBotPermissions(communityUrl(), own, 0x7)));
    EXPECT_EQ(awaitTask(service.listInstalledBots(communityUrl()))[0]["permissions"], 0x7);

    EXPECT_TRUE(awaitTask(service.uninstallBot(communityUrl(), own)));
    EXPECT_TRUE(peer.waitForEvent("member_removed", [&](const Json& e) { return e["user_id"] == own.toStdString(); }));
    EXPECT_TRUE(awaitTask(service.listInstalledBots(communityUrl())).isEmpty());
}

TEST_F(BotServiceTest, OnlyTheOwnerOrAManagerMayInstall) {
    EXPECT_TRUE(awaitTask(service.canInstallBotsOn(communityUrl(), userId())));
    EXPECT_EQ(requests("GET /members/me"), 0);
    EXPECT_FALSE(awaitTask(service.canInstallBotsOn(communityUrl(), QString())));
    grant(0x800);
    clock.advance(60'000); // past the client's sharing of a fresh "/members/me" read
    EXPECT_TRUE(awaitTask(service.canInstallBotsOn(communityUrl(), "someone-else")));
    EXPECT_EQ(requests("GET /members/me"), 2);
}

} // namespace
