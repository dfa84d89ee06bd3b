/*
 * Follows one role from creation to removal: Ada makes it, gives it a permission, a colour and an
 * icon, hands it to Bob and takes it back. The free functions read parts of a client's state that
 * come and go with their panels, and answer null or false in their absence, so that waits can poll
 * them. Edits to the role are confirmed in the server's records, their effect in Bob's client by
 * comparing his member row and channel menu with readings taken before the role existed. The role
 * is handed over only after all its parts are stored.
 */
#include "core/utils/json.h"
#include "tests/features/servers/e2e/member_rows.h"
#include "tests/features/servers/e2e/owned_community_test.h"
#include "tests/support/driver_process.h"
#include "tests/support/png_bytes.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/http_helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::signedInClient;

using belmiq::testing::listHolds;
using belmiq::testing::memberRowOf;

namespace {

// The result refers into `state`, or to one shared null when there is no servers section, so it
// must not outlive the state it came from.
const Json& settingsStateOf(const Json& state) {
    static const Json none;
    return state["servers"].is_object() ? state["servers"] : none;
}

// What the open server settings show under `key`; null while they are closed.
Json settingsShow(const Json& state, const char* key) {
    const Json& settings = settingsStateOf(state)["server_settings"];
    return settings.is_object() && settings.contains(key) ? settings[key] : Json();
}

// The role dialog's box of the role: {ticked, enabled}, null while not shown.
Json assignBox(const Json& state, const QString& roleId) {
    // An open dialog that does not list the role gives null too, so a caller can wait for the box
    // itself.
    const Json& boxes = settingsStateOf(state)["role_assign"];
    const std::string key = roleId.toStdString();
    return boxes.is_object() && boxes.contains(key) ? boxes[key] : Json();
}

bool showsDialog(const Json& state, const char* name) {
    const Json& dialogs = settingsStateOf(state)["dialogs"];
    return dialogs.is_array() && std::find(dialogs.begin(), dialogs.end(), Json(name)) != dialogs.end();
}

// A null menu also gives false, so a "not offered" check means something only for a menu known to
// have been open; bobsChannelMenu waits for that.
bool offers(const Json& menu, const char* entry) {
    return menu.is_array() && std::find(menu.begin(), menu.end(), Json(entry)) != menu.end();
}

// The owned community with "general" open on both clients, the member list beside it. It is
// supercharged, where member rows show role icons.
class RolesE2eTest : public belmiq::testing::OwnedCommunityTest {
protected:
    void SetUp() override {
        // Set before the base signs the clients in, so both meet the community as supercharged
        // from their first load.
        community()["supercharged"] = true;
        OwnedCommunityTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump() << errorsOf(*ada);
        ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump() << errorsOf(*bob);
    }

    // Points into the server's own list and is null when no role has the name. Callers look it up
    // afresh at each poll instead of keeping the pointer while the list may change.
    const Json* storedRole(const char* name) {
        for (const Json& role : server.community().roles.roles)
            if (role.value("name", Json()) == name)
                return &role;
        return nullptr;
    }
    // Asks the server's member record, not a client, so it tells whether the assignment was stored
    // regardless of what is on screen.
    bool bobHolds(const QString& roleId) {
        for (const Json& role : server.state().members[bob->userId().toStdString()]["roles"])
            if (belmiq::devserver::textMember(role, "id") == roleId)
                return true;
        return false;
    }
    // Bob's channel menu on "general", read and closed again.
    Json bobsChannelMenu() {
        bob->command("click-right-row channel_list_rows general");
        // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(bob->waitForState([](const Json& state) {
            return settingsStateOf(state)["channel_menu"].is_array();
        })) << bob->state().dump()
            << errorsOf(*bob);
        // Copied out while the menu is open, as the state loses it once the menu closes.
        const Json menu = settingsStateOf(bob->state())["channel_menu"];
        // A click beside the menu closes it.
        bob->command("click composer_field");
        EXPECT_TRUE(bob->waitForState([](const Json& state) {
            return settingsStateOf(state)["channel_menu"].is_null();
        })) << bob->state().dump();
        return menu;
    }
    // Ada ticks or unticks the role in Bob's member menu's role dialog, and closes it.
    void toggleBobsRole(const QString& roleId) {
        Json row = memberRowOf(ada->state(), bob->userId());
        // The lambda overwrites `row` at each poll, so the row that ends the wait is the one whose
        // key is clicked below.
        ASSERT_TRUE(ada->waitForState([&](const Json& state) {
            return !(row = memberRowOf(state, bob->userId())).is_null();
        })) << ada->state().dump();
        ada->command(QStringLiteral("click-right-row members_rows ") + belmiq::jsonToQString(row["key"]));
        ada->command("click-menu member_menu Manage Roles");
        ASSERT_TRUE(ada->waitForState([](const Json& state) {
            return settingsStateOf(state)["role_assign"].is_object();
        })) << ada->state().dump()
            << errorsOf(*ada);
        // A separate wait from the one for the dialog, as the click needs this role's box and not
        // just an open dialog.
        ASSERT_TRUE(ada->waitForState([&](const Json& state) {
            return assignBox(state, roleId).is_object();
        })) << ada->state().dump();
        // Remembered before the click so that one method serves both directions: false must become
        // true when giving the role, true must become false when taking it. The box must also be
        // enabled again before the dialog is closed.
        const bool ticked = assignBox(ada->state(), roleId)["ticked"] == true;
        ada->command(QStringLiteral("click role_assign_") + roleId);
        ASSERT_TRUE(ada->waitForState([&](const Json& state) {
            const Json box = assignBox(state, roleId);
            return box.is_object() && box["ticked"] == !ticked && box["enabled"] == true;
        })) << ada->state().dump()
            << errorsOf(*ada);
        ada->command("click role_assign_close");
        ASSERT_TRUE(ada->waitForState([](const Json& state) {
            return settingsStateOf(state)["role_assign"].is_null();
        })) << ada->state().dump()
            << errorsOf(*ada);
    }
};

TEST_F(RolesE2eTest, e2eARoleWithManageChannelsReachesItsMemberLiveAndGoesAgain) {
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        return !memberRowOf(state, bob->userId()).is_null();
    })) << bob->state().dump();
    // The baseline for both later comparisons, read while the role does not exist yet.
    const Json plainRow = memberRowOf(bob->state(), bob->userId());
    EXPECT_FALSE(offers(bobsChannelMenu(), "edit_name"));

    // Ada makes "Mods" in the Roles tab and opens it.
    ada->command(QStringLiteral("click-right ") + tile());
    ada->command("click server_menu_settings");
    ada->command("click server_settings_tab_roles");
    // Each dialog is waited for before the next input, as a user waits for it to open.
    ada->command("click create_role");
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return showsDialog(state, "create_role_dialog"); }))
        << ada->state().dump() << errorsOf(*ada);
    ada->command("type create_role_name Mods");
    ada->command("click create_role_ok");
    Json mods;
    // Keeps the whole entry, because its id is needed for the assignment and its x and y for the
    // click that opens it.
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        for (const Json& role : settingsShow(state, "roles"))
            if (role["name"] == "Mods")
                mods = role;
        return !mods.is_null();
    })) << ada->state().dump()
        << errorsOf(*ada);
    const QString modsId = belmiq::jsonToQString(mods["id"]);
    // The row is clicked at the position the client reported: x 40 and y 12 would give "click-at
    // role_rows 40 12".
    ada->command(
        QStringLiteral("click-at role_rows %1 %2").arg(mods["x"].get<int>()).arg(mods["y"].get<int>()));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return settingsShow(state, "role_editor") == "Mods";
    })) << ada->state().dump()
        << errorsOf(*ada);

    // Manage Channels and a colour.
    ada->command("click role_permission_8");
    ada->command("click role_color_E91E63");
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] {
            // The permissions are compared as a whole, so exactly 8 means that the new role got
            // this permission and no other. The colour button's E91E63 is stored with a leading
            // "#".
            const Json* role = storedRole("Mods");
            return role && (*role)["permissions"] == 8 && (*role)["color"] == "#E91E63";
        },
        DriverProcess::kWaitMs))
        << (storedRole("Mods") ? storedRole("Mods")->dump() : std::string("no role")) << errorsOf(*ada);

    // An icon, picked in the platform's file dialog and placed in the picture editor.
    QTemporaryDir files;
    // The directory is deleted with `files` at the end of the test, so the picture is still there
    // when the client reads it.
    const QString iconPath = files.filePath(QStringLiteral("mods.png"));
    {
        // The inner scope closes the file, which writes out buffered bytes before the client
        // process opens it.
        QFile icon(iconPath);
        ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
        icon.write(belmiq::testing::pngBytes(QSize(96, 96), QColor(0x2E, 0xCC, 0x71)));
    }
    ada->command("click role_icon_pick");
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return showsDialog(state, "QFileDialog"); }))
        << ada->state().dump() << errorsOf(*ada);
    ada->command("type fileNameEdit " + iconPath);
    ada->command("key Return");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return showsDialog(state, "avatar_placement_editor");
    })) << ada->state().dump()
        << errorsOf(*ada);
    ada->command("click avatar_editor_save");
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] {
            // The string appears in the record once the picture has been saved to the role;
            // closing the editor alone would not show that.
            const Json* role = storedRole("Mods");
            return role && (*role)["icon_url"].is_string();
        },
        DriverProcess::kWaitMs))
        << (storedRole("Mods") ? storedRole("Mods")->dump() : std::string("no role")) << errorsOf(*ada);
    // The next step works in the members panel, so the settings have to be gone first.
    ada->command("key Escape");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return settingsStateOf(state)["server_settings"].is_null();
    })) << ada->state().dump();

    // Given to Bob: his own row takes the colour and the icon, his channel menu the managers'
    // entries.
    toggleBobsRole(modsId);
    // Checked on the server before Bob's client, so a failure tells a lost assignment from a
    // missing live update.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return bobHolds(modsId); }, DriverProcess::kWaitMs));
    // The row must differ in colour and hold exactly one picture more: 1 before would have to be 2
    // now.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json row = memberRowOf(state, bob->userId());
        return !row.is_null() && row["text_colors"] != plainRow["text_colors"] &&
               row["pictures"] == plainRow["pictures"].get<int>() + 1;
    })) << bob->state().dump()
        << errorsOf(*bob);
    EXPECT_TRUE(offers(bobsChannelMenu(), "edit_name"));

    // Taken away again: both go.
    toggleBobsRole(modsId);
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return !bobHolds(modsId); }, DriverProcess::kWaitMs));
    // Equality with the baseline shows that nothing of the role stays behind on the row.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        const Json row = memberRowOf(state, bob->userId());
        return !row.is_null() && row["text_colors"] == plainRow["text_colors"] &&
               row["pictures"] == plainRow["pictures"];
    })) << bob->state().dump()
        << errorsOf(*bob);
    // Opens the menu anew, so the answer reflects Bob's rights after the removal.
    EXPECT_FALSE(offers(bobsChannelMenu(), "edit_name"));
}

} // namespace
