/*
 * Checks when a new message may play its sound. An attachment sounds and then holds back its
 * author's following messages for eight seconds, and admit() returns whether a given message
 * sounds. One hold object carries that state from message to message, so a sequence must be fed in
 * order to a single instance.
 */
#include "shared/utils/new_message_sound_hold.h"

#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QList>

using belmiq::NewMessageSoundHold;

namespace {

// One step of a sequence; the last field is the answer expected from admit().
struct HoldMessage {
    qint64 atMs;
    QString author;
    bool attachment;
    bool sounds;
};

struct HoldCase {
    std::string name;
    QList<HoldMessage> messages;
};

class SoundHoldTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(SoundHoldTest, SoundsOnlyOutsideTheAttachmentHold) {
    NewMessageSoundHold hold;
    for (const HoldMessage& message : GetParam().messages)
        EXPECT_EQ(hold.admit(message.author, message.attachment, message.atMs), message.sounds)
            << "message at " << message.atMs << " ms";
}

// In the extended case the attachment at 5000 moves the end from 8000 to 13000, so the text at
// 10000 is silent and the one at 13000 sounds. Silent text does not extend anything. There is one
// hold at a time: when b's attachment takes over at 1000, a is free again and sounds at 3000.
INSTANTIATE_TEST_SUITE_P(
    Sequences, SoundHoldTest,
    ::testing::Values(
        HoldCase{"plain messages always sound", {{0, "a", false, true}, {100, "a", false, true}, {200, "b", false, true}}},
        HoldCase{"a second attachment extends the hold",
                 {{0, "a", true, true}, {5000, "a", true, false}, {10000, "a", false, false}, {13000, "a", false, true}}},
        HoldCase{"text just inside the hold is silent, at 8 s it sounds",
                 {{0, "a", true, true}, {7999, "a", false, false}, {8000, "a", false, true}}},
        HoldCase{"the hold ends once it lapsed and a text sounded",
                 {{0, "a", true, true}, {8000, "a", false, true}, {8100, "a", false, true}}},
        HoldCase{"another author sounds and ends the hold",
                 {{0, "a", true, true}, {1000, "b", false, true}, {2000, "a", false, true}}},
        HoldCase{"another author's attachment takes the hold over",
                 {{0, "a", true, true}, {1000, "b", true, true}, {2000, "b", false, false}, {3000, "a", false, true}}}),
    belmiq::testing::NamedCase{});

TEST(NewMessageSoundHold, AnAttachmentHoldsTheAuthorsNextMessagesForEightSeconds) {
    struct Step {
        const char* author;
        bool attachment;
        qint64 atMs;
        bool rings;
    };
    // The image at 2000 would hold ada until 10000, but bob's message ends that early and she
    // rings at 4000. Her image at 5000 holds until 13000; the one at 12000 is silent itself, yet
    // moves the end to 20000. The end is exclusive, so 19999 is silent and 20000 rings.
    const QList<Step> steps = {
        {"ada", false, 0, true},       // plain messages each ring
        {"ada", false, 1000, true},
        {"ada", true, 2000, true},     // an image rings and starts the hold
        {"ada", false, 3000, false},   // held
        {"bob", false, 3500, true},    // another author is not held, and ends ada's hold
        {"ada", false, 4000, true},
        {"ada", true, 5000, true},
        {"ada", true, 12000, false},   // another image within the hold extends it
        {"ada", false, 19999, false},
        {"ada", false, 20000, true},   // eight seconds after the last image
        {"ada", false, 20001, true},
    };
    NewMessageSoundHold hold;
    for (const Step& step : steps)
        EXPECT_EQ(hold.admit(step.author, step.attachment, step.atMs), step.rings) << step.author << " at " << step.atMs;
}

} // namespace
