/*
 * Exercises role editing from the saving helper up to the widgets, against the fixture's community
 * server. SetUp seeds five roles there and loads them into the providers; the tests then save
 * through RoleSaver, drag rows, click switches or pick hats. Results are read on both sides:
 * listed() gives the client's loaded role, stored() the server's record, and patches() the request
 * bodies in the order they were sent. The two sides agree only after a reply has been handled, so
 * most checks follow a wait.
 */
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/services/role_saver.h"
#include "features/servers/widgets/role_assign_dialog.h"
#include "features/servers/widgets/role_editor_widget.h"
#include "features/servers/widgets/role_hat_section.h"
#include "features/servers/widgets/role_list_widget.h"
#include "features/servers/widgets/role_rows_view.h"
#include "shared/hats/hat_catalog.h"
#include "shared/widgets/switch_row.h"
#include "tests/support/case_name.h"
#include "tests/support/community_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::NamedCase;
using belmiq::testing::waitUntil;

namespace {

// The app's user holds Manage Roles in a role at position 50; the community's roles stand above
// and below it, with the default role at the bottom.
class RoleSettingsTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        // The instances are set before any widget is built and point at members of this fixture.
        RoleService::setInstance(&roles);
        ServerProviders::setInstance(&providers);
        grant(permission::manageRoles | permission::manageChannels);
        addRole("r-high", 60);
        addRole("r-a", 30);
        addRole("r-b", 20);
        addRole("r-c", 10);
        addRole("r-everyone", 0);
        // back() has to be r-everyone here, so this line must directly follow the call that adds
        // it.
        state().roles.roles.back()["is_default"] = true;
        Server server;
        server.id = QStringLiteral("s1");
        server.ownerId = QStringLiteral("someone");
        server.apiUrl = communityUrl();
        providers.setSelectedServer(server);
        awaitTask(providers.members().at("s1").get());
        // The refresh comes after all the seeding, so that the loaded list holds the five roles
        // when a test starts.
        providers.roles().refresh();
        ASSERT_TRUE(waitUntil([&] { return !providers.roles().isLoading(); }));
    }
    void TearDown() override {
        // The services die with the fixture object, after TearDown; clearing the pointers first
        // keeps later tests from reaching destroyed objects.
        ServerProviders::setInstance(nullptr);
        RoleService::setInstance(nullptr);
        CommunityTest::TearDown();
    }
    void addRole(const char* id, qint64 position, qint64 permissions = 0) {
        state().roles.roles.push_back({{"id", id},
                                       {"name", id},
                                       {"color", ""},
                                       {"position", position},
                                       {"permissions", permissions},
                                       {"is_default", false},
                                       {"hat_id", nullptr},
                                       {"icon_url", nullptr}});
    }
    // Gives a default Role when the id is not in the loaded list, so a wait on one of its fields
    // simply goes on waiting.
    Role listed(const QString& id) {
        for (const Role& role : providers.roles().value().value_or(QList<Role>()))
            if (role.id == id)
                return role;
        return {};
    }
    // The result of find is dereferenced unchecked: the id must be one that was seeded.
    Json stored(const char* id) { return *state().roles.find(QString::fromLatin1(id)); }
    QList<Json> patches(const char* id) {
        return community.api().patchBodies(QStringLiteral("PATCH /roles/") + id);
    }

    ServerService servers{ServerService::clientsOf(config)};
    RoleService roles{config};
    // Built from the two services above, so it has to be declared after them.
    ServerProviders providers{servers, roles};
};

// A switch turned on and straight off again: each save waits for the one before, so the second
// sends the change back instead of finding nothing changed and letting the first one stand.
TEST_F(RoleSettingsTest, SavesGoOneAfterTheOtherAndCarryOnlyWhatChanged) {
    // The saver starts from the role as loaded, and each request is compared with what the saver
    // last knew, not with what the server holds at that moment.
    RoleSaver saver(listed("r-a"), roles);
    QCoro::Task<std::optional<Role>> on = saver.save({"r-a", "", permission::manageChannels, ""});
    // Started while the first save is still unawaited. Compared with the loaded role, permissions
    // 0 would look unchanged and the switch would stay on at the server.
    QCoro::Task<std::optional<Role>> off = saver.save({"r-a", "", 0, ""});
    // value_or turns a failed save into a plain mismatch instead of a read from an empty optional.
    EXPECT_TRUE(awaitTask(std::move(on)).value_or(Role()).permissions == permission::manageChannels);
    EXPECT_TRUE(awaitTask(std::move(off)).has_value());
    EXPECT_EQ(stored("r-a")["permissions"], 0);
    EXPECT_EQ(patches("r-a"),
              (QList<Json>{{{"permissions", permission::manageChannels}}, {{"permissions", 0}}}));

    // Another admin renames the role meanwhile: a colour change leaves their name alone.
    (*state().roles.find("r-a"))["name"] = "Renamed";
    // The name passed is still "r-a", which the saver takes as unchanged, so it is left out of the
    // request and "Renamed" survives.
    EXPECT_TRUE(awaitTask(saver.save({"r-a", "#2ECC71", 0, ""})).has_value());
    EXPECT_EQ(stored("r-a")["name"], "Renamed");
    EXPECT_EQ(patches("r-a").last(), (Json{{"color", "#2ECC71"}}));

    // Nothing changed: nothing is sent, and a later switch still leaves their name alone.
    EXPECT_TRUE(awaitTask(saver.save({"r-a", "#2ECC71", 0, ""})).has_value());
    // Two switch saves and one colour save; the repeated request added none.
    EXPECT_EQ(patches("r-a").size(), 3);
    EXPECT_TRUE(awaitTask(saver.save({"r-a", "#2ECC71", permission::manageChannels, ""})).has_value());
    EXPECT_EQ(patches("r-a").last(), (Json{{"permissions", permission::manageChannels}}));
    EXPECT_EQ(stored("r-a")["name"], "Renamed");
}

// One reordering: the roles as they stand, the ids in the wanted order from the top, and the moves
// that should come out. A role that keeps its position must not appear in the expected list.
struct OrderCase {
    std::string name;
    QList<std::pair<const char*, qint64>> roles; // highest first
    QStringList order;
    QList<std::pair<QString, qint64>> expected;
};

class RoleOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RoleOrderTest, ANewOrderHandsOutTheFreedPositions) {
    QList<Role> roles;
    for (const auto& [id, position] : GetParam().roles) {
        Role role;
        role.id = QString::fromLatin1(id);
        role.position = position;
        // In these cases position 0 marks the default role.
        role.isDefault = position == 0;
        roles.append(role);
    }
    EXPECT_EQ(positionsForOrder(roles, GetParam().order), GetParam().expected);
}

// The positions already in use are dealt out again from the top: for c, a, b the values 5, 3, 1
// give c 5, a 3, b 1. In the swap c keeps 1 and is left out. Two roles both at 2 cannot be told
// apart, so the upper one is raised to 3 and the lower stays. "all" is named first in its case,
// yet keeps 0 while b and a share out 4 and 2.
INSTANTIATE_TEST_SUITE_P(
    Orders, RoleOrderTest,
    ::testing::Values(OrderCase{"the lowest to the top",
                                {{"a", 5}, {"b", 3}, {"c", 1}},
                                {"c", "a", "b"},
                                {{"c", 5}, {"a", 3}, {"b", 1}}},
                      OrderCase{"two neighbours swap",
                                {{"a", 5}, {"b", 3}, {"c", 1}},
                                {"b", "a", "c"},
                                {{"b", 5}, {"a", 3}}},
                      OrderCase{"equal positions are split", {{"a", 2}, {"b", 2}}, {"b", "a"}, {{"b", 3}}},
                      OrderCase{"the default role keeps its place",
                                {{"a", 4}, {"b", 2}, {"all", 0}},
                                {"all", "b", "a"},
                                {{"b", 4}, {"a", 2}}},
                      OrderCase{"the same order moves nothing", {{"a", 4}, {"b", 2}}, {"a", "b"}, {}}),
    NamedCase{});

// Plays a whole left-button drag from the middle of a row to a point in the view's own
// coordinates. The events are sent directly, so each has been handled by the time its send
// returns.
void dragRow(RoleRowsView& rows, const QString& from, QPoint to) {
    const QPoint start = rows.rowRect(from).center();
    const auto send = [&rows](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // The changed button stays the left one throughout, while the held buttons are passed in,
        // because on release none is held any more.
        QMouseEvent event(type, at, rows.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&rows, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Four even steps instead of one jump; for a distance of 100 they lie at 25, 50, 75 and 100,
    // so the last move ends exactly on the drop point.
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, start + (to - start) * step / 4, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Only the moved roles are sent, each with its new position; a drop that would move a role above
// the user's own rank sends nothing.
TEST_F(RoleSettingsTest, DraggingARowSendsTheNewPositions) {
    RoleListWidget list(providers, [](const QString&, bool) {});
    // The drag and click points come from the row rectangles, so the list gets a size and is shown
    // before they are asked for.
    list.resize(600, 700);
    list.show();
    RoleRowsView& rows = *list.rows();
    ASSERT_EQ(rows.roles().size(), 5);

    // The drop lands just under r-high, making the order r-high, r-c, r-a, r-b. The positions 30,
    // 20 and 10 are dealt out again in that order, and r-high keeps its 60.
    dragRow(rows, "r-c", rows.rowRect("r-high").bottomLeft() + QPoint(40, 4));
    // r-b is the lowest of the moved roles in the new order; once its request is in, the other two
    // are expected to be there as well.
    ASSERT_TRUE(waitUntil([&] { return patches("r-b").size() == 1; }));
    EXPECT_EQ(patches("r-c"), (QList<Json>{{{"position", 30}}}));
    EXPECT_EQ(patches("r-a"), (QList<Json>{{{"position", 20}}}));
    EXPECT_EQ(patches("r-b"), (QList<Json>{{{"position", 10}}}));
    EXPECT_TRUE(patches("r-high").isEmpty());
    // The second drag takes its points from the rows, so both the loaded list and the view must
    // show the new order first.
    ASSERT_TRUE(waitUntil([&] { return listed("r-c").position == 30 && rows.roles()[1].id == "r-c"; }));

    // Two pixels inside the top of r-high means above it, and so above the user's own position 50.
    dragRow(rows, "r-a", rows.rowRect("r-high").topLeft() + QPoint(40, 2));
    // No request is expected, so there is no event to wait for; the pause gives a wrong one time
    // to arrive.
    QTest::qWait(50);
    EXPECT_TRUE(patches("r-high").isEmpty());
    // Still the single request from the first drag.
    EXPECT_EQ(patches("r-a").size(), 1);
    EXPECT_EQ(rows.roles()[0].id, "r-high");
}

// A role at or above the user's own highest one neither opens nor can be given by them; the
// default role is ticked for everyone and fixed.
TEST_F(RoleSettingsTest, RolesAboveTheUsersRankAndTheDefaultRoleCannotBeChanged) {
    RoleListWidget list(providers, [](const QString&, bool) {});
    list.resize(600, 700);
    list.show();
    QTest::mouseClick(list.rows(), Qt::LeftButton, {}, list.rows()->rowRect("r-high").center());
    EXPECT_EQ(list.editor(), nullptr);
    // The default role does open, unlike r-high, but its editor has no delete button.
    QTest::mouseClick(list.rows(), Qt::LeftButton, {}, list.rows()->rowRect("r-everyone").center());
    ASSERT_NE(list.editor(), nullptr);
    EXPECT_EQ(list.editor()->findChild<QWidget*>("role_delete"), nullptr) << "the default role stays";

    // The member being edited already holds r-high. Its box is therefore ticked, yet fixed because
    // 60 is above the user's 50, while r-everyone is ticked although it is not in the list passed
    // in.
    RoleAssignDialog dialog(providers, "peer", {"r-high"});
    const struct {
        const char* role;
        bool ticked;
        bool enabled;
    } boxes[] = {{"r-high", true, false}, {"r-a", false, true}, {"r-everyone", true, false}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.role);
        ASSERT_NE(dialog.boxOf(box.role), nullptr);
        EXPECT_EQ(dialog.boxOf(box.role)->isChecked(), box.ticked);
        EXPECT_EQ(dialog.boxOf(box.role)->isEnabled(), box.enabled);
    }
}

// A permission switch saves at once, and the server's refusal turns it back.
TEST_F(RoleSettingsTest, AFailedPermissionChangeFlipsTheSwitchBack) {
    RoleListWidget list(providers, [](const QString&, bool) {});
    list.resize(600, 700);
    list.show();
    QTest::mouseClick(list.rows(), Qt::LeftButton, {}, list.rows()->rowRect("r-a").center());
    ASSERT_NE(list.editor(), nullptr);
    // Finds the switch by its permission bit, which is the end of its object name. It searches the
    // current editor on each call, so no pointer is kept across a save.
    const auto toggleOf = [&](qint64 bit) {
        return list.editor()
            ->findChild<SwitchRow*>(QStringLiteral("role_permission_") + QString::number(bit))
            ->toggle();
    };
    toggleOf(permission::manageChannels)->click();
    // The first permission must be stored before the next click, so that the refusal concerns the
    // administrator bit alone.
    ASSERT_TRUE(waitUntil([&] { return stored("r-a")["permissions"] == permission::manageChannels; }));
    // Administrator is beyond what the user holds.
    toggleOf(permission::administrator)->click();
    // The switch already shows the new state before the server has answered; the refusal then has
    // to undo it.
    EXPECT_TRUE(toggleOf(permission::administrator)->isChecked());
    ASSERT_TRUE(waitUntil([&] { return !toggleOf(permission::administrator)->isChecked(); }));
    // Only the refused bit is taken back: the editor and the server both end with the permission
    // saved before.
    EXPECT_EQ(list.editor()->permissions(), permission::manageChannels);
    EXPECT_EQ(stored("r-a")["permissions"], permission::manageChannels);
}

} // namespace

namespace {

// A self-hosted server's roles carry a hat, chosen from every catalogue hat with "no hat" first;
// elsewhere the editor shows no hat and its saves leave the role's hat alone.
TEST_F(RoleSettingsTest, TheHatOfARoleIsChosenOnSelfHostedServersOnly) {
    (*state().roles.find("r-a"))["hat_id"] = "wizard";
    providers.roles().refresh();
    ASSERT_TRUE(waitUntil([&] { return listed("r-a").hatId == QStringLiteral("wizard"); }));
    const auto openEditor = [&](RoleListWidget& list) {
        list.resize(600, 900);
        list.show();
        QTest::mouseClick(list.rows(), Qt::LeftButton, {}, list.rows()->rowRect("r-a").center());
        return list.editor();
    };

    AppModeController::exitToCore();
    {
        RoleListWidget list(providers, [](const QString&, bool) {});
        RoleEditorWidget* editor = openEditor(list);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->findChild<QWidget*>("role_hat_section"), nullptr);
        editor->findChild<QAbstractButton*>("role_color_2ECC71")->click();
        ASSERT_TRUE(waitUntil([&] { return stored("r-a")["color"] == "#2ECC71"; }));
        EXPECT_EQ(patches("r-a").last(), (Json{{"color", "#2ECC71"}}));
        // The colour save carried no hat key, so a hat that the editor does not show is not wiped.
        EXPECT_EQ(stored("r-a")["hat_id"], "wizard");
    }

    AppModeController::enterRivovur();
    // The mode outlives the test, and a failed ASSERT leaves the function early; the guard puts
    // the mode back on either path.
    const auto restoreMode = qScopeGuard([] { AppModeController::exitToCore(); });
    RoleListWidget list(providers, [](const QString&, bool) {});
    RoleEditorWidget* editor = openEditor(list);
    ASSERT_NE(editor, nullptr);
    auto* section = editor->findChild<QWidget*>("role_hat_section");
    ASSERT_NE(section, nullptr);
    const QList<QString> offered = RoleHatSection::offeredHatIds();
    // Equal sizes mean that "no hat" is not among the offered ids; it has a card of its own,
    // hat_card_none.
    EXPECT_EQ(offered.size(), hatCatalog().size());
    EXPECT_EQ(offered.indexOf("explorer_hat"), offered.indexOf("scout_hood") + 1);
    EXPECT_EQ(offered.indexOf("shieldbearer_cap"), offered.indexOf("explorer_hat") + 1);
    EXPECT_EQ(section->findChild<QLabel*>("role_hat_name")->text(),
              hatDisplayName(*hatById(QStringLiteral("wizard"))));

    // Taking the hat off is sent as an empty string but stored as null, which is why sent and
    // stored are separate columns.
    const struct {
        const char* card;
        Json sent;
        Json stored;
        const char* shown;
    } choices[] = {
        {"hat_card_crown", "crown", "crown", "role_hat_desc"},
        {"hat_card_none", "", nullptr, "role_hat_none_desc"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.card);
        auto* card = section->findChild<QWidget*>(choice.card);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        // The last request before the first choice is the colour save from above, so the wait
        // cannot end on an old hat request.
        ASSERT_TRUE(waitUntil([&] {
            return patches("r-a").last() == Json{{"hat_id", choice.sent}};
        })) << patches("r-a").last().dump();
        EXPECT_EQ(stored("r-a")["hat_id"], choice.stored);
        EXPECT_EQ(section->findChild<QLabel*>("role_hat_description")->text(),
                  l10n::trArgs(choice.shown, {{"role", "r-a"}}));
    }
}

} // namespace
