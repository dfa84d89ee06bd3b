/*
 * Checks that the devserver's role and member routes weigh a user's rank as well as their
 * permissions. The fixture writes roles and memberships straight into the server's state, so the
 * ranks are known before the first request. Two tests then send a table of requests through
 * expectAnswers() and look at the state that is left, while the third creates roles and reads
 * where they land. The requests of a table share one server and run from top to bottom, so a case
 * may depend on those before it.
 */
#include "tests/devserver/dev_server_user.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"

#include <gtest/gtest.h>

using namespace belmiq::devserver;
using belmiq::devserver::testing::DevServerUser;

namespace {

// A community whose helper holds Manage Roles and every right of the moderator, in a role below
// the moderator's: only their ranks tell them apart.
class RoleRankTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        (*server.state().server(server.state().communityServerId))["owner_id"] = owner.id.toStdString();
        // A higher position ranks higher: 5 over 3 over 1. The roles must exist before hold() is
        // called, since it reads through what find() returns.
        addRole("r-mod", 5, grant::manageMembers | grant::timeoutMembers);
        addRole("r-helper", 3, grant::manageRoles | grant::manageMembers | grant::timeoutMembers);
        addRole("r-low", 1, 0);
        hold(morgan, {"r-mod"});
        hold(helper, {"r-helper"});
        hold(lena, {"r-low"});
    }
    void addRole(const char* id, int position, qint64 permissions) {
        server.community().roles.roles.push_back({{"id", id},
                                                  {"name", id},
                                                  {"color", ""},
                                                  {"position", position},
                                                  {"permissions", permissions},
                                                  {"is_default", false}});
    }
    // Gives the member copies of the roles as they are at this moment. The whole record is
    // replaced, so a second call for the same user drops the roles from the first.
    void hold(const DevServerUser& user, std::initializer_list<const char*> roleIds) {
        Json held = Json::array();
        for (const char* id : roleIds)
            held.push_back(*server.community().roles.find(QString::fromLatin1(id)));
        server.state().members[user.id.toStdString()] = {{"user_id", user.id.toStdString()}, {"roles", held}};
    }
    // The ids keep the order of the member's record, and the tests compare them in that order.
    QStringList heldRoles(const DevServerUser& user) {
        QStringList ids;
        for (const Json& role : server.state().members[user.id.toStdString()]["roles"])
            ids.append(QString::fromStdString(role["id"].get<std::string>()));
        return ids;
    }

    // A request by one of them and the status it gets.
    struct RouteCase {
        const char* name;
        // A reference, so that the request is made with the login of the fixture's own user.
        DevServerUser& actor;
        QByteArray method;
        QString path;
        Json body;
        int status;
    };
    // Taking the table as an array reference keeps its size known, so the loop works without
    // passing a count. A wrong answer is not fatal: the remaining cases still run, and the body is
    // printed to show what the server said.
    template <size_t N> static void expectAnswers(const RouteCase (&cases)[N]) {
        for (const RouteCase& c : cases) {
            SCOPED_TRACE(c.name);
            const auto [status, answer] = c.actor.request(c.method, c.path, c.body);
            EXPECT_EQ(status, c.status) << answer.dump();
        }
    }

    DevServer server;
    DevServerUser owner{server, "owner@example.com"};
    DevServerUser morgan{server, "morgan@example.com"};
    DevServerUser helper{server, "helper@example.com"};
    DevServerUser lena{server, "lena@example.com"};
};

} // namespace

// Manage Roles reaches only roles below the holder's highest one, so it cannot strip a higher
// moderator of their role to moderate them next, take that role, or change it.
TEST_F(RoleRankTest, ARoleRightStopsAtTheHoldersOwnRank) {
    const QString morganId = morgan.id;
    const QString helperId = helper.id;
    const QString lenaId = lena.id;
    // The helper's rank is 3, so a role at 3 is as far out of reach as one at 5, and only "r-low"
    // at 1 can be changed or given. The order of the cases matters: the refused ones come first,
    // Lena loses her role before she gets it back, the helper is kicked only after the helper's
    // last request, and Morgan loses "r-mod" only after using it for that kick.
    const RouteCase cases[] = {
        {"strip a higher moderator's role", helper, "DELETE", "/members/" + morganId + "/roles/r-mod",
         nullptr, 403},
        {"then kick them", helper, "DELETE", "/members/" + morganId, nullptr, 403},
        {"take the higher role", helper, "PUT", "/members/" + helperId + "/roles/r-mod", nullptr, 403},
        {"rename the higher role", helper, "PATCH", "/roles/r-mod", {{"name", "mine"}}, 403},
        {"empty the higher role", helper, "PATCH", "/roles/r-mod", {{"permissions", 0}}, 403},
        {"delete the higher role", helper, "DELETE", "/roles/r-mod", nullptr, 403},
        {"change an equal role", helper, "PATCH", "/roles/r-helper", {{"name", "boss"}}, 403},
        {"give an equal role", helper, "PUT", "/members/" + lenaId + "/roles/r-helper", nullptr, 403},
        {"a lower role is the holder's to change",
         helper,
         "PATCH",
         "/roles/r-low",
         {{"color", "#33AA55"}},
         200},
        {"and to take away", helper, "DELETE", "/members/" + lenaId + "/roles/r-low", nullptr, 200},
        {"and to give", helper, "PUT", "/members/" + lenaId + "/roles/r-low", nullptr, 200},
        {"the moderator may kick the helper", morgan, "DELETE", "/members/" + helperId, nullptr, 200},
        {"the owner ranks above every role", owner, "DELETE", "/members/" + morganId + "/roles/r-mod",
         nullptr, 200},
    };
    expectAnswers(cases);
    // A 403 alone would not show that nothing was written, so the name is read back from the
    // stored role.
    EXPECT_EQ(textMember(*server.community().roles.find("r-mod"), "name"), "r-mod");
    EXPECT_EQ(heldRoles(lena), QStringList{"r-low"});
    EXPECT_TRUE(heldRoles(morgan).isEmpty());
}

// A role its maker could neither edit nor give would be of no use to them, and one above them
// would outrank the moderators it was not made by.
TEST_F(RoleRankTest, ANewRoleStartsBelowItsMakersHighestRole) {
    // Puts both outcomes into one number: the position of the new role, or the negated status if
    // it was refused. A refusal with 403 gives -403, which cannot be mistaken for a position
    // expected here.
    const auto positionOfNewRole = [](DevServerUser& maker) {
        const auto [status, role] = maker.request("POST", "/roles", {{"name", "new"}});
        return status == 201 ? role["position"].get<qint64>() : -status;
    };
    // One below the helper's highest role: 3 - 1 = 2. This role is the fourth one that the next
    // line counts, so the two must stay in this order.
    EXPECT_EQ(positionOfNewRole(helper), 2);
    EXPECT_EQ(positionOfNewRole(owner), 5) << "on top of the four roles";

    // Lena gets the right to manage roles through an entry that has no position, which leaves her
    // with the permission but without a rank.
    server.state().members[lena.id.toStdString()]["roles"] =
        Json::array({{{"permissions", grant::manageRoles}}});
    EXPECT_EQ(positionOfNewRole(lena), -403) << "a maker without a ranked role has no place to put it";
}

// A lower role of a higher moderator is theirs too: taking it would still strip them. The order
// moves only below the mover's own rank, and the default role is every member's for good.
TEST_F(RoleRankTest, RolesOfHigherMembersTheOrderAndTheDefaultRoleStayOutOfReach) {
    addRole("r-everyone", 0, grant::viewChannels);
    // addRole() always writes false and appends to the end, so the flag is set afterwards on the
    // last role.
    server.community().roles.roles.back()["is_default"] = true;
    // hold() replaces the record, so "r-mod" has to be named again. Morgan now has a role at 1,
    // which the helper outranks, beside one at 5, which the helper does not.
    hold(morgan, {"r-mod", "r-low"});
    const QString morganId = morgan.id;
    const QString lenaId = lena.id;
    // For the helper at 3, a target position of 3 or 9 is refused and 2 is accepted. The malformed
    // position and the default role are tried by the owner, whose rank allows any move, so the 400
    // can only come from the value or from the role itself.
    const RouteCase cases[] = {
        {"take a lower role from a higher moderator", helper, "DELETE",
         "/members/" + morganId + "/roles/r-low", nullptr, 403},
        {"give a higher moderator a lower role", helper, "PUT", "/members/" + morganId + "/roles/r-low",
         nullptr, 403},
        {"raise a lower role to the mover's rank", helper, "PATCH", "/roles/r-low", {{"position", 3}}, 403},
        {"raise a lower role above the mover", helper, "PATCH", "/roles/r-low", {{"position", 9}}, 403},
        {"move a lower role within reach", helper, "PATCH", "/roles/r-low", {{"position", 2}}, 200},
        {"a position is a whole number", owner, "PATCH", "/roles/r-low", {{"position", "top"}}, 400},
        {"the owner moves any role", owner, "PATCH", "/roles/r-mod", {{"position", 7}}, 200},
        {"delete the default role", owner, "DELETE", "/roles/r-everyone", nullptr, 400},
        {"take the default role away", owner, "DELETE", "/members/" + lenaId + "/roles/r-everyone", nullptr,
         400},
        {"give the default role", owner, "PUT", "/members/" + lenaId + "/roles/r-everyone", nullptr, 400},
    };
    expectAnswers(cases);
    EXPECT_EQ(heldRoles(morgan), (QStringList{"r-mod", "r-low"}));
    // The value from the one accepted move; neither the refused 3 and 9 nor the later move of
    // "r-mod" has changed it.
    EXPECT_EQ((*server.community().roles.find("r-low"))["position"], 2);
    EXPECT_EQ((*server.community().roles.find("r-mod"))["position"], 7);
    EXPECT_NE(server.community().roles.find("r-everyone"), nullptr);
}
