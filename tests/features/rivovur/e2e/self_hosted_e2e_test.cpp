#include "core/l10n/translations.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DriverProcess;

namespace {

// A self-hosted server's owner, from the sign-in screen: the app starts without a session
// against the core devserver and connects to another devserver that runs as a self-hosted server.
class e2eSelfHostedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(core.listen());
        ASSERT_TRUE(selfHosted.listen());
        selfHosted.selfHosted().settings().claimToken = QStringLiteral("claim-81");
        // A new server: no channel yet, so its owner makes the first.
        selfHosted.community().channels.channels = Json::array();
    }

    // Whoever owns the server's community now.
    void setOwner(const QString& id) {
        Json* server = selfHosted.state().server(selfHosted.state().communityServerId);
        ASSERT_NE(server, nullptr);
        (*server)["owner_id"] = id.toStdString();
    }
    static std::string errorsOf(DriverProcess& process) { return process.errors().join(", ").toStdString(); }
    static bool reads(const Json& texts, const std::string& wanted) {
        return texts.is_array() && std::find(texts.begin(), texts.end(), Json(wanted)) != texts.end();
    }
    // What the home column reader reads under `key`, null while no home screen shows.
    static Json home(const Json& state, const char* key) {
        return state["home"].is_object() ? state["home"][key] : Json();
    }

    belmiq::devserver::DevServer core;
    belmiq::devserver::DevServer selfHosted{belmiq::devserver::DevServerOptions{.selfHosted = true}};
};

TEST_F(e2eSelfHostedTest, TheOwnerClaimsTheServerSeesTheirNameAndTheMembersAndCreatesTheFirstChannel) {
    DriverProcess owner(DriverProcess::appDriver(), core.url());
    owner.command("boot");
    owner.command("click app_mode_switch");
    owner.command("type rivovur_host " + selfHosted.url().toString());
    owner.command("click rivovur_connect");
    owner.command("click create_account");
    owner.command("type username daveowner");
    owner.command("type password correct-horse");
    owner.command("type confirm_password correct-horse");
    owner.command("click rivovur_owner_claim");
    owner.command("type rivovur_claim_token claim-81");
    owner.command("click create_account");
    ASSERT_TRUE(owner.ready()) << owner.state().dump() << errorsOf(owner);
    EXPECT_EQ(owner.userId(), selfHosted.selfHosted().ownerId()) << "the claim made this account the owner";

    // Their own name, not the account's id.
    ASSERT_TRUE(owner.waitForState([](const Json& s) { return reads(home(s, "account"), "daveowner"); }))
        << owner.state().dump() << errorsOf(owner);

    // The first channel, from the empty server's pane. A create the server refuses (the owner
    // lost the server meanwhile) keeps the dialog open and says why.
    ASSERT_TRUE(owner.waitForState([](const Json& s) { return home(s, "no_channel") == true; }))
        << owner.state().dump();
    owner.command("click no_channel_primary");
    ASSERT_TRUE(owner.waitForState([](const Json& s) { return home(s, "create_channel").is_object(); }))
        << owner.state().dump() << errorsOf(owner);
    owner.command("type create_channel_name news");
    setOwner(QStringLiteral("local-99"));
    owner.command("click create_channel_submit");
    const std::string forbidden = belmiq::l10n::tr(QStringLiteral("create_channel_forbidden")).toStdString();
    ASSERT_TRUE(owner.waitForState([&](const Json& s) {
        return home(s, "create_channel").value("error", "") == forbidden;
    })) << owner.state().dump()
        << errorsOf(owner);

    // Theirs again: the same dialog makes the channel, which takes the empty pane's place.
    setOwner(owner.userId());
    owner.command("click create_channel_submit");
    ASSERT_TRUE(owner.waitForState([](const Json& s) {
        if (!s["home"].is_object() || !home(s, "create_channel").is_null())
            return false;
        const Json channels = home(s, "channels");
        for (const auto& [id, texts] : channels.items())
            if (reads(texts, "news"))
                return home(s, "no_channel") == false;
        return false;
    })) << owner.state().dump()
        << errorsOf(owner);

    // Beside the channel, the one member the server has: its owner.
    ASSERT_TRUE(owner.waitForState([](const Json& s) {
        if (!s["members"].is_object())
            return false;
        for (const Json& row : s["members"]["rows"])
            if (reads(row["texts"], "daveowner"))
                return s["members"]["header"] == "MEMBERS · 1";
        return false;
    })) << owner.state().dump();

    EXPECT_EQ(errorsOf(owner), "");
}

} // namespace
