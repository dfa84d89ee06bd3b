/*
 * Checks the tabletop's rules by calling free functions with fixed inputs, with no server behind
 * them. The functions that roll take their randomness as an argument, so the dice tests hand them
 * scripted faces and compare exact totals and texts. Several tests are tables of cases run through
 * one loop, with the case printed on failure. Turn order is tested on small encounters built by
 * the helpers at the top, and the last test paints into an image in memory and counts coloured
 * pixels.
 */
#include "core/models/user.h"
#include "features/dnd/utils/dice_expression.h"
#include "features/dnd/widgets/dice_animation.h"
#include "features/dnd/widgets/dice_box.h"
#include "features/dnd/widgets/game_channel_panel.h"
#include "features/dnd/widgets/initiative_bar.h"
#include "features/dnd/widgets/roll_dialog.h"
#include "features/dnd/widgets/whisper_listener.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// A source that answers the given faces in turn for dice of `sides` sides (each draw below the bound).
RandomSource faces(QList<qint64> values, qint64 sides) {
    // The position sits behind a shared pointer, so copies of the returned function go on through
    // one sequence instead of each starting again at the first face.
    auto index = std::make_shared<int>(0);
    return [values, index, sides]() -> quint32 {
        // The modulo starts the list over when more dice are drawn than faces were given, so a
        // single face can serve a thousand dice. The list must hold at least one value, or this
        // divides by zero.
        const qint64 face = values[(*index)++ % values.size()];
        Q_UNUSED(sides);
        // The roller adds one to a draw, so face 14 is handed out as 13. A face of 0 would wrap
        // round to the largest quint32.
        return quint32(face - 1);
    };
}

// Leaving out the initiative makes a participant who has yet to roll. The name is the id in
// capitals, the avatar is empty and the participant is no NPC.
EncounterParticipant participant(const QString& id, std::optional<qint64> initiative = std::nullopt) {
    return {id, id.toUpper(), QString(), initiative, false};
}

// Participants are named "a", "b", "c" in list order with initiatives 10, 11, 12, so a test can
// tell by the letter who holds the turn after the list has changed.
Encounter encounterOf(int count, qint64 active, qint64 round = 1) {
    Encounter encounter;
    encounter.started = true;
    encounter.activeIndex = active;
    encounter.round = round;
    for (int i = 0; i < count; ++i)
        encounter.participants << participant(QString(QChar(u'a' + i)), 10 + i);
    return encounter;
}

} // namespace

TEST(DiceExpressionTest, TermsAreReadLenientlyAndExplained) {
    struct Case {
        const char* expression;
        // The faces to hand out, which must also come back as the rolls in the same order.
        QList<qint64> dice;
        qint64 total;
        const char* breakdown;
        // Size of the last dice term that was accepted, or 0 if there was none. 0d6 rolls nothing
        // yet still sets it to 6, while 3d0 does not count as a term.
        qint64 lastDie;
    };
    // Spacing and case decide what a term is: "2 d6" splits into the constant 2 and a lone d6, so
    // face 4 gives 2 + 4 = 6, and "2D6" reads as the constants 2 and 6. A minus before dice lowers
    // the total but is not shown: -1d4 with face 3 totals -3 and prints 1d4:[3].
    const Case cases[] = {
        {"1d20+5", {14}, 19, "1d20:[14] +5", 20},
        {"1d20 + 5", {14}, 19, "1d20:[14] +5", 20},
        {"2d6 + 1d4 - 1", {3, 5, 2}, 9, "2d6:[3,5] 1d4:[2] \u22121", 4},
        {"2D6", {}, 8, "+2 +6", 0},
        {"2 d6", {4}, 6, "+2 1d6:[4]", 6},
        {"-1d4", {3}, -3, "1d4:[3]", 4},
        {"d8", {7}, 7, "1d8:[7]", 8},
        {"3d0+2", {}, 2, "+2", 0},
        {"0d6", {}, 0, "0d6:[]", 6},
        {"1d6 fire damage", {5}, 5, "1d6:[5]", 6},
        {"1d20+1d4", {10, 2}, 12, "1d20:[10] 1d4:[2]", 4},
        {"no dice here", {}, 0, "", 0},
        // Beyond the bounds a term counts for nothing, so a typo cannot freeze the app.
        {"999999999d6+1", {}, 1, "+1", 0},
        {"1d100000+1", {}, 1, "+1", 0},
        {"99999999999999999999999+1d4", {1}, 1, "1d4:[1]", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // An empty list marks a case that rolls nothing. It is swapped for a single 1 because the
        // modulo in faces() needs a value, and a die rolled by mistake would then show in the
        // total.
        const DiceExpressionRoll roll = rollExprFull(QString::fromUtf8(c.expression),
                                                     faces(c.dice.isEmpty() ? QList<qint64>{1} : c.dice, 0));
        EXPECT_EQ(roll.total, c.total);
        EXPECT_EQ(roll.breakdown, QString::fromUtf8(c.breakdown));
        EXPECT_EQ(roll.lastDieSize, c.lastDie);
        if (!c.dice.isEmpty()) {
            EXPECT_EQ(roll.rolls, c.dice);
        }
    }
    EXPECT_EQ(rollExpr("1d20+5", faces({14}, 20)),
              std::make_pair(qint64(19), QStringLiteral("1d20:[14] +5")));
}

// A sheet's expression comes from whoever wrote it: however many terms it holds, one roll reads
// a bounded number of them and rolls a bounded number of dice.
TEST(DiceExpressionTest, AWholeExpressionIsBoundedInTermsAndDice) {
    const auto repeated = [](const char* term, int times) {
        QStringList terms;
        for (int i = 0; i < times; ++i)
            terms << QString::fromLatin1(term);
        return terms.join(QLatin1Char('+'));
    };
    const struct {
        const char* name;
        QString expression;
        qint64 dice;
        qint64 total;
    } cases[] = {
        {"terms up to the bound all count", repeated("1", kMaxExpressionTerms), 0, kMaxExpressionTerms},
        {"terms past the bound are not read", repeated("1", 100'000), 0, kMaxExpressionTerms},
        {"dice up to the bound all roll", repeated("100d6", 10), 1000, 1000},
        {"past the dice bound dice are skipped and constants still count", repeated("100d6", 11) + "+1d4+2",
         1000, 1002},
        {"many full terms roll no more than the bound", repeated("100d1000", 100'000), 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each die shows 1, so the total is the number of dice plus the constants. Eleven times
        // 100d6 gives 1000 from the first ten terms; the eleventh and the 1d4 are skipped, and the
        // constant 2 makes 1002.
        const DiceExpressionRoll roll = rollExprFull(c.expression, faces({1}, 0));
        EXPECT_EQ(roll.rolls.size(), c.dice);
        EXPECT_EQ(roll.total, c.total);
    }
}

TEST(DiceExpressionTest, ASeedReplaysTheSameDiceWithinTheirFaces) {
    // Each roll gets its own source, so both begin at the start of the seeded sequence.
    const DiceExpressionRoll first = rollExprFull("10d6 + 4d20", seededDiceRandom(42));
    const DiceExpressionRoll again = rollExprFull("10d6 + 4d20", seededDiceRandom(42));
    EXPECT_EQ(first.rolls, again.rolls);
    // Stops the test here if the list is short, since the loop below indexes all 14 entries.
    ASSERT_EQ(first.rolls.size(), 14);
    for (int i = 0; i < 14; ++i) {
        EXPECT_GE(first.rolls[i], 1);
        // Rolls keep the order of the terms, so the first ten are d6 and the last four are d20.
        EXPECT_LE(first.rolls[i], i < 10 ? 6 : 20);
    }
    EXPECT_NE(first.rolls, rollExprFull("10d6 + 4d20", seededDiceRandom(43)).rolls);
}

// The second argument is 1 for advantage, -1 for disadvantage and 0 for a plain roll. With either
// of the first two, two dice are thrown for each one asked for, and neighbours form a pair. The
// flags mark the kept die, and only kept dice count: 9 + 12 + 20 = 41.
TEST(DiceBoxRollTest, PairsKeepTheBetterOrWorseDieAndTheTextShowsTheKeptOnes) {
    // Advantage with three dice: six thrown, the higher of each pair kept, the first on a tie.
    const DiceBoxRoll advantage = rollDiceBox(3, 1, 20, faces({4, 9, 12, 12, 20, 1}, 20));
    EXPECT_EQ(advantage.shown, (QList<qint64>{4, 9, 12, 12, 20, 1}));
    EXPECT_EQ(advantage.flags, (QList<bool>{false, true, true, false, true, false}));
    EXPECT_EQ(advantage.kept, (QList<qint64>{9, 12, 20}));
    EXPECT_EQ(advantage.label, "3×d20 ⬆");
    EXPECT_EQ(diceBoxChatText("Aria", advantage), "🎲 **Aria** · 3×d20 ⬆: **41**  ([9, 12, 20])");

    // A tie keeps the first die here too. Without a name the text opens with the label, and a
    // single kept die is not repeated in brackets.
    const DiceBoxRoll disadvantage = rollDiceBox(1, -1, 20, faces({7, 7}, 20));
    EXPECT_EQ(disadvantage.flags, (QList<bool>{true, false}));
    EXPECT_EQ(diceBoxChatText(std::nullopt, disadvantage), "🎲 d20 ⬇: **7**");

    const DiceBoxRoll three = rollDiceBox(3, 0, 6, faces({4, 2, 5}, 6));
    EXPECT_EQ(diceBoxChatText("Aria", three), "🎲 **Aria** · 3×d6: **11**  ([4, 2, 5])");
    EXPECT_EQ(diceBoxChatText(std::nullopt, rollDiceBox(1, 0, 20, faces({14}, 20))), "🎲 d20: **14**");
}

// The index moves on by one and wraps at the number of participants, and the wrap is what raises
// the round. A lone participant therefore starts a new round with each turn: index 0 in round 4
// becomes index 0 in round 5.
TEST(InitiativeRulesTest, NextTurnWrapsIntoTheNextRound) {
    struct Case {
        int count;
        qint64 active;
        qint64 round;
        qint64 nextActive;
        qint64 nextRound;
    };
    const Case cases[] = {{3, 0, 1, 1, 1}, {3, 1, 1, 2, 1}, {3, 2, 1, 0, 2}, {1, 0, 4, 0, 5}};
    for (const Case& c : cases) {
        const Encounter next = advanceTurn(encounterOf(c.count, c.active, c.round));
        EXPECT_EQ(next.activeIndex, c.nextActive) << c.count << " " << c.active;
        EXPECT_EQ(next.round, c.nextRound);
        EXPECT_TRUE(next.started);
        EXPECT_EQ(next.participants.size(), c.count);
    }
}

TEST(InitiativeRulesTest, RemovingAParticipantKeepsTheActiveOneActive) {
    struct Case {
        int count;
        qint64 active;
        int removed;
        qint64 nextActive;
        // Id found at the new index. Checking it beside the index shows that the turn stayed with
        // the right participant, not just that the number moved.
        QString nowActive;
    };
    const Case cases[] = {
        {3, 2, 0, 1, "c"}, // before the active one: it moves down with its turn
        {3, 1, 1, 1, "c"}, // the active one: the next takes its place
        {3, 0, 2, 0, "a"}, // after it: nothing moves
        {3, 2, 2, 0, "a"}, // the active last one: the first is next
    };
    for (const Case& c : cases) {
        const std::optional<Encounter> rest =
            withoutParticipant(encounterOf(c.count, c.active, 2), c.removed);
        ASSERT_TRUE(rest);
        EXPECT_EQ(rest->participants.size(), c.count - 1);
        EXPECT_EQ(rest->activeIndex, c.nextActive) << c.active << " " << c.removed;
        EXPECT_EQ(rest->participants[int(rest->activeIndex)].characterId, c.nowActive);
        // The round stays put even when the active last participant leaves and the turn falls to
        // the first one; only advanceTurn raises it in these tests.
        EXPECT_EQ(rest->round, 2);
    }
    // Removing the only participant gives no encounter at all, not an empty one.
    EXPECT_EQ(withoutParticipant(encounterOf(1, 0), 0), std::nullopt);
}

// A roll is pending while the participant has no initiative, so "done" with its 12 is left out.
// With a user given, only that user's characters remain; without one, all pending participants
// come back in encounter order.
TEST(InitiativeRulesTest, PendingRollsAndTheirAnnouncement) {
    Encounter encounter = encounterOf(0, 0);
    encounter.participants = {participant("mine"), participant("theirs"), participant("gone"),
                              participant("done", 12)};
    const auto character = [](const char* id, const char* owner, qint64 dex) {
        return Character::fromJson(
            {{"id", id}, {"owner_user_id", owner}, {"data", {{"abilities", {{"dex", dex}}}}}});
    };
    // "gone" has no character here. It is therefore not offered to "u1", and in the full list its
    // modifier falls back to 0.
    const QList<Character> listed{character("mine", "u1", 16), character("theirs", "u2", 7),
                                  character("done", "u1", 10)};
    const QList<PendingRoll> mine = pendingRolls(encounter, listed, QStringLiteral("u1"));
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].participant.characterId, "mine");
    EXPECT_EQ(mine[0].modifier, 3);
    const QList<PendingRoll> all = pendingRolls(encounter, listed, std::nullopt);
    ASSERT_EQ(all.size(), 3);
    // Dexterity 7 gives (7 - 10) / 2 = -1.5, which is rounded down to -2.
    EXPECT_EQ(all[1].modifier, -2);
    EXPECT_EQ(all[2].participant.characterId, "gone");
    EXPECT_EQ(all[2].modifier, 0);

    EXPECT_EQ(initiativeAnnouncement("Aria", 15, -1), "🎲 **Aria** · Initiative: **14**  (d20: 15 − 1)");
    EXPECT_EQ(initiativeAnnouncement("Aria", 9, 0), "🎲 **Aria** · Initiative: **9**  (d20: 9 + 0)");
    EXPECT_EQ(initiativeAnnouncement("Aria", 20, 3), "🎲 **Aria** · Initiative: **23**  (d20: 20 + 3)");
}

TEST(RollDialogRulesTest, BonusAndFormula) {
    // Spaces round the number are allowed, and text that is no whole number counts as 0. So does
    // 99999999999, although the qint64 result could hold it.
    const std::pair<const char*, qint64> bonuses[] = {{"+3", 3},  {"-2", -2}, {" 4 ", 4}, {"abc", 0},
                                                      {"1.5", 0}, {"", 0},    {"3d6", 0}, {"99999999999", 0}};
    for (const auto& [text, value] : bonuses)
        EXPECT_EQ(parseSignedBonus(text), value) << text;
    // The sign is written apart from the number, so -1 gives a typographic minus and 1, and a
    // bonus of 0 is still shown.
    EXPECT_EQ(d20Formula(5), "1d20 + 5");
    EXPECT_EQ(d20Formula(0), "1d20 + 0");
    EXPECT_EQ(d20Formula(-1), "1d20 − 1");
}

TEST(GamePanelRulesTest, LevelUpHintAndSheetSize) {
    const auto withXp = [](const char* data) {
        return Character::fromJson({{"id", "c"}, {"data", Json::parse(data)}});
    };
    // The hint compares the level earned by experience with the level on the sheet. At level 1 it
    // starts at exactly 300 points, never shows for an NPC, and a sheet without "xp" shows none.
    EXPECT_TRUE(showsLevelUp(withXp(R"({"xp": 300, "level": 1})")));
    EXPECT_FALSE(showsLevelUp(withXp(R"({"xp": 299, "level": 1})")));
    EXPECT_FALSE(showsLevelUp(withXp(R"({"xp": 300, "level": 1, "is_npc": true})")));
    EXPECT_FALSE(showsLevelUp(withXp(R"({"level": 1})")));
    EXPECT_TRUE(showsLevelUp(withXp(R"({"xp": 6500.5, "level": 4})")));
    EXPECT_EQ(earnedLevel(0), 1);
    EXPECT_EQ(earnedLevel(355000), 20);
    EXPECT_EQ(earnedLevel(-50), 1);
    EXPECT_TRUE(sheetFillsScreen(QSize(599, 900)));
    EXPECT_EQ(sheetDialogSize(QSize(599, 900)), QSize(599, 900));
    // The dialog leaves 32 px in each direction and is capped at 860 by 640. A 700 by 500 window
    // gives 668 by 468, while 1000 by 800 would give 968 by 768 and hits both caps.
    EXPECT_EQ(sheetDialogSize(QSize(1000, 800)), QSize(860, 640));
    EXPECT_EQ(sheetDialogSize(QSize(700, 500)), QSize(668, 468));
}

TEST(WhisperRulesTest, TheNoticeDropsBoldMarksAndNamesTheSender) {
    EXPECT_EQ(whisperNoticeText("Mira", "**Nat 20!**"), "🤫 Mira: Nat 20!");
    EXPECT_EQ(whisperNoticeText("Mira", "a *soft* word"), "🤫 Mira: a *soft* word");
    EXPECT_EQ(whisperNoticeText("Mira", QString()), "🤫 Mira: ");
    User named;
    named.username = "mira";
    // The display name wins once it is set, the username stands in for it, and a missing user is
    // shown as a question mark.
    EXPECT_EQ(whisperSenderName(named), "mira");
    named.displayName = "Mira";
    EXPECT_EQ(whisperSenderName(named), "Mira");
    EXPECT_EQ(whisperSenderName(std::nullopt), "?");
}

TEST(DiceAnimationTest, TheTimelinePopsFadesAndSettles) {
    EXPECT_DOUBLE_EQ(diceScaleAt(0.2), 1.0);
    EXPECT_DOUBLE_EQ(diceScaleAt(0.5), 0.82);
    EXPECT_DOUBLE_EQ(diceScaleAt(0.75), 1.0);
    // Here the scale has shot a quarter past its way from 0.82 to 1: 0.82 + 0.18 × 1.25 = 1.045.
    EXPECT_NEAR(diceScaleAt(0.55), 1.045, 1e-9); // the elastic overshoot
    EXPECT_DOUBLE_EQ(diceOpacityAt(0.85), 1.0);
    // The fade runs from 0.85 to 1.0, so 0.925 is its midpoint.
    EXPECT_NEAR(diceOpacityAt(0.925), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(diceOpacityAt(1.0), 0.0);
    EXPECT_NEAR(diceAngleAt(0.25), 1.5 * 3.14159265358979, 1e-9);
    // The spin must end at exactly 0, or the die would come to rest tilted.
    EXPECT_DOUBLE_EQ(diceAngleAt(0.5), 0.0);

    DiceOverlayFrame frame{{4, 9}, {false, true}, 20, "d20 ⬆", 0.3, 9, 2};
    EXPECT_EQ(diceCaption(frame), "d20 ⬆");
    // Past the halfway point the total joins the caption, so the result is not given away while
    // the dice still turn.
    frame.t = 0.6;
    EXPECT_EQ(diceCaption(frame), "d20 ⬆  = 9");
    // A single die has its total on its face, so the caption stays without it even late in the
    // timeline.
    DiceOverlayFrame single{{14}, {true}, 20, "d20", 0.9, 14, 1};
    EXPECT_EQ(diceCaption(single), "d20");
}

TEST(DiceAnimationTest, ACriticalDieIsGreenAndAFumbleRed) {
    // Paints one die at 0.8, after the pop has settled at 0.75 and before the fade starts at 0.85,
    // so size and colour are at their full values.
    const auto paintedColour = [](qint64 face, qint64 sides) {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        paintDiceOverlay(painter, image.rect(),
                         DiceOverlayFrame{{face}, {true}, sides, QString(), 0.8, face, 1});
        painter.end();
        // The die's border, left of its centre: 64 px wide, centred, above the caption.
        int greenish = 0;
        int reddish = 0;
        for (int y = 60; y < 220; ++y)
            for (int x = 160; x < 240; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Each comparison adds 0 or 1. Testing two channels together keeps white and grey
                // out, because their red and green are equally high.
                greenish += c.green() > 150 && c.red() < 120;
                reddish += c.red() > 180 && c.green() < 90;
            }
        return std::make_pair(greenish, reddish);
    };
    const auto crit = paintedColour(20, 20);
    const auto fumble = paintedColour(1, 20);
    // The same face on a d100 gets neither colour, so the number of sides counts as well as the
    // face.
    const auto plain = paintedColour(20, 100);
    EXPECT_GT(crit.first, 50);
    EXPECT_LT(crit.second, 10);
    EXPECT_GT(fumble.second, 50);
    EXPECT_LT(plain.first, 10);
    EXPECT_LT(plain.second, 10);
}
