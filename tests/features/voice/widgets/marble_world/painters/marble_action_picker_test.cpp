/*
 * Drives the picker through its public calls and checks the step, the chosen cities and the orders
 * that come out. `Game` stands in for the world: its rules read the garrisons and sources live,
 * and append each order to `orders` as text. A press opens or closes an action, taps choose a
 * source and then a target, and an amount step follows when there is more than one unit to choose
 * from. `sync` is called after the world changed, to drop choices that no longer hold.
 */
#include "features/voice/widgets/marble_world/marble_action_picker.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

using Step = MarbleActionStep;

// Cities 0 to 3 are ours (garrisons in `garrison`), 4 and 5 the enemy's; moves go among ours,
// attacks from 0 and 1 to 4 and 5.
struct Game {
    // The picker lets a city send its garrison less one, so these give maxima of 9, 1, 4 and 0:
    // one city with room, two without, and one in between.
    QMap<qint64, qint64> garrison{{0, 10}, {1, 2}, {2, 5}, {3, 1}};
    qint64 musterMax = 6;
    QSet<qint64> sources{0, 1, 2, 3};
    std::vector<QString> orders;

    // The lambdas capture `this`, so the Game must stay where it is and outlive the picker. The
    // tests declare it first, which destroys it last.
    MarbleActionRules rules() {
        MarbleActionRules r;
        r.moveSources = [this] { return sources; };
        r.moveTargets = [this](qint64 from) {
            // A copy, so that removing `from` leaves the game's own sources untouched.
            QSet<qint64> targets = sources;
            targets.remove(from);
            return targets;
        };
        r.movePath = [](qint64 a, qint64 b) { return std::optional(std::vector<qint64>{a, b}); };
        // Intersected with the live sources, so a city taken out of `sources` stops being an
        // attack source too.
        r.attackSources = [this] { return sources & QSet<qint64>{0, 1}; };
        r.attackTargets = [](qint64) { return QSet<qint64>{4, 5}; };
        r.attackPath = [](qint64 a, qint64 b) { return std::optional(std::vector<qint64>{a, b}); };
        r.musterCities = [this] { return sources; };
        r.musterMax = [this] { return musterMax; };
        // A city without an entry, such as 4 or 5, reads as 0 and is not inserted.
        r.garrisonOf = [this](qint64 c) { return garrison.value(c); };
        r.cityName = [](qint64 c) { return QString("City %1").arg(c); };
        // An order without a number means the whole available amount and is written as "all".
        auto count = [](std::optional<qint64> n) { return n ? QString::number(*n) : QString("all"); };
        r.onMove = [this, count](qint64 a, qint64 b, auto n) {
            orders.push_back(QString("move %1>%2 %3").arg(a).arg(b).arg(count(n)));
        };
        r.onAttack = [this, count](qint64 a, qint64 b, auto n) {
            orders.push_back(QString("attack %1>%2 %3").arg(a).arg(b).arg(count(n)));
        };
        r.onMuster = [this, count](qint64 c, auto n) {
            orders.push_back(QString("muster %1 %2").arg(c).arg(count(n)));
        };
        return r;
    }
};

TEST(MarbleActionPickerTest, TheTransitionTable) {
    struct Row {
        const char* name;
        std::function<void(MarbleActionPicker&)> events;
        Step step;
        // Both are empty when idle. A muster has no source and keeps its city in `to`.
        std::optional<qint64> from;
        std::optional<qint64> to;
        std::vector<QString> orders;
    };
    const std::vector<Row> rows = {
        {"move opens", [](auto& p) { p.pressMove(); }, Step::moveFrom, {}, {}, {}},
        {"move again closes",
         [](auto& p) {
             p.pressMove();
             p.pressMove();
         },
         Step::idle,
         {},
         {},
         {}},
        {"another action switches",
         [](auto& p) {
             p.pressMove();
             p.tapCity(0);
             // The source chosen for the move must not carry over into the attack.
             p.pressAttack();
         },
         Step::attackFrom,
         {},
         {},
         {}},
        {"a source",
         [](auto& p) {
             p.pressAttack();
             p.tapCity(0);
         },
         Step::attackTo,
         0,
         {},
         {}},
        {"no source ignored",
         [](auto& p) {
             p.pressAttack();
             // City 4 is the enemy's and so no attack source: the tap changes nothing.
             p.tapCity(4);
         },
         Step::attackFrom,
         {},
         {},
         {}},
        {"a target with room opens the amount",
         [](auto& p) {
             p.pressAttack();
             p.tapCity(0);
             // Garrison 10 allows up to 9, so there is an amount to choose and no order goes out
             // yet.
             p.tapCity(4);
         },
         Step::attackAmount,
         0,
         4,
         {}},
        {"a target from a garrison of two sends at once",
         [](auto& p) {
             p.pressAttack();
             p.tapCity(1);
             // Garrison 2 leaves a maximum of 1: with nothing to choose, the amount step is
             // skipped.
             p.tapCity(5);
         },
         Step::idle,
         {},
         {},
         {"attack 1>5 all"}},
        {"tapping the source goes back",
         [](auto& p) {
             p.pressAttack();
             p.tapCity(0);
             p.tapCity(4);
             // Tapped from the amount step, the source clears the target as well as itself.
             p.tapCity(0);
         },
         Step::attackFrom,
         {},
         {},
         {}},
        {"another source switches",
         [](auto& p) {
             p.pressAttack();
             p.tapCity(0);
             // City 1 is a source and not a target of attacks, so the tap replaces city 0 and the
             // target is still to be chosen.
             p.tapCity(1);
         },
         Step::attackTo,
         1,
         {},
         {}},
        {"a move from a garrison of one",
         [](auto& p) {
             p.pressMove();
             p.tapCity(3);
             // Garrison 1 less one is 0, yet the order still goes out, as "all" and without an
             // amount step.
             p.tapCity(2);
         },
         Step::idle,
         {},
         {},
         {"move 3>2 all"}},
        {"muster with room",
         [](auto& p) {
             p.pressMuster();
             // The muster limit of 6 opens the amount step here, not the city's garrison of 5.
             p.tapCity(2);
         },
         Step::musterAmount,
         {},
         2,
         {}},
        {"muster again closes",
         [](auto& p) {
             p.pressMuster();
             p.tapCity(2);
             p.pressMuster();
         },
         Step::idle,
         {},
         {},
         {}},
        {"confirm sends and idles",
         [](auto& p) {
             p.pressMove();
             p.tapCity(0);
             p.tapCity(2);
             // 4 is below the maximum of 9, so the order carries the number and not "all".
             p.setAmount(4);
             p.confirm();
         },
         Step::idle,
         {},
         {},
         {"move 0>2 4"}},
        {"cancel",
         [](auto& p) {
             p.pressMove();
             p.tapCity(0);
             p.cancel();
         },
         Step::idle,
         {},
         {},
         {}},
    };
    for (const Row& row : rows) {
        // A fresh game and picker for each row, so orders and choices cannot leak from one row
        // into the next.
        Game game;
        MarbleActionPicker picker(game.rules());
        row.events(picker);
        EXPECT_EQ(picker.step(), row.step) << row.name;
        EXPECT_EQ(picker.from(), row.from) << row.name;
        EXPECT_EQ(picker.to(), row.to) << row.name;
        EXPECT_EQ(game.orders, row.orders) << row.name;
    }
}

TEST(MarbleActionPickerTest, AmountsFractionsAndAll) {
    Game game;
    game.garrison[0] = 11; // maximum 10
    MarbleActionPicker picker(game.rules());
    QSignalSpy changes(&picker, &MarbleActionPicker::changed);
    picker.setAmount(3);
    EXPECT_EQ(changes.count(), 0); // outside an amount step
    picker.pressAttack();
    picker.tapCity(0);
    picker.tapCity(4);
    // An amount step starts with all, and `amount` then reports the maximum.
    EXPECT_TRUE(picker.all());
    EXPECT_EQ(picker.amount(), 10);
    EXPECT_EQ(picker.fractionOf(0.25), 3); // 2.5 rounds up
    EXPECT_EQ(picker.fractionOf(0.5), 5);
    EXPECT_EQ(picker.fractionOf(0.75), 8);
    picker.setFraction(0.5);
    EXPECT_FALSE(picker.all());
    EXPECT_EQ(picker.amount(), 5);
    // Setting the amount it already has must not signal again.
    const int before = changes.count();
    picker.setAmount(5);
    EXPECT_EQ(changes.count(), before);
    picker.tapCity(4); // the same target keeps the amount
    EXPECT_EQ(picker.amount(), 5);
    picker.tapCity(5); // another target starts again with all
    EXPECT_TRUE(picker.all());
    picker.setAmount(7);
    game.garrison[0] = 5; // the garrison drops: the amount follows the new maximum
    // No `sync` is needed: the maximum is read from the rules at each call. The chosen 7 is above
    // the new 4, so it is cut to 4 and counts as all.
    EXPECT_EQ(picker.amountMax(), 4);
    EXPECT_EQ(picker.amount(), 4);
    EXPECT_TRUE(picker.all());
    // The full fraction counts as all, so the order goes out without a number.
    picker.setFraction(1.0);
    picker.confirm();
    EXPECT_EQ(game.orders, std::vector<QString>{"attack 0>5 all"});

    // A muster limit of 1 sends at once, although city 2 has a garrison of 5.
    game.musterMax = 1;
    picker.pressMuster();
    picker.tapCity(2);
    EXPECT_EQ(picker.step(), Step::idle);
    EXPECT_EQ(game.orders.back(), "muster 2 all");
}

TEST(MarbleActionPickerTest, SyncDropsWhatIsNoLongerValid) {
    Game game;
    MarbleActionPicker picker(game.rules());
    QSignalSpy changes(&picker, &MarbleActionPicker::changed);
    // Closing an idle picker changes nothing and so stays silent.
    picker.sync(false);
    EXPECT_EQ(changes.count(), 0);
    picker.pressAttack();
    picker.tapCity(0);
    // Only the source is lost, so the attack stays open and falls back to choosing one.
    game.sources.remove(0);
    picker.sync(true);
    EXPECT_EQ(picker.step(), Step::attackFrom);
    game.sources.insert(0);
    picker.tapCity(0);
    picker.tapCity(4);
    const int before = changes.count();
    picker.sync(true);
    EXPECT_EQ(picker.step(), Step::attackAmount);
    EXPECT_EQ(changes.count(), before + 1); // the amount views re-read the maximum
    // With `false` the action closes even though its cities are still valid.
    picker.sync(false);
    EXPECT_EQ(picker.step(), Step::idle);
}

} // namespace
} // namespace belmiq
