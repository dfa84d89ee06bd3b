/*
 * Covers joining another user's game: the launcher asks the server for the join target, builds a
 * link from checked values and hands it to an opener program, whose exit status decides the
 * outcome. The link builder is tested alone with a table. The rest uses two accounts on the
 * development server and a shell script that notes its arguments. One client plays both users in
 * turn, so a helper that publishes for the one signs in again as the other before it returns.
 */
#include "core/services/activity/join_launcher.h"
#include "core/services/presence_service.h"
#include "core/utils/platform/app_link_opener.h"
#include "tests/core/services/endpoints_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

constexpr char kInstance[] = "0A1B2C3D-0000-1111-2222-333344445555";

TEST(JoinLauncherLinks, OnlyCheckedValuesReachTheGameLink) {
    // A place id has up to 20 digits and is handled as text: 20 nines would not fit in 64 bits. An
    // empty instance id counts as absent, but a malformed one voids the link instead of being left
    // out. The value ending in "&x=" still has 36 characters, so it is refused for its characters,
    // which would add a parameter to the link.
    const struct {
        const char* platform;
        QMap<QString, QString> params;
        std::optional<QString> link;
    } cases[] = {
        {"roblox", {{"placeId", "1818"}, {"gameInstanceId", kInstance}},
         QString("roblox://experiences/start?placeId=1818&gameInstanceId=") + kInstance},
        {"roblox", {{"placeId", "1818"}}, "roblox://experiences/start?placeId=1818"},
        {"roblox", {{"placeId", "1818"}, {"gameInstanceId", ""}}, "roblox://experiences/start?placeId=1818"},
        {"roblox", {{"placeId", QString(20, '9')}}, "roblox://experiences/start?placeId=" + QString(20, '9')},
        {"roblox", {{"placeId", QString(21, '9')}}, std::nullopt},
        {"roblox", {{"placeId", "18a8"}}, std::nullopt},
        {"roblox", {{"placeId", "-1818"}}, std::nullopt},
        {"roblox", {}, std::nullopt},
        {"roblox", {{"placeId", "1818"}, {"gameInstanceId", QString(kInstance).chopped(1)}}, std::nullopt},
        {"roblox", {{"placeId", "1818"}, {"gameInstanceId", QString(kInstance).chopped(3) + "&x="}}, std::nullopt},
        {"steam", {{"placeId", "1818"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QUrl> link = JoinLauncher::uriFor(c.platform, c.params);
        // QUrl's default text form decodes some escapes, so the fully encoded form is compared.
        EXPECT_EQ(link ? std::optional(link->toString(QUrl::FullyEncoded)) : std::nullopt, c.link)
            << c.platform << " " << c.params.value("placeId").toStdString() << " "
            << c.params.value("gameInstanceId").toStdString();
    }
}

// Bob publishes a game on the devserver; Ada, signed in, joins it through a small opener
// program that records its arguments and answers with the exit status the test chose.
class JoinLauncherTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn("bob@example.com");
        // Read now because `tokens` knows only the user who is signed in at the moment.
        bob = tokens->currentUserId().value_or(QString());
        signIn("ada@example.com");
    }

    // Without a `join` no game is published at all, rather than a game that cannot be joined.
    void publishAsBob(const std::optional<JoinTarget>& join) {
        signIn("bob@example.com");
        const ActivitySnapshot game{"roblox:99", "Roblox", std::nullopt, std::nullopt, std::nullopt, join};
        awaitTask(presence.publishActivityRecord(join ? MaybeActivity(game) : std::nullopt));
        signIn("ada@example.com");
    }
    // Puts the friendship straight into the server's rows. ownId() is the current user, so this
    // has to run while the joining user is signed in.
    void befriend() {
        server->account().friends.rows.push_back(
            {{"id", 1}, {"user_id", ownId()}, {"friend_id", bob.toStdString()}, {"status", "accepted"}});
    }
    // The script writes the number of its arguments and then each on a line of its own to a file
    // beside it. The path is the same at every call, so a later call replaces the script and its
    // exit status.
    QString opener(int exitStatus) {
        const QString path = dir.filePath("opener");
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\nexit " + QByteArray::number(exitStatus) +
                     "\n");
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // An empty list means that no opener has run, since the script creates the file.
    QStringList openerArguments() const {
        QFile args(dir.filePath("opener.args"));
        if (!args.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    JoinOutcome joinBob(const QString& program) {
        DesktopAppLinkOpener desktop(program);
        JoinLauncher launcher(config, desktop);
        return awaitTask(launcher.join(bob));
    }

    PresenceService presence{config};
    QString bob;
};

TEST_F(JoinLauncherTest, AFriendsGameIsOpenedWithTheLinkAsTheOpenersOnlyArgument) {
    publishAsBob(JoinTarget{"roblox", {{"placeId", "1818"}, {"gameInstanceId", kInstance}}});
    befriend();
    EXPECT_EQ(joinBob(opener(0)), JoinOutcome::launched);
    // The leading "1" is the number of arguments. A shell in between would have split the link at
    // its "&".
    EXPECT_EQ(openerArguments(),
              (QStringList{"1", QString("roblox://experiences/start?placeId=1818&gameInstanceId=") + kInstance}));
    EXPECT_EQ(joinBob(opener(3)), JoinOutcome::cannotOpen) << "no handler for the scheme";

    // A program that cannot be started gives the same outcome as a failing one, but also a line in
    // the log.
    DebugPrintCapture output;
    EXPECT_EQ(joinBob(dir.filePath("no-such-opener")), JoinOutcome::cannotOpen);
    EXPECT_TRUE(output.contains("JoinLauncher: launch failed: "));
}

TEST_F(JoinLauncherTest, RefusalsEndedGamesAndUnusableTargetsOpenNothing) {
    DebugPrintCapture output;
    // Published before the friendship exists, so the refusal can only be about the missing
    // friendship.
    publishAsBob(JoinTarget{"roblox", {{"placeId", "1818"}}});
    EXPECT_EQ(joinBob(opener(0)), JoinOutcome::denied) << "not friends: 403";
    EXPECT_TRUE(output.contains("JoinLauncher: resolve failed: "));

    befriend();
    publishAsBob(std::nullopt);
    EXPECT_EQ(joinBob(opener(0)), JoinOutcome::gone) << "no game now: 404";
    // A target that yields no link ends like a game that is over, be it for its value or, below,
    // for its platform.
    publishAsBob(JoinTarget{"roblox", {{"placeId", "--help"}}});
    EXPECT_EQ(joinBob(opener(0)), JoinOutcome::gone);
    publishAsBob(JoinTarget{"steam", {{"placeId", "1818"}}});
    EXPECT_EQ(joinBob(opener(0)), JoinOutcome::gone);
    EXPECT_TRUE(openerArguments().isEmpty()) << "nothing was opened";
}

} // namespace
