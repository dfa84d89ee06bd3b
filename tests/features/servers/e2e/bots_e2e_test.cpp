/*
 * Takes a bot through its life with two driven clients, Ada's and Bob's, against one DevServer
 * held by the test: created, given a new secret, published, installed, retuned and removed, with a
 * second bot handed over. Commands go to a client as text, and results are read either from the
 * JSON state it reports or straight from the server's stored state. Both change some time after a
 * command, so the test polls for them before moving on. The stages form one chain, with later ones
 * reusing the ids, installs and open windows of earlier ones, so their order matters. At the end
 * neither client may have recorded an error.
 */
#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::signedInClient;

namespace {

// Returns a reference, so the fallback is a static null that outlives the call.
const Json& botsOf(const Json& state) {
    static const Json none;
    return state["bots"].is_object() ? state["bots"] : none;
}

// Anything but an array counts as not listing the id, so a wait simply goes on until the client
// reports its list. For the same reason a check that an id is gone must also ask for the array
// itself, or it would pass with no list there at all.
bool lists(const Json& ids, const std::string& id) {
    return ids.is_array() && std::find(ids.begin(), ids.end(), Json(id)) != ids.end();
}

// False while the client reports no members object. A wait for a row to vanish therefore has to
// test for that object separately.
bool memberListShows(const Json& state, const std::string& key) {
    if (!state["members"].is_object())
        return false;
    for (const Json& row : state["members"]["rows"])
        if (row["key"] == key)
            return true;
    return false;
}

// Ada owns the community; Bob, a plain member there, makes bots.
class BotsE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        belmiq::testing::openGeneralChannel(server);
        // Ada is signed in at the server first so that her account id can be looked up and written
        // as the community's owner before either client starts.
        server.auth().signIn(QStringLiteral("ada@example.com"));
        adaId = server.auth().accountIdByEmail(QStringLiteral("ada@example.com")).value_or(QString());
        community()["owner_id"] = adaId.toStdString();
        ada = signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
        bob = signedInClient(server, QStringLiteral("bob"), QStringLiteral("Bob"));
        // Stops here if a client's sign-in recorded a failure. A fatal failure in SetUp makes
        // gtest skip the test body.
        ASSERT_FALSE(HasFailure());
    }

    void TearDown() override {
        EXPECT_EQ(errorsOf(*ada), "");
        EXPECT_EQ(errorsOf(*bob), "");
    }

    // Refers to the server's live record, so assigning owner_id through it changes the server's
    // own state. The seeded community must exist, as the result is dereferenced unchecked.
    Json& community() {
        return *server.state().server(belmiq::devserver::DemoState::seeded().communityServerId);
    }
    static QString communityId() { return belmiq::devserver::DemoState::seeded().communityServerId; }

    // The stored bot of that name, null while there is none.
    Json storedBot(const std::string& name) {
        // The caller gets a copy that does not follow later changes, which is why the waits call
        // this again inside their condition.
        for (const Json& bot : server.state().bots)
            if (bot["name"] == name)
                return bot;
        return nullptr;
    }

    // Bob's create flow: the form, then the credentials shown once; answers the shown ones.
    Json createBot(const QString& name, const QStringList& bits) {
        bob->command("click create_bot_button");
        bob->command(QStringLiteral("type bot_form_name ") + name);
        // The bits are decimal permission values, such as "128" for Connect, and complete the
        // names of the form's switches.
        for (const QString& bit : bits)
            bob->command(QStringLiteral("click bot_form_perm_") + bit);
        bob->command("click bot_form_submit");
        // EXPECT rather than ASSERT, because gtest's fatal macros work only in functions that
        // return void and this one returns the credentials.
        EXPECT_TRUE(bob->waitForState([](const Json& state) {
            return botsOf(state)["credentials"].is_object();
        })) << bob->state().dump()
            << errorsOf(*bob);
        // Copied before the dialog is closed, since the client's credentials go back to null after
        // that.
        const Json shown = botsOf(bob->state())["credentials"];
        // Neither Escape nor anything but its own button closes it.
        bob->command("key Escape");
        // The wait for "key Escape" in input_ms shows that the client has handled the key. Without
        // it the check that follows could pass on a state from before the key press.
        bob->command("report");
        EXPECT_TRUE(
            bob->waitForState([](const Json& state) { return state["input_ms"].contains("key Escape"); }));
        EXPECT_TRUE(botsOf(bob->state())["credentials"].is_object()) << bob->state().dump();
        bob->command("click bot_credentials_saved");
        EXPECT_TRUE(
            bob->waitForState([](const Json& state) { return botsOf(state)["credentials"].is_null(); }));
        return shown;
    }

    // Declared before the clients, so it is destroyed after them: members go in reverse order, and
    // the server outlives both connections.
    belmiq::devserver::DevServer server;
    QString adaId;
    std::unique_ptr<DriverProcess> ada;
    std::unique_ptr<DriverProcess> bob;
};

TEST_F(BotsE2eTest, e2eADevelopersBotIsFoundInstalledRetunedRemovedAndAnotherHandedOver) {
    ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump();
    ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump();

    // Bob makes a bot asking for Send Messages, Manage Messages and Connect; its key and secret
    // show once and the server keeps only the secret's hash.
    bob->command("click account_settings_button");
    bob->command("click settings_tab_bots");
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return botsOf(state)["my_bots"].is_array(); }))
        << bob->state().dump() << errorsOf(*bob);
    const Json first = createBot(QStringLiteral("Helper"), {"2", "4", "128"});
    // Read once without polling, because createBot returns only after the credentials were shown,
    // and the bot is expected to be stored by then.
    const Json helper = storedBot("Helper");
    ASSERT_TRUE(helper.is_object()) << server.state().bots.dump();
    const std::string helperId = helper["id"].get<std::string>();
    ASSERT_TRUE(first["key"].is_string()) << first.dump();
    const std::string secret = first["secret"].get<std::string>();
    ASSERT_FALSE(secret.empty());
    EXPECT_FALSE(helper.contains("secret"));
    // The stored form is the SHA-256 of the secret's bytes as lower-case hex, worked out here
    // independently of the server.
    EXPECT_EQ(helper["secret_hash"],
              QCryptographicHash::hash(QByteArray::fromStdString(secret), QCryptographicHash::Sha256)
                  .toHex()
                  .toStdString());
    // One bit for each switch clicked, 134 in all; the later steps take bits away from this
    // number.
    EXPECT_EQ(helper["requested_permissions"], 2 + 4 + 128);
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        return lists(botsOf(state)["my_bots"], helperId);
    })) << bob->state().dump();

    // A new secret, shown once without the key.
    bob->command(QStringLiteral("click bot_menu_") + QString::fromStdString(helperId));
    bob->command("click-menu bot_actions_menu Rotate secret");
    bob->command("click bot_rotate_confirm");
    // createBot waited for the credentials to return to null, so an object here can only come from
    // the rotation.
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return botsOf(state)["credentials"].is_object(); }))
        << bob->state().dump() << errorsOf(*bob);
    const Json rotated = botsOf(bob->state())["credentials"];
    EXPECT_TRUE(rotated["key"].is_null()) << rotated.dump();
    EXPECT_NE(rotated["secret"], secret);
    bob->command("click bot_credentials_saved");

    // Published: listed in the catalogue.
    bob->command(QStringLiteral("click bot_menu_") + QString::fromStdString(helperId));
    bob->command("click-menu bot_actions_menu Edit");
    bob->command("click bot_form_public");
    // Its icon: a dropped picture, placed in the editor and uploaded, goes with the form.
    QTemporaryDir folder;
    // The picture is written into a temporary folder that lives until the test ends, so the file
    // is still there while the client reads and uploads it.
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString iconFile = folder.filePath("helper.png");
    ASSERT_TRUE(picture.save(iconFile, "PNG"));
    bob->command("drop bot_form_avatar_drop " + iconFile);
    bob->command("click avatar_editor_save");
    // The form is sent only after the upload has ended and left a url; that url is kept to be
    // compared with the stored one.
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        const Json& icon = botsOf(state)["form_icon"];
        return icon.is_object() && !icon["uploading"].get<bool>() && !icon["url"].get<std::string>().empty();
    })) << bob->state().dump()
        << errorsOf(*bob);
    const std::string iconUrl = botsOf(bob->state())["form_icon"]["url"];
    EXPECT_TRUE(QString::fromStdString(iconUrl).startsWith(u"http://127.0.0.1:"))
        << "made absolute: " << iconUrl;
    bob->command("click bot_form_submit");
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return storedBot("Helper")["is_public"] == true; },
                                           DriverProcess::kWaitMs))
        << server.state().bots.dump() << errorsOf(*bob);
    // Needs no wait of its own: the icon travels in the same form as is_public, which has just
    // been seen to change.
    EXPECT_EQ(storedBot("Helper")["icon_url"], iconUrl);
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        return lists(botsOf(state)["my_public_bots"], helperId);
    })) << bob->state().dump();

    // A second bot, which Bob hands to Ada later.
    createBot(QStringLiteral("Keeper"), {});
    // Created with no permission switches clicked. It stays uninstalled, so removing Helper
    // further down does not touch it.
    const Json keeper = storedBot("Keeper");
    ASSERT_TRUE(keeper.is_object());
    const std::string keeperId = keeper["id"].get<std::string>();

    // Ada finds it in Discover → Bots and installs it on her server without Manage Messages.
    ada->command("click rail_discover");
    ada->command("click-segment discover_tabs 2");
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        return lists(botsOf(state)["catalogue"], helperId);
    })) << ada->state().dump()
        << errorsOf(*ada);
    ada->command(QStringLiteral("click bot_add_") + QString::fromStdString(helperId));
    ada->command(QStringLiteral("click bot_server_") + communityId());
    // The switches start with the requested bits on, apart from Administrator, so one click turns
    // Manage Messages off: 134 - 4 leaves the 2 + 128 checked below.
    ada->command("click bot_perm_4");
    ada->command("click bot_permissions_confirm");
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] { return server.community().botInstalls.installed.contains(QString::fromStdString(helperId)); },
        DriverProcess::kWaitMs))
        << ada->state().dump() << errorsOf(*ada);
    EXPECT_EQ(server.community().botInstalls.installed.value(QString::fromStdString(helperId))["permissions"],
              2 + 128);
    // The install is checked from the other side too: Bob's member list has to gain a row, whose
    // key is bot_ followed by the bot's id.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        return memberListShows(state, "bot_" + helperId);
    })) << bob->state().dump();

    // From the bot's profile Ada takes Connect away as well.
    ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump();
    ada->command(QStringLiteral("click-row members_rows bot_") + QString::fromStdString(helperId));
    ada->command("click profile_action_bot_permissions");
    // The dialog is waited for before the next input, as a user waits for it to open.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        // The install flow used the same bot_perm_ and bot_permissions_confirm names. Its dialog
        // must be gone as well, or the next clicks could land in the wrong one.
        return lists(botsOf(state)["dialogs"], "bot_permissions_dialog") &&
               !lists(botsOf(state)["dialogs"], "bot_install_dialog");
    })) << ada->state().dump()
        << errorsOf(*ada);
    // In an edit the switches start from what is granted, now 130, so turning off 128 leaves 2.
    ada->command("click bot_perm_128");
    ada->command("click bot_permissions_confirm");
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] {
            return server.community().botInstalls.installed.value(
                       QString::fromStdString(helperId))["permissions"] == 2;
        },
        DriverProcess::kWaitMs))
        << ada->state().dump() << errorsOf(*ada);
    ada->command("click profile_close");

    // And removes it from the server's Bots tab; Bob sees it leave.
    ada->command(QStringLiteral("click-right server-tile-") + communityId());
    ada->command("click server_menu_settings");
    ada->command("click server_settings_tab_bots");
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        return lists(botsOf(state)["installed"], helperId);
    })) << ada->state().dump()
        << errorsOf(*ada);
    ada->command(QStringLiteral("click remove_bot_") + QString::fromStdString(helperId));
    ada->command("click remove_bot_confirm");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        // The array test carries weight: a null value also counts as empty, so a tab that has not
        // reported its list would otherwise pass as one without bots.
        return botsOf(state)["installed"].is_array() && botsOf(state)["installed"].empty();
    })) << ada->state().dump()
        << errorsOf(*ada);
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        // Asks for the members object first, because memberListShows is also false when there is
        // no member list to look at.
        return state["members"].is_object() && !memberListShows(state, "bot_" + helperId);
    })) << bob->state().dump();
    ada->command("click server_settings_close");

    // Bob owns no community with a clan tag: Keeper has no clan to wear.
    bob->command(QStringLiteral("click bot_menu_") + QString::fromStdString(keeperId));
    bob->command("click-menu bot_actions_menu Clan tag");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return lists(botsOf(state)["dialogs"], "bot_clan_dialog");
    })) << bob->state().dump()
        << errorsOf(*bob);
    // Cancelled, so Keeper goes into the transfer unchanged.
    bob->command("click bot_clan_cancel");

    // Bob, whose settings stayed open, hands Keeper to Ada, whose own Bots tab then lists it.
    bob->command(QStringLiteral("click bot_menu_") + QString::fromStdString(keeperId));
    bob->command("click-menu bot_actions_menu Transfer ownership");
    bob->command("type bot_transfer_email ada@example.com");
    bob->command("click bot_transfer_confirm");
    // The transfer is followed in three places: the owner stored on the server, then Bob's list
    // without Keeper, then Ada's list with it.
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] { return storedBot("Keeper")["owner_id"] == adaId.toStdString(); }, DriverProcess::kWaitMs))
        << bob->state().dump() << errorsOf(*bob);
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        // Without the array test a list that is still missing would look like one that Keeper has
        // left.
        return botsOf(state)["my_bots"].is_array() && !lists(botsOf(state)["my_bots"], keeperId);
    })) << bob->state().dump();
    ada->command("click account_settings_button");
    ada->command("click settings_tab_bots");
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        return lists(botsOf(state)["my_bots"], keeperId);
    })) << ada->state().dump()
        << errorsOf(*ada);
}

} // namespace
