/*
 * Checks polls from the plain rules up to the whole chat view. The time and winner rules are
 * called as static functions with fixed input, and the create dialog is filled in and submitted
 * without a server. The card tests create a poll through the service, build cards from the id of
 * its message and wait for the poll to load, then vote, edit state on the devserver or end the
 * poll and watch the cards follow. Cards share a process-wide poll cache, so what one has loaded
 * is there for the next.
 */
#include "core/cache/cache_manager.h"
#include "core/l10n/translations.h"
#include "core/services/poll_service.h"
#include "features/chat/services/chat_message_actions.h"
#include "features/chat/widgets/polls/create_poll_dialog.h"
#include "features/chat/widgets/polls/poll_widget.h"
#include "tests/features/chat/chat_view_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace belmiq {
namespace {

using testing::waitUntil;

TEST(PollRulesTest, TimeLeftReadsInTheLargestWholeUnits) {
    const QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    // Ends are counted from the fixed time above, not the real clock, so the expected texts do not
    // depend on when or how fast the test runs.
    const auto endsIn = [&](qint64 seconds) {
        return std::optional(now.addSecs(seconds).toString(Qt::ISODateWithMs));
    };
    const auto inTime = [](const QString& time) { return l10n::trArgs("poll_ends_in", {{"time", time}}); };
    const QString d = l10n::tr("poll_d"), h = l10n::tr("poll_h"), m = l10n::tr("poll_m"),
                  s = l10n::tr("poll_s");
    struct Case {
        std::optional<QString> endsAt;
        QString shown;
    };
    // Smaller units are dropped rather than rounded: 3725 seconds is 1 hour, 2 minutes and 5
    // seconds but reads as hours and minutes, and 25 hours reads as one day without the odd hour.
    const Case cases[] = {
        {endsIn(59), inTime("59" + s)},
        {endsIn(61), inTime("1" + m + " 1" + s)},
        {endsIn(3600 + 120 + 5), inTime("1" + h + " 2" + m)},
        {endsIn(25 * 3600), inTime("1" + d)},
        {endsIn(-1), l10n::tr("poll_ended")},
        {std::nullopt, ""},
        {QString("next tuesday"), ""}, // an end that does not parse is no end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PollWidget::remainingTimeText(c.endsAt, now), c.shown)
            << c.endsAt.value_or("none").toStdString();
        // Only the row one second in the past counts as ended. A missing or unreadable end gives
        // an empty text and leaves the poll open.
        EXPECT_EQ(PollWidget::isEnded(c.endsAt, now), c.shown == l10n::tr("poll_ended"));
    }
}

TEST(PollRulesTest, TheHighestCountWinsTiesShareAndNoVotesNoWinner) {
    // Each option's id is its position as text, so the expected sets below name positions, not
    // counts: with 1, 3 and 2 votes the winner is "1", the option holding 3.
    const auto options = [](QList<qint64> counts) {
        QList<PollOption> list;
        for (qsizetype i = 0; i < counts.size(); ++i)
            list.append(PollOption{QString::number(i), "p", "t", i, counts[i], {}});
        return list;
    };
    EXPECT_EQ(PollWidget::winners(options({1, 3, 2})), QSet<QString>{"1"});
    EXPECT_EQ(PollWidget::winners(options({2, 0, 2})), (QSet<QString>{"0", "2"}));
    // Zero is the highest count here and both options share it, yet neither may be marked as a
    // winner.
    EXPECT_TRUE(PollWidget::winners(options({0, 0})).isEmpty());
}

// ---- the dialog ----

TEST(CreatePollDialogTest, ANewPollNeedsAQuestionAndTwoFilledOptions) {
    struct Case {
        const char* what;
        QString question;
        QStringList options;
        // Empty when the dialog must refuse the input and produce no result.
        std::optional<QStringList> result;
    };
    const Case cases[] = {
        {"filled", " Lunch? ", {" soup ", "salad"}, QStringList{"soup", "salad"}},
        {"no question", "  ", {"soup", "salad"}, std::nullopt},
        {"one option", "Lunch?", {"soup", "  "}, std::nullopt},
        {"empty middle left out", "Lunch?", {"soup", "", "pie"}, QStringList{"soup", "pie"}},
    };
    for (const Case& c : cases) {
        CreatePollDialog dialog;
        EXPECT_EQ(dialog.optionCount(), 2);
        // A new dialog already has two fields, so only the row with three options adds one. Its
        // blank middle field is skipped on submit, leaving "soup" and "pie".
        while (dialog.optionCount() < c.options.size())
            dialog.addOption();
        dialog.questionField()->setText(c.question);
        for (int i = 0; i < c.options.size(); ++i)
            dialog.optionField(i)->setText(c.options[i]);
        dialog.submit();
        // Fatal on purpose, since the checks below read the result and may not do so when there is
        // none.
        ASSERT_EQ(dialog.result().has_value(), c.result.has_value()) << c.what;
        if (c.result) {
            EXPECT_EQ(dialog.result()->options, *c.result) << c.what;
            EXPECT_EQ(dialog.result()->question, c.question.trimmed());
            // Untouched controls mean a poll without an end and with a single choice.
            EXPECT_FALSE(dialog.result()->durationSeconds);
            EXPECT_FALSE(dialog.result()->multiple);
        }
    }
}

TEST(CreatePollDialogTest, OptionsStayBetweenTwoAndTenAndEditingKeepsTheIdsOfKeptOptions) {
    CreatePollDialog fresh;
    // At two options, the smallest number allowed, the remove button is hidden.
    EXPECT_FALSE(fresh.findChild<QPushButton*>("poll_remove_option_0")->isVisibleTo(&fresh));
    // Twelve calls on top of the two starting fields would make fourteen; the extra calls do
    // nothing once the maximum is reached.
    for (int i = 0; i < 12; ++i)
        fresh.addOption();
    EXPECT_EQ(fresh.optionCount(), CreatePollDialog::kMaxOptions);
    EXPECT_FALSE(fresh.findChild<QPushButton*>("poll_add_option")->isVisibleTo(&fresh));
    fresh.findChild<QCheckBox*>("poll_allow_multiple")->setChecked(true);
    fresh.findChild<QComboBox*>("poll_duration")->setCurrentIndex(4); // one hour
    fresh.questionField()->setText("Q");
    fresh.optionField(0)->setText("a");
    // Only the first and last of the fields are filled. The blanks between them are ignored, and
    // two filled options are enough to submit.
    fresh.optionField(9)->setText("b");
    fresh.submit();
    ASSERT_TRUE(fresh.result());
    EXPECT_TRUE(fresh.result()->multiple);
    EXPECT_EQ(fresh.result()->durationSeconds, 3600);

    Poll poll;
    poll.question = "Which?";
    for (const char* id : {"o1", "o2", "o3"})
        poll.options.append(PollOption{id, "p1", QString("text ") + id, 0, 0, {}});
    // Built from an existing poll, the dialog offers neither multiple choice nor duration, and its
    // fields start with the poll's texts.
    CreatePollDialog editing(poll);
    EXPECT_FALSE(editing.findChild<QCheckBox*>("poll_allow_multiple"));
    EXPECT_FALSE(editing.findChild<QComboBox*>("poll_duration"));
    EXPECT_EQ(editing.optionField(2)->text(), "text o3");
    // Field 1 is blanked and field 3 is added, so the fields read "text o1", blank, "text o3",
    // "new". Submitting drops the blank together with its id, which keeps texts and ids in step:
    // o1, o3, and no id for the new option.
    editing.optionField(1)->clear();
    editing.addOption();
    editing.optionField(3)->setText("new");
    editing.submit();
    ASSERT_TRUE(editing.result());
    EXPECT_EQ(editing.result()->options, (QStringList{"text o1", "text o3", "new"}));
    EXPECT_EQ(editing.result()->optionIds,
              (QList<std::optional<QString>>{QString("o1"), QString("o3"), std::nullopt}));
    EXPECT_FALSE(editing.result()->durationSeconds);
}

// ---- a poll card against the devserver ----

class PollCardTest : public testing::ChatViewFixture {
protected:
    // The cache is a singleton that outlives each test, so polls left by an earlier one are
    // removed before any card is built.
    void SetUp() override {
        ChatViewFixture::SetUp();
        CacheManager::instance().polls.clear();
    }
};

TEST_F(PollCardTest, ALivePollUpdateKeepsTheViewersOwnVotes) {
    PollService polls(config);
    const std::optional<Json> created =
        testing::awaitTask(polls.createPoll("c1", false, {"tea", "coffee"}, "Drink?"));
    ASSERT_TRUE(created);
    const QString messageId = jsonToQString((*created)["message"]["id"]);
    EXPECT_EQ((*created)["message"]["content"], "[Poll]");
    // The second argument says whether the viewer may end other people's polls, as the moderator
    // case in the next test shows.
    PollWidget card(messageId, false, config);
    card.resize(400, 200);
    card.show();
    ASSERT_TRUE(waitUntil([&] { return card.poll().has_value(); }));
    const QString tea = card.poll()->options[0].id;
    const QString coffee = card.poll()->options[1].id;
    card.vote(tea);
    card.vote(coffee); // one vote at a time: the second tap is not sent
    // Waits until the first vote is confirmed on the card, so that the other member's vote arrives
    // as a separate, later update.
    ASSERT_TRUE(waitUntil([&] { return card.myVotes() == QStringList{tea}; }));

    testing::PeerUser& bob = addPeer("bob@example.com");
    bob.becomeMember();
    // The vote is cast over the other member's own connection, so this card can learn of it only
    // from a live update. That update must raise coffee to 1 without taking over the voter's
    // choice: tea stays the viewer's vote and keeps its count of 1.
    ASSERT_EQ(
        bob.request("POST", "/polls/" + card.poll()->id + "/vote", {{"option_id", coffee.toStdString()}})
            .first,
        200);
    ASSERT_TRUE(waitUntil([&] { return card.poll()->options[1].count == 1; }));
    EXPECT_EQ(card.myVotes(), QStringList{tea});
    EXPECT_EQ(card.poll()->options[0].count, 1);
    // A second card of the same poll starts from the shared cache.
    PollWidget again(messageId, false, config);
    // Checked right after construction, with no wait between, so the data cannot have come from a
    // new request.
    EXPECT_FALSE(again.isLoading());
    EXPECT_EQ(again.myVotes(), QStringList{tea});
}

TEST_F(PollCardTest, TheAuthorMayEditAndEndAModeratorOnlyEndAndNobodyOnceItEnded) {
    PollService polls(config);
    const std::optional<Json> created = testing::awaitTask(polls.createPoll("c1", false, {"a", "b"}, "Q?"));
    ASSERT_TRUE(created);
    const QString messageId = jsonToQString((*created)["message"]["id"]);
    const QString pollId = jsonToQString((*created)["poll"]["id"]);
    PollWidget mine(messageId, false, config);
    mine.resize(400, 200);
    ASSERT_TRUE(waitUntil([&] { return mine.poll().has_value(); }));
    // The user created this poll, and being its author is enough for both rights although the
    // moderator flag is false.
    EXPECT_TRUE(mine.canEdit() && mine.canEnd());
    EXPECT_FALSE(mine.menuRect().isNull());

    // Another member who may end polls, and one who may not.
    state().reactions.poll(pollId)->operator[]("author_id") = "u-bob";
    // Without this the new cards would start from the cached poll, which still names the user as
    // its author.
    CacheManager::instance().polls.clear();
    PollWidget moderated(messageId, true, config);
    PollWidget plain(messageId, false, config);
    moderated.resize(400, 200);
    plain.resize(400, 200);
    ASSERT_TRUE(waitUntil([&] { return moderated.poll() && plain.poll(); }));
    EXPECT_TRUE(!moderated.canEdit() && moderated.canEnd());
    EXPECT_FALSE(plain.canEnd());
    EXPECT_TRUE(plain.menuRect().isNull());

    // Nobody ends it twice: once its time is up the menu goes.
    grant(0x4);
    ASSERT_TRUE(testing::awaitTask(polls.endPoll(pollId)));
    // The poll was ended through the service and not through the card, so the card has to pick up
    // the new end by itself.
    ASSERT_TRUE(waitUntil([&] { return moderated.poll()->endsAt.has_value(); }));
    // The server stamps the end with its own time, which a slow run leaves ahead of the test's clock.
    const QDateTime end = QDateTime::fromString(*moderated.poll()->endsAt, Qt::ISODateWithMs);
    // The clock moves at least two seconds and never backwards: an end 300 ms ahead moves it by
    // 2300 ms, one already past by 2000 ms.
    clock.advance(std::max<qint64>(clock.now().msecsTo(end), 0) + 2000);
    EXPECT_TRUE(PollWidget::isEnded(moderated.poll()->endsAt, clock.now()));
    EXPECT_TRUE(moderated.menuRect().isNull());
}

TEST_F(PollCardTest, TheVotersDialogStartsAtTheFirstOptionWithVotersAndNamesUnknownPeopleAsDots) {
    PollService polls(config);
    const std::optional<Json> created = testing::awaitTask(polls.createPoll("c1", false, {"a", "b"}, "Q?"));
    ASSERT_TRUE(created);
    const QString messageId = jsonToQString((*created)["message"]["id"]);
    PollWidget card(messageId, false, config);
    card.resize(400, 220);
    card.show();
    ASSERT_TRUE(waitUntil([&] { return card.poll().has_value(); }));
    // Only the second option gets a vote, so the voters dialog has a first option it must skip
    // when it picks its starting row.
    card.vote(card.poll()->options[1].id);
    ASSERT_TRUE(waitUntil([&] { return card.poll()->options[1].count == 1; }));
    // The call is queued so that it runs from the event loop while waitUntil is polling. The
    // helper can then find the dialog even if openVoters() has not returned yet.
    const auto openVoters = [&] {
        QMetaObject::invokeMethod(
            &card, [&] { card.openVoters(); }, Qt::QueuedConnection);
        // A QPointer becomes null when its dialog is destroyed, and the wait after closing relies
        // on that before a second dialog is opened.
        QPointer<QDialog> dialog;
        waitUntil([&] {
            dialog = card.findChild<QDialog*>("poll_voters_dialog");
            return dialog && dialog->isVisible();
        });
        return dialog;
    };
    // Profiles are shared by all cards and have to be in place before the dialog opens. A known
    // voter is listed as the display name with the username on a second line.
    PollWidget::voterProfiles().insert(userId(), {{"display_name", "Ada"}, {"username", "ada"}});
    QPointer<QDialog> dialog = openVoters();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QListWidget*>("poll_voters_list")->item(0)->text(), "Ada\n@ada");
    dialog->close();
    ASSERT_TRUE(waitUntil([&] { return !dialog; }));
    PollWidget::voterProfiles().remove(userId()); // a profile that could not be had
    dialog = openVoters();
    ASSERT_TRUE(dialog);
    auto* options = dialog->findChild<QListWidget*>("poll_voters_options");
    auto* voters = dialog->findChild<QListWidget*>("poll_voters_list");
    // Row 0 has no voters, so the dialog opens on row 1, which has one.
    EXPECT_EQ(options->currentRow(), 1);
    ASSERT_EQ(voters->count(), 1);
    EXPECT_EQ(voters->item(0)->text(), "...");
    // Changing the row refills the voter list. An option without voters still gives one entry, the
    // notice itself, so the count stays 1.
    options->setCurrentRow(0);
    ASSERT_EQ(voters->count(), 1);
    EXPECT_EQ(voters->item(0)->text(), l10n::tr("poll_no_voters"));
    dialog->close();
}

TEST_F(PollCardTest, TheComposersPollEntryPostsAPollThatTheChannelShowsAsACard) {
    ChatViewParams params;
    params.channel = textChannel("c1");
    auto view = showView(std::move(params));
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    view->messageActions()->createPoll();
    QPointer<CreatePollDialog> dialog;
    ASSERT_TRUE(waitUntil([&] {
        // The test gets no pointer to the dialog from createPoll(), so it searches the top-level
        // windows until a visible one of the right type appears.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<CreatePollDialog*>(widget); found && found->isVisible())
                dialog = found;
        return dialog != nullptr;
    }));
    dialog->questionField()->setText("Where?");
    dialog->optionField(0)->setText("here");
    dialog->optionField(1)->setText("there");
    QTest::mouseClick(dialog->findChild<QPushButton*>("poll_submit"), Qt::LeftButton);
    // The poll arrives in the channel as an ordinary message whose content is this marker, and its
    // id leads to the card.
    ASSERT_TRUE(waitUntil(
        [&] { return !view->messages().isEmpty() && view->messages().last().content == "[Poll]"; }));
    const QString id = view->messages().last().id;
    // The card exists before its poll has loaded, and its height changes afterwards. Waiting until
    // the height is the wanted one matters for the click below, which aims at an option's
    // position.
    ASSERT_TRUE(waitUntil([&] {
        PollWidget* card = view->messageActions()->pollCard(id);
        return card && card->isVisible() && card->poll() && card->height() == card->wantedHeight();
    }));
    PollWidget* card = view->messageActions()->pollCard(id);
    EXPECT_EQ(card->poll()->question, "Where?");
    EXPECT_GT(card->height(), PollWidget::kLoadingHeight);
    // The card takes a tap on an option as a vote.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->optionRect(1).center());
    ASSERT_TRUE(waitUntil([&] { return card->myVotes() == QStringList{card->poll()->options[1].id}; }));
}

} // namespace
} // namespace belmiq
