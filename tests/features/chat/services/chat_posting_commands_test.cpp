/*
 * Types the /tiphat and /poll commands into an open chat view and checks what the server ends up
 * storing. A tip must arrive as one ordinary stored message whose content parses as a
 * HatTipMarker, while a poll must arrive through the polls route and not as a sent message. Both
 * tests write members or read polls directly in the server's state, so a command's effect is
 * waited for before it is inspected. The last test needs no server: it builds a bubble from an
 * encoded marker and compares the line it shows.
 */
#include "core/l10n/translations.h"
#include "features/chat/widgets/bubble/message_bubble.h"
#include "features/chat/widgets/composer/composer_notice.h"
#include "shared/hats/hat_tip_text.h"
#include "tests/features/chat/services/chat_view_services_fixture.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::ChatViewServicesTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

// The commands that post something other than what was typed: a hat tip and a poll.
class ChatPostingCommandsTest : public ChatViewServicesTest {
protected:
    PeerUser& memberCalled(const QString& nickname) {
        PeerUser& peer =
            addPeer(nickname.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@example.org"));
        community.state().members[peer.userId().toStdString()] = {
            {"user_id", peer.userId()}, {"nickname", nickname}, {"roles", Json::array()}};
        return peer;
    }
};

// "/tiphat" names its target by the start of a shown name; nobody tips themselves; the tip
// is posted as its marker, and only the server's copy shows it.
TEST_F(ChatPostingCommandsTest, ATipHatGoesToTheMemberTheTextStartsToName) {
    // The own user is a member too, so "me my" in the cases below does fit the start of a member's
    // name, and the tip must still go out without a target.
    community.state().members[ownId()] = {
        {"user_id", ownId()}, {"nickname", "Me Myself"}, {"roles", Json::array()}};
    PeerUser& bob = memberCalled(QStringLiteral("Bob Stone"));
    // Both names start with "bo", so "@bo" fits two members and must settle on Bob Stone, while
    // "bob s" fits him alone.
    memberCalled(QStringLiteral("Bobby Tables"));
    const auto view = open("c1");

    struct Case {
        QString typed;
        std::optional<QString> target;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {"/tiphat @bo", bob.userId(), "Bob Stone"},     {"/TIPHAT  bob s", bob.userId(), "Bob Stone"},
        {"/tiphat", std::nullopt, std::nullopt},        {"/tiphat me my", std::nullopt, std::nullopt},
        {"/tiphat nobody", std::nullopt, std::nullopt},
    };
    int posted = 0;
    for (const Case& c : cases) {
        type(c.typed);
        EXPECT_EQ(composerText(), QString()) << c.typed.toStdString();
        // Waiting for exactly one more stored message makes back() below this case's tip and not
        // the previous one.
        ASSERT_TRUE(waitUntil([&] { return storedContents("c1").size() == posted + 1; }))
            << c.typed.toStdString();
        const std::optional<HatTipMarker> marker = HatTipMarker::parse(storedContents("c1").back());
        ASSERT_TRUE(marker.has_value()) << storedContents("c1").back().toStdString();
        EXPECT_EQ(marker->targetUserId, c.target) << c.typed.toStdString();
        EXPECT_EQ(marker->targetName, c.name) << c.typed.toStdString();
        ++posted;
    }
    EXPECT_FALSE(std::any_of(view->messages().cbegin(), view->messages().cend(),
                             [](const ChatMessage& message) { return message.isPending; }))
        << "no optimistic row for a tip";
}

// Three or more pieces post the poll at once; fewer open the dialog with nothing posted.
TEST_F(ChatPostingCommandsTest, APollCommandPostsAtOnceOrOpensTheDialog) {
    const auto view = open("c1");
    // Cut at the bars, this gives "Lunch?", "Soup", a blank, "Salad" and a blank. The blanks are
    // dropped and the rest trimmed, which leaves a question and two options.
    type(QStringLiteral("/poll Lunch? | Soup || Salad | "));
    EXPECT_EQ(composerText(), QString());
    ASSERT_TRUE(waitUntil([&] { return state().reactions.polls.size() == 1; }));
    const Json poll = state().reactions.polls.front();
    EXPECT_EQ(poll.value("question", ""), "Lunch?");
    ASSERT_EQ(poll["options"].size(), 2u);
    EXPECT_EQ(poll["options"][0].value("text", ""), "Soup");
    EXPECT_EQ(poll["options"][1].value("text", ""), "Salad");
    // The fallback is true, so a poll stored without this field fails the check as well.
    EXPECT_EQ(poll.value("multiple", true), false);
    EXPECT_EQ(sendRequests("c1"), 0);
    // Its row is the server's poll message, once.
    ASSERT_TRUE(waitUntil([&] {
        return view->messages().size() == 1 &&
               view->messages()[0].id.toStdString() == poll.value("message_id", "");
    })) << statesOf(view->messages()).join(' ').toStdString();
    EXPECT_EQ(statesOf(view->messages()), QStringList{"sent"});

    // Eleven options are more than the server takes: the row stays, failed, and says so.
    type(QStringLiteral("/poll Too many? | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10 | 11"));
    ASSERT_TRUE(waitUntil([&] { return view->messages().size() == 2 && view->messages()[1].isFailed; }));
    EXPECT_EQ(view->messages()[1].content, QStringLiteral("[Poll]"));
    EXPECT_FALSE(view->sendPipeline().canRetry(view->messages()[1].id)) << "a failed poll offers no retry";
    EXPECT_EQ(view->composerNotice()->text(), l10n::tr(QStringLiteral("failed_send")));
    // The refused poll was not stored, so the lunch poll is still the only one.
    EXPECT_EQ(state().reactions.polls.size(), 1u);

    type(QStringLiteral("/poll Lunch? | Soup"));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The test has no pointer to the dialog, so it looks through the application's top-level
        // windows by object name and passes over a hidden one.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == u"create_poll_dialog" && widget->isVisible())
                dialog = widget;
        return dialog != nullptr;
    }));
    dialog->close();
    // The lunch poll and the refused one make two requests; opening and closing the dialog adds
    // none.
    EXPECT_EQ(requests("POST /channels/c1/polls"), 2);
}

TEST(HatTipBubbleTest, ATipReadsAsItsLineNotAsItsMarker) {
    BubbleContext context;
    context.authorName = QStringLiteral("Ada");
    // The marker goes in encoded as the message's content, and the sender's name comes from the
    // context, not from the marker.
    const auto shownFor = [&](const HatTipMarker& marker) {
        MessageBubble bubble(ChatMessage("m1", "c1", "u1", marker.encode(), "2026-12-15T10:00:00Z"), context);
        return bubble.parsedBody()->text;
    };
    EXPECT_EQ(shownFor({std::nullopt, QStringLiteral("u2"), QStringLiteral("Bob Stone")}),
              l10n::trArgs(QStringLiteral("hat_tip_line_any_to"),
                           {{QStringLiteral("sender"), QStringLiteral("Ada")},
                            {QStringLiteral("target"), QStringLiteral("Bob Stone")}}));
    EXPECT_EQ(shownFor({}), l10n::trArgs(QStringLiteral("hat_tip_line_any"),
                                         {{QStringLiteral("sender"), QStringLiteral("Ada")}}));
}

} // namespace
