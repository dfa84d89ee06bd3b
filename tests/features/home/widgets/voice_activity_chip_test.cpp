/*
 * Checks a voice chip and the card it opens on hover, from the text lines up to the painted
 * pixels. The table cases and the placement case call static functions and compare literal
 * results, so they need no widget. The hover cases build a real chip, send it made-up enter and
 * leave events, and move a manual clock by hand, so no real pointer or real delay is involved. The
 * picture case adds animated avatars whose frames are stepped with that same clock.
 */
#include "core/utils/clock.h"
#include "features/home/widgets/voice_activity_chip.h"
#include "tests/support/case_name.h"
#include "tests/support/moving_pictures.h"
#include "tests/support/wait.h"

#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::looksLike;
using testing::MovingPictures;
using testing::NamedCase;
using testing::repaintsOnNextFrame;
using testing::waitUntil;
using Kind = VoiceActivityLine::Kind;

// Names run from p1 up to the count, so an expected card shows both who was kept and in what
// order. A count of 0 gives an empty list.
QList<Json> people(int count) {
    QList<Json> list;
    for (int i = 1; i <= count; ++i)
        list.append(Json{{"username", "p" + std::to_string(i)}, {"avatar_url", ""}});
    return list;
}

struct LinesCase {
    std::string name;
    QHash<QString, QList<Json>> presence;
    QHash<QString, QString> names;
    QList<VoiceActivityLine> expected;
};

class ChipLinesTest : public ::testing::TestWithParam<LinesCase> {};

// QHash promises no iteration order, so the last case, which lists v2 before v1, passes reliably
// only if cardLines orders the ids itself.
TEST_P(ChipLinesTest, ListsEachChannelAndWhoIsInIt) {
    EXPECT_EQ(VoiceActivityChip::cardLines(GetParam().presence, GetParam().names), GetParam().expected);
}

const VoiceActivityLine lounge{Kind::channel, "Lounge", {}};
VoiceActivityLine person(const QString& name, const QString& avatar = {}) {
    return {Kind::person, name, avatar};
}

// The first two cases sit on either side of the cut-off. Four people take four lines; five keep p1
// to p3 and fold the other two into "and 2 more", which is again four lines under the channel.
INSTANTIATE_TEST_SUITE_P(
    Cards, ChipLinesTest,
    ::testing::Values(
        LinesCase{"four people are all shown",
                  {{"v1", people(4)}},
                  {{"v1", "Lounge"}},
                  {lounge, person("p1"), person("p2"), person("p3"), person("p4")}},
        LinesCase{"five people show three and a count",
                  {{"v1", people(5)}},
                  {{"v1", "Lounge"}},
                  {lounge, person("p1"), person("p2"), person("p3"), {Kind::more, "and 2 more", {}}}},
        LinesCase{"a channel without a name shows its id",
                  {{"v9", people(1)}},
                  {},
                  {{Kind::channel, "v9", {}}, person("p1")}},
        LinesCase{"an entry without a name shows a question mark",
                  {{"v1", {Json{{"avatar_url", "https://a.example/x.png"}}}}},
                  {{"v1", "Lounge"}},
                  {lounge, person("?", "https://a.example/x.png")}},
        LinesCase{"channels follow one another in id order",
                  {{"v2", people(1)}, {"v1", people(1)}},
                  {{"v1", "Lounge"}, {"v2", "Stage"}},
                  {lounge, person("p1"), {Kind::channel, "Stage", {}}, person("p1")}}),
    NamedCase{});

TEST(VoiceActivityChipPlacement, TheCardOpensBesideTheChipAwayFromTheRail) {
    const QRect chip(100, 50, 18, 18); // centre y 58.5 -> 58
    const QSize card(200, 40);
    // The chip covers x 100 up to 118, so 126 leaves a gap of 8. Half the card's height of 40
    // taken from centre 58 gives y 38.
    EXPECT_EQ(VoiceActivityChip::cardPosition(chip, card, Qt::LeftToRight), QPoint(126, 38));
    // Mirrored, the same gap gives 100 - 8 - 200 = -108. The negative x is expected as it stands,
    // not clamped to 0.
    EXPECT_EQ(VoiceActivityChip::cardPosition(chip, card, Qt::RightToLeft), QPoint(-108, 38));
}

class ChipHoverTest : public ::testing::Test {
protected:
    // The clock is a fixture member, so it outlives each chip made in a test body, and it is
    // uninstalled before it is destroyed.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    static void enter(QWidget* widget) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // sendEvent runs the handlers before it returns, so a test can check the card on the very
        // next line.
        QCoreApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }

    ManualClock clock;
};

TEST_F(ChipHoverTest, TheCardStaysWhileThePointerMovesOnToItAndGoes150MsAfterLeavingBoth) {
    VoiceActivityChip chip({{"v1", people(2)}}, {{"v1", "Lounge"}});
    chip.show();
    enter(&chip);
    ASSERT_TRUE(chip.isCardShown());
    const int width = chip.card()->width();
    EXPECT_GE(width, VoiceActivityCard::kMinWidth);
    EXPECT_LE(width, VoiceActivityCard::kMaxWidth);

    leave(&chip);
    clock.advance(100);
    // Only 100 ms of the delay have passed, so the card is still there to be entered. The 200 ms
    // that follow would take the total to 300, well past the delay, so the card survives only if
    // entering it cancelled the pending hide.
    enter(chip.card());
    clock.advance(200);
    EXPECT_TRUE(chip.isCardShown());

    leave(chip.card());
    // Stops one millisecond short, then adds the last one, which pins the delay exactly and shows
    // that it is counted afresh from leaving the card.
    clock.advance(VoiceActivityChip::kHideDelayMs - 1);
    EXPECT_TRUE(chip.isCardShown());
    clock.advance(1);
    EXPECT_FALSE(chip.isCardShown());
}

TEST_F(ChipHoverTest, AnOpenCardShowsNewPresenceAtOnce) {
    VoiceActivityChip chip({{"v1", people(1)}}, {{"v1", "Lounge"}});
    chip.show();
    enter(&chip);
    chip.setPresence({{"v1", people(6)}}, {{"v1", "Lounge"}});
    // Six people give the channel line, p1 to p3 and one line for the other three: five lines in
    // all.
    ASSERT_EQ(chip.card()->lines().size(), 5);
    EXPECT_EQ(chip.card()->lines().last().text, u"and 3 more");
}

TEST_F(ChipHoverTest, ARightToLeftCardOpensLeftOfTheChip) {
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    host.resize(300, 100);
    // The host owns the chip and deletes it, and the chip takes its right-to-left direction from
    // the host.
    auto* chip = new VoiceActivityChip({{"v1", people(1)}}, {{"v1", "Lounge"}}, &host);
    chip->move(250, 40);
    host.show();
    enter(chip);
    ASSERT_TRUE(chip->isCardShown());
    EXPECT_LT(chip->card()->geometry().right(), chip->mapToGlobal(QPoint(0, 0)).x());
}

TEST_F(ChipHoverTest, TheCardShowsPeoplesPicturesFromTheImageStoreAndRepaintsAsTheyMove) {
    MovingPictures pictures;
    const QString url = pictures.moving(QStringLiteral("ada"), {Qt::red, Qt::green, Qt::blue});
    const QList<Json> twice{Json{{"username", "ada"}, {"avatar_url", url.toStdString()}},
                            Json{{"username", "ada's echo"}, {"avatar_url", url.toStdString()}}};
    VoiceActivityChip chip({{"v1", twice}}, {{"v1", "Lounge"}});
    chip.show();
    // Moves to the next multiple of the whole three-frame cycle, so that red is the current frame.
    // With a frame of 100 ms and a clock at 250, for example, it would advance 50, to 300.
    clock.advance(3 * MovingPictures::kFrameMs - clock.monotonicMs() % (3 * MovingPictures::kFrameMs));
    enter(&chip);
    ASSERT_TRUE(chip.isCardShown());
    VoiceActivityCard& card = *chip.card();
    // The first person's avatar: below the channel line, after the indent.
    const QPoint avatar(10 + 22 + 9, 10 + 22 + 3 + 9);
    // The picture arrives some time after the card opens, so the pixel is polled. The manual clock
    // stands still meanwhile, which keeps the animation on red.
    ASSERT_TRUE(waitUntil([&] { return looksLike(card.grab().toImage().pixelColor(avatar), Qt::red); }));
    EXPECT_EQ(pictures.asked, (QHash<QString, int>{{url, 1}})) << "one download for both lines";
    EXPECT_TRUE(repaintsOnNextFrame(card, clock));
    EXPECT_TRUE(looksLike(card.grab().toImage().pixelColor(avatar), Qt::green));
}

} // namespace
} // namespace belmiq
