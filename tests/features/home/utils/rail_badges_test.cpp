/*
 * Checks three pure decisions about badges: the one on a server tile, the unread text on the home
 * button and the user's own voice state. Each is a table of cases: a struct holds a name, the
 * inputs and the expected result, a parameterised test makes one call and compares, and the
 * instantiation lists the rows. Most of the rows are about precedence, so they set several
 * competing inputs at once and expect a single winner. NamedCase is handed to GoogleTest as the
 * name generator.
 */
#include "features/home/utils/rail_badges.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace belmiq;
using belmiq::testing::NamedCase;
using Kind = TileBadge::Kind;

namespace {

struct BadgeCase {
    std::string name;
    std::optional<QString> removalReason; // none: not removed; "": a record without a reason
    int mentions;
    bool unread;
    TileBadge expected;

    // GoogleTest finds this through argument-dependent lookup when it prints a parameter. Without
    // it a failure would show the struct as raw bytes.
    friend void PrintTo(const BadgeCase& c, std::ostream* out) { *out << c.name; }
};

class TileBadgeTest : public ::testing::TestWithParam<BadgeCase> {};

} // namespace

TEST_P(TileBadgeTest, TakesTheFirstThatApplies) {
    const BadgeCase& c = GetParam();
    // The record stays empty for a reason of "", yet its address is still passed below. That keeps
    // "removed, reason unknown" apart from "not removed", which passes nullptr.
    RemovalRecord removal;
    if (c.removalReason && !c.removalReason->isEmpty())
        removal.insert(QStringLiteral("reason"), *c.removalReason);
    EXPECT_EQ(tileBadge(c.removalReason ? &removal : nullptr, c.mentions, c.unread), c.expected);
}

// The kick and ban rows also carry 3 mentions and the unread flag, so they fail if either is
// looked at before the removal. The 250 row would fail if the cap of the home badge were applied
// here too.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileBadgeTest,
    ::testing::Values(BadgeCase{"a kick outranks mentions", "kick", 3, true, {Kind::kicked}},
                      BadgeCase{"a ban shows the ban", "ban", 3, true, {Kind::banned}},
                      BadgeCase{"a removal without a reason is a kick", "", 0, false, {Kind::kicked}},
                      BadgeCase{"mentions show in full, uncapped", std::nullopt, 250, true, {Kind::mentions, 250}},
                      BadgeCase{"unread without mentions is a dot", std::nullopt, 0, true, {Kind::unreadDot}},
                      BadgeCase{"nothing", std::nullopt, 0, false, {Kind::none}}),
    NamedCase());

namespace {

// An expected value of nullopt means no badge at all, which is different from an empty text.
struct HomeBadgeCase {
    std::string name;
    qint64 unread;
    bool showHome;
    std::optional<QString> expected;

    friend void PrintTo(const HomeBadgeCase& c, std::ostream* out) { *out << c.name; }
};

class HomeBadgeTest : public ::testing::TestWithParam<HomeBadgeCase> {};

} // namespace

TEST_P(HomeBadgeTest, CapsAt99) {
    EXPECT_EQ(homeBadgeText(GetParam().unread, GetParam().showHome), GetParam().expected);
}

// 99 and 100 sit on both sides of the cap: "99" is still exact, 100 turns into "99+". The last row
// repeats 150 with home shown, so only the flag can explain the missing text.
INSTANTIATE_TEST_SUITE_P(Cases, HomeBadgeTest,
                         ::testing::Values(HomeBadgeCase{"nothing unread", 0, false, std::nullopt},
                                           HomeBadgeCase{"one", 1, false, QStringLiteral("1")},
                                           HomeBadgeCase{"99 in full", 99, false, QStringLiteral("99")},
                                           HomeBadgeCase{"100 capped", 100, false, QStringLiteral("99+")},
                                           HomeBadgeCase{"150 capped", 150, false, QStringLiteral("99+")},
                                           HomeBadgeCase{"home shown hides any count", 150, true, std::nullopt}),
                         NamedCase());

namespace {

struct VoiceCase {
    std::string name;
    OwnVoiceFlags flags;
    OwnVoiceBadge expected;

    friend void PrintTo(const VoiceCase& c, std::ostream* out) { *out << c.name; }
};

class OwnVoiceBadgeTest : public ::testing::TestWithParam<VoiceCase> {};

} // namespace

TEST_P(OwnVoiceBadgeTest, ShowsTheOwnMicrophone) {
    EXPECT_EQ(ownVoiceBadge(GetParam().flags), GetParam().expected);
}

// Flags left out of a braced list keep their defaults, so each row names just the ones that
// matter. The muted row also has the key held and the microphone on, which puts muting above both.
// With the key up, micOn is set and the idle badge is still expected, because push to talk
// replaces the microphone state.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnVoiceBadgeTest,
    ::testing::Values(
        VoiceCase{"deafened outranks push to talk", {.deafened = true, .pushToTalk = true, .pttHeld = true},
                  OwnVoiceBadge::deafened},
        VoiceCase{"push to talk muted", {.pushToTalk = true, .pttHeld = true, .pttMuted = true, .micOn = true},
                  OwnVoiceBadge::pttMuted},
        VoiceCase{"push to talk key held", {.pushToTalk = true, .pttHeld = true}, OwnVoiceBadge::pttTalking},
        VoiceCase{"push to talk key up ignores the microphone", {.pushToTalk = true, .micOn = true},
                  OwnVoiceBadge::pttIdle},
        VoiceCase{"microphone on", {.micOn = true}, OwnVoiceBadge::speaking},
        VoiceCase{"microphone off", {}, OwnVoiceBadge::micOff}),
    NamedCase());
