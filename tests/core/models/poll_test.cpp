/*
 * Checks that a poll is read from JSON, written back unchanged and copied with other votes.
 * Missing lists become empty and vote ids become text, while options and counts of the wrong type
 * throw.
 */
#include "core/models/poll.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

TEST(Poll, ReadsListsStrictlyAndVotesInTextForm) {
    const Poll bare = Poll::fromJson(json(R"({"id": "p1"})"));
    EXPECT_TRUE(bare.options.isEmpty());
    EXPECT_TRUE(bare.myVotes.isEmpty());
    EXPECT_EQ(bare.totalVotes(), 0);

    // The number 7 becomes the text 7, whereas a my_votes that is not a list fails the read
    // further down.
    EXPECT_EQ(Poll::fromJson(json(R"({"my_votes": [7, "a"]})")).myVotes, (QStringList{"7", "a"}));
    EXPECT_FALSE(Poll::fromJson(json(R"({"multiple": "yes"})")).multiple);
    EXPECT_THROW(Poll::fromJson(json(R"({"options": ["a"]})")), JsonFormatError);
    EXPECT_THROW(Poll::fromJson(json(R"({"options": [{"count": 3.0}]})")), JsonFormatError);
    EXPECT_THROW(Poll::fromJson(json(R"({"my_votes": "o1"})")), JsonFormatError);
    EXPECT_EQ(PollOption::fromJson(json("{}")).count, 0);
}

TEST(Poll, RoundTripsAndCopiesItsVotes) {
    const char* text = R"({"id":"p1","message_id":"m1","channel_id":"c1","author_id":"u1","question":"Lunch?",)"
                       R"("multiple":true,"ends_at":null,"created_at":"t","edited_at":null,)"
                       R"("options":[{"id":"o1","poll_id":"p1","text":"Soup","position":0,"count":2,)"
                       R"("voters":["u1","u2"]},{"id":"o2","poll_id":"p1","text":"Salad","position":1,"count":3,)"
                       R"("voters":[]}],"my_votes":["o1"]})";
    const Poll poll = Poll::fromJson(json(text));
    // The text lists its keys in the order toJson writes them, with explicit nulls, so reordering
    // either side breaks the match.
    EXPECT_EQ(serializeJson(poll.toJson()), QByteArray(text));
    EXPECT_EQ(poll.totalVotes(), 5);

    // An empty argument clears the votes but keeps the options. The total stays 5, since it sums
    // the option counts 2 and 3 and does not look at myVotes.
    const Poll cleared = poll.copyWith({});
    EXPECT_TRUE(cleared.myVotes.isEmpty());
    EXPECT_EQ(cleared.options.size(), 2);
    EXPECT_EQ(cleared.totalVotes(), 5);
    EXPECT_EQ(poll.toString(), "Poll(id: p1, question: Lunch?)");
    EXPECT_EQ(poll.options[1].toString(), "PollOption(id: o2, text: Salad, count: 3)");
}
