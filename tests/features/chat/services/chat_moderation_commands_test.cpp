#include "core/l10n/translations.h"
#include "core/services/moderation_service.h"
#include "features/chat/widgets/composer/composer_notice.h"
#include "tests/features/chat/services/chat_view_services_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::ChatViewServicesTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

constexpr qint64 kManageMembersBit = 0x20;
constexpr qint64 kTimeoutMembersBit = 0x40000;

// The composer's moderation commands in a channel, run by the app's user against the
// devserver, which checks rights and ranks as a real server does.
class ChatModerationCommandsTest : public ChatViewServicesTest {
protected:
    // The app's user as a moderator whose one role has `bits` at `position`.
    void moderateWith(qint64 bits, qint64 position = 5) {
        community.state().members[ownId()] = {
            {"user_id", ownId()},
            {"roles", Json::array({{{"id", "mods"}, {"permissions", bits}, {"position", position}}})}};
    }
    // A member called `nickname`, with a role at `position` when given.
    PeerUser& memberCalled(const QString& nickname, std::optional<qint64> position = std::nullopt) {
        PeerUser& peer =
            addPeer(nickname.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@example.org"));
        Json roles = Json::array();
        if (position)
            roles.push_back(
                {{"id", "r" + std::to_string(*position)}, {"permissions", 0}, {"position", *position}});
        community.state().members[peer.userId().toStdString()] = {
            {"user_id", peer.userId()}, {"nickname", nickname}, {"roles", roles}};
        return peer;
    }
    std::unique_ptr<ChatView> openLoaded() {
        auto view = open("c1");
        EXPECT_TRUE(waitUntil([&] { return view->permissionsLoaded(); }));
        return view;
    }
    // Runs the command and waits for its outcome above the composer.
    bool runCommand(ChatView& view, const QString& text) {
        view.composerNotice()->clear();
        type(text);
        EXPECT_EQ(composerText(), QString()) << "the command leaves the composer at once";
        return waitUntil([&] { return !view.composerNotice()->text().isEmpty(); });
    }
    // Every moderation request the community saw for the user.
    int moderationRequests(const QString& userId) {
        return requests("POST /members/" + userId + "/timeout") +
               requests("DELETE /members/" + userId + "/timeout") + requests("DELETE /members/" + userId) +
               requests("POST /bans") + requests("DELETE /bans/" + userId);
    }
    static QString named(const char* key, const QString& name) {
        return l10n::trArgs(QString::fromUtf8(key), {{QStringLiteral("name"), name}});
    }
};

// Each command reaches its route with the member the typed name resolves to, and the
// outcome names that member.
TEST_F(ChatModerationCommandsTest, EachCommandActsOnTheNamedMemberAndSaysSo) {
    moderateWith(kManageMembersBit | kTimeoutMembersBit);
    PeerUser& muted = memberCalled(QStringLiteral("Quiet Quentin"));
    muted.connectSocket();
    PeerUser& pardoned = memberCalled(QStringLiteral("Pardoned Pat"), 2);
    state().messages.timeouts[pardoned.userId().toStdString()] = {{"until", "2999-01-01T00:00:00.000Z"},
                                                                  {"reason", ""}};
    PeerUser& kicked = memberCalled(QStringLiteral("Kicked Kim"));
    PeerUser& banned = memberCalled(QStringLiteral("Banned Bo"));
    const QString outsider = QStringLiteral("0f8e2d4c-1b3a-4c5d-9e6f-7a8b9c0d1e2f");
    state().membership.bans.insert(outsider, {{"id", "ban-1"}, {"user_id", outsider}});
    const auto view = openLoaded();

    struct Case {
        QString text;
        QString notice;
        std::function<bool()> done;
    };
    const std::string mutedId = muted.userId().toStdString();
    const Case cases[] = {
        {"/timeout @Quiet Quentin 2h too loud", named("cmd_timed_out", "Quiet Quentin"),
         [&] {
             return state().messages.timeouts.value(mutedId, Json::object()).value("reason", "") ==
                    "too loud";
         }},
        {"/untimeout pardoned pat", named("cmd_timeout_cleared", "Pardoned Pat"),
         [&] { return !state().messages.timeouts.contains(pardoned.userId().toStdString()); }},
        {"/kick \"Kicked Kim\" spam", named("cmd_kicked", "Kicked Kim"),
         [&] { return !community.state().members.contains(kicked.userId().toStdString()); }},
        {"/ban Banned Bo raiding", named("cmd_banned", "Banned Bo"),
         [&] {
             return state().membership.bans.value(banned.userId(), Json::object()).value("reason", "") ==
                    "raiding";
         }},
        {"/unban " + outsider, named("cmd_unbanned", outsider),
         [&] { return !state().membership.bans.contains(outsider); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(runCommand(*view, c.text)) << c.text.toStdString();
        EXPECT_EQ(view->composerNotice()->text(), c.notice) << c.text.toStdString();
        EXPECT_FALSE(view->composerNotice()->isError()) << c.text.toStdString();
        EXPECT_TRUE(c.done()) << c.text.toStdString();
    }
    // The member learns of it live, with the two hours and the reason.
    ASSERT_TRUE(muted.waitForEvent("member_timed_out", [&](const Json& event) {
        return event.value("user_id", "") == mutedId && event.value("reason", "") == "too loud";
    }));
    EXPECT_TRUE(view->messages().isEmpty()) << "no command went out as a message";
    EXPECT_EQ(sendRequests("c1"), 0);
}

// What the user may not do is refused here, before any request, with the action's own
// failure text; a name nobody answers to says so.
TEST_F(ChatModerationCommandsTest, ACommandTheUserMayNotRunIsRefusedBeforeItIsSent) {
    moderateWith(kTimeoutMembersBit, 5);
    PeerUser& equal = memberCalled(QStringLiteral("Equal Eve"), 5);
    PeerUser& higher = memberCalled(QStringLiteral("Higher Hal"), 8);
    PeerUser& lower = memberCalled(QStringLiteral("Lower Lou"), 4);
    const auto view = openLoaded();

    struct Case {
        QString text;
        QString notice;
        QString target;
    };
    const Case cases[] = {
        {"/timeout Equal Eve 10m", l10n::tr("timeout_failed"), equal.userId()},
        // The text itself: a key missing from the table would read as the key on both sides.
        {"/untimeout Higher Hal", "Could not remove the timeout", higher.userId()},
        {"/kick Lower Lou", l10n::tr("action_failed"), lower.userId()},
        {"/ban Lower Lou", l10n::tr("action_failed"), lower.userId()},
        {"/timeout " + userId(), l10n::tr("timeout_failed"), userId()},
        {"/timeout Lower Lou 30s", named("cmd_bad_duration", "Lower Lou"), lower.userId()},
        {"/kick Nobody Here", named("cmd_member_not_found", "Nobody"), QString()},
        {"/kick", named("cmd_needs_a_member", QString()), QString()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(runCommand(*view, c.text)) << c.text.toStdString();
        EXPECT_EQ(view->composerNotice()->text(), c.notice) << c.text.toStdString();
        EXPECT_TRUE(view->composerNotice()->isError()) << c.text.toStdString();
        if (!c.target.isEmpty()) {
            EXPECT_EQ(moderationRequests(c.target), 0) << c.text.toStdString();
        }
    }
    EXPECT_EQ(requests("POST /bans"), 0);
    EXPECT_TRUE(state().messages.timeouts.empty());

    // The lower member is fair game.
    ASSERT_TRUE(runCommand(*view, QStringLiteral("/timeout lower lou")));
    EXPECT_EQ(view->composerNotice()->text(), named("cmd_timed_out", "Lower Lou"));
    EXPECT_TRUE(state().messages.timeouts.contains(lower.userId().toStdString()));
}

// The member list a command reads may be up to half a minute old; when the server refuses what
// it allowed, the notice says why in the server's words, and a member who left is not found.
TEST_F(ChatModerationCommandsTest, ATimeoutTheServerRefusesSaysWhy) {
    moderateWith(kTimeoutMembersBit, 5);
    PeerUser& lower = memberCalled(QStringLiteral("Lower Lou"), 4);
    const auto view = openLoaded();
    ASSERT_TRUE(runCommand(*view, QStringLiteral("/timeout lower lou 10m")));
    ASSERT_EQ(view->composerNotice()->text(), named("cmd_timed_out", "Lower Lou"));

    community.state().members[lower.userId().toStdString()]["roles"][0]["position"] = 8;
    ASSERT_TRUE(runCommand(*view, QStringLiteral("/timeout lower lou 20m")));
    EXPECT_EQ(view->composerNotice()->text(),
              l10n::tr("timeout_failed") + QStringLiteral(": the member's role is not below yours"));
    EXPECT_TRUE(view->composerNotice()->isError());

    community.state().members.erase(lower.userId().toStdString());
    ASSERT_TRUE(runCommand(*view, QStringLiteral("/timeout lower lou 20m")));
    EXPECT_EQ(view->composerNotice()->text(), named("cmd_member_not_found", "lower lou"));
    EXPECT_EQ(requests("POST /members/" + lower.userId() + "/timeout"), 3) << "each went to the server";
}

// The server keeps the same ranks: a moderator who goes round the composer is refused too.
TEST_F(ChatModerationCommandsTest, TheServerRefusesMembersAtOrAboveTheModeratorsRank) {
    moderateWith(kTimeoutMembersBit | kManageMembersBit, 5);
    PeerUser& equal = memberCalled(QStringLiteral("Equal Eve"), 5);
    PeerUser& lower = memberCalled(QStringLiteral("Lower Lou"), 4);
    PeerUser& plain = memberCalled(QStringLiteral("Plain Pia"));
    ModerationService moderation(config);
    EXPECT_FALSE(awaitTask(moderation.timeoutMember(equal.userId(), 600, QString())));
    EXPECT_FALSE(awaitTask(moderation.kickMember(userId()))) << "not oneself";
    EXPECT_TRUE(awaitTask(moderation.timeoutMember(lower.userId(), 600, QString())));
    EXPECT_TRUE(awaitTask(moderation.banMember(plain.userId(), QString())));
    EXPECT_FALSE(state().messages.timeouts.contains(equal.userId().toStdString()));
}

// Pictures for a look, only when BELMIQ_SHOTS_DIR is set: a command's outcome over the composer.
TEST_F(ChatModerationCommandsTest, PicturesOfTheOutcomeAboveTheComposer) {
    const QString dir = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR not set";
    moderateWith(kTimeoutMembersBit, 5);
    memberCalled(QStringLiteral("Lower Lou"), 4);
    memberCalled(QStringLiteral("Equal Eve"), 5);
    const auto view = openLoaded();
    ASSERT_TRUE(runCommand(*view, QStringLiteral("/timeout Lower Lou 10m")));
    view->grab().save(QDir(dir).filePath("moderation_notice_ok.png"));
    ASSERT_TRUE(runCommand(*view, QStringLiteral("/timeout Equal Eve 10m")));
    view->grab().save(QDir(dir).filePath("moderation_notice_refused.png"));
}

} // namespace
