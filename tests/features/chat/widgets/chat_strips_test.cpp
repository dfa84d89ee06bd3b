/*
 * Tests the small strips and overlays around the message list, several of them through functions
 * that need no shown widget. Where time matters, ChatStripsTest puts its own ManualClock behind
 * the shared Clock before the test body runs and takes it out afterwards, so a countdown moves
 * when the test advances the clock and not with real time. The parameterised suites run rows of
 * input and expected text through one test body.
 */
#include "core/utils/clock.h"
#include "features/chat/widgets/message_skeleton.h"
#include "features/chat/widgets/new_messages_banner.h"
#include "features/chat/widgets/scroll_to_bottom_button.h"
#include "features/chat/widgets/timeout_banner.h"
#include "features/chat/widgets/typing_indicator.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace belmiq;

namespace {

// The flag in a typist marks a bot. One or two names are written out in the order given, while the
// rows with four turn to a count. One human is enough for "people" and "typing"; "bots" and
// "thinking" need a list of bots alone.
struct TypingCase {
    const char* name;
    QList<Typist> typists;
    QString text;
};

class TypingIndicatorTextTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingIndicatorTextTest, NamesTheTypistsInTheirOrder) {
    EXPECT_EQ(typingIndicatorText(GetParam().typists), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypingIndicatorTextTest,
    ::testing::Values(TypingCase{"nobody", {}, ""},
                      TypingCase{"one human", {{false, "Zoe"}}, "Zoe is typing..."},
                      TypingCase{"one bot", {{true, "Helper"}}, "Helper is thinking..."},
                      TypingCase{"a human and a bot type", {{false, "Zoe"}, {true, "Helper"}}, "Zoe and Helper are typing..."},
                      TypingCase{"two bots think, unsorted", {{true, "Zed"}, {true, "Abe"}}, "Zed and Abe are thinking..."},
                      TypingCase{"four with one human", {{true, "a"}, {true, "b"}, {false, "c"}, {true, "d"}},
                                 "4 people are typing..."},
                      TypingCase{"four bots", {{true, "a"}, {true, "b"}, {true, "c"}, {true, "d"}}, "4 bots are thinking..."}),
    belmiq::testing::NamedCase());

class ChatStripsTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // The clock is a member of the fixture and dies with it, so the shared pointer is cleared
    // first.
    void TearDown() override { Clock::setInstance(nullptr); }

    // The end is set against the manual clock's present; a negative ms gives a time-out that is
    // already over.
    MemberTimeout endingIn(qint64 ms, const QString& reason = QStringLiteral("moderator")) {
        return MemberTimeout{clock.now().addMSecs(ms), reason};
    }

    ManualClock clock;
};

TEST_F(ChatStripsTest, TypingStripKeepsItsHeightAndStaggersItsDots) {
    TypingIndicator strip;
    strip.show();
    EXPECT_EQ(strip.height(), 16);
    strip.setTypists({{false, "Zoe"}});
    EXPECT_EQ(strip.height(), 16);
    EXPECT_EQ(strip.text(), "Zoe is typing...");
    // The second dot starts 150 ms after the first, the third 300 ms; each peaks at 3 px after 600 ms.
    EXPECT_GT(TypingIndicator::dotLift(0, 100), 0);
    EXPECT_EQ(TypingIndicator::dotLift(1, 100), 0);
    EXPECT_EQ(TypingIndicator::dotLift(2, 299), 0);
    // 150 ms of delay and 600 ms of rise put the second dot at its peak at 750 ms; the first has
    // risen and come down again by 1200 ms.
    EXPECT_DOUBLE_EQ(TypingIndicator::dotLift(1, 750), 3);
    EXPECT_DOUBLE_EQ(TypingIndicator::dotLift(0, 1200), 0);
}

struct CountdownCase {
    const char* name;
    qint64 remainingMs;
    QString first;
    QString secondLater;
};

// The manual clock comes from ChatStripsTest, which is already a Test, so the rows come through
// WithParamInterface: TestWithParam would bring in a second Test base.
class TimeoutCountdownTest : public ChatStripsTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(TimeoutCountdownTest, CountsDownFromTheClockEverySecond) {
    const CountdownCase& c = GetParam();
    TimeoutBanner banner(endingIn(c.remainingMs));
    EXPECT_EQ(banner.remainingText(), "You can post again in " + c.first + ".");
    clock.advance(1000);
    EXPECT_EQ(banner.remainingText(), "You can post again in " + c.secondLater + ".");
}

// Hours appear from a full hour on: 3900 s reads 1:05:00, 3599 s reads 59:59. Seconds keep their
// leading zero, as in 0:09.
INSTANTIATE_TEST_SUITE_P(Cases, TimeoutCountdownTest,
                         ::testing::Values(CountdownCase{"one hour five minutes", 65 * 60 * 1000, "1:05:00", "1:04:59"},
                                           CountdownCase{"just under an hour", 3599 * 1000, "59:59", "59:58"},
                                           CountdownCase{"nine seconds", 9000, "0:09", "0:08"}),
                         belmiq::testing::NamedCase());

TEST_F(ChatStripsTest, TimeoutBannerReportsTheEndOnceAndSleepDoesNotSkewIt) {
    TimeoutBanner over(endingIn(-5000));
    QSignalSpy overEnded(&over, &TimeoutBanner::expired);
    // An end 5 s in the past reads as zero, not as a negative time.
    EXPECT_EQ(over.remainingText(), "You can post again in 0:00.");
    EXPECT_EQ(overEnded.count(), 0); // until the first tick a second later
    clock.advance(1000);
    EXPECT_EQ(overEnded.count(), 1);
    clock.advance(5000);
    EXPECT_EQ(overEnded.count(), 1);

    TimeoutBanner banner(endingIn(120 * 1000, QStringLiteral("spam")));
    QSignalSpy ended(&banner, &TimeoutBanner::expired);
    clock.jump(100 * 1000); // the computer slept
    clock.advance(1000);
    // 120 s less the 100 slept and the 1 advanced leaves 19: the text follows from the end time
    // and the clock, not from a count of ticks.
    EXPECT_EQ(banner.remainingText(), "You can post again in 0:19.");
    // A new end time recomputes at once.
    banner.setTimeout(endingIn(300 * 1000, QStringLiteral("spam")));
    EXPECT_EQ(banner.remainingText(), "You can post again in 5:00.");
    clock.advance(300 * 1000);
    // One signal in total: the first end time, passed on the way to the new one, raised none.
    EXPECT_EQ(ended.count(), 1);
}

TEST(MessageSkeletonTest, OneGroupPerHundredEightyPixelsWithinTwoToTwenty) {
    // 900 / 180 is 5; 180 alone would give 1 and is raised to 2, and 5000 would give 27 and is
    // held at 20.
    for (const auto& [height, groups] : QList<std::pair<int, int>>{{100, 2}, {180, 2}, {900, 5}, {5000, 20}})
        EXPECT_EQ(MessageSkeleton::groupCount(height), groups) << height;
    EXPECT_EQ((QList<int>{MessageSkeleton::messagesInGroup(0), MessageSkeleton::messagesInGroup(1),
                          MessageSkeleton::messagesInGroup(2), MessageSkeleton::messagesInGroup(3)}),
              (QList<int>{1, 2, 3, 1}));
}

TEST(ScrollToBottomButtonTest, BadgeShowsTheCountUpToNinetyNine) {
    EXPECT_EQ(ScrollToBottomButton::badgeText(0), QString());
    EXPECT_EQ(ScrollToBottomButton::badgeText(99), "99");
    EXPECT_EQ(ScrollToBottomButton::badgeText(100), "99+");
}

TEST(NewMessagesBannerTest, TheRightHandPartMarksReadAndTheRestOpens) {
    NewMessagesBanner banner(3, QStringLiteral("14:05"), QStringLiteral("2 May 2025"));
    banner.resize(700, 32);
    banner.show();
    EXPECT_EQ(banner.text(), "3 new messages since 14:05 on 2 May 2025");
    QSignalSpy opened(&banner, &NewMessagesBanner::openRequested);
    QSignalSpy markedRead(&banner, &NewMessagesBanner::markReadRequested);
    QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(690, 16));
    // This click lands 4 px left of the mark-read part, the one before it inside that part. One
    // signal of each kind shows that neither click counts as both.
    QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(banner.markReadArea().left() - 4, 16));
    EXPECT_EQ(markedRead.count(), 1);
    EXPECT_EQ(opened.count(), 1);
}

} // namespace
