/*
 * Checks how packets from several streams are renumbered into one outgoing run of sequence numbers
 * and times. One SectionNumbers is shared by all streams, while each stream brings its own record
 * to every call, and a packet gets either a stamp or nothing. The table covers the sequence
 * numbers in their order of arrival, and the last test covers the times.
 */
#include "tools/devserver/section_numbers.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using belmiq::devserver::SectionNumbers;

namespace {

// One packet as it reaches the section: the stream it belongs to and its own sequence number.
struct Arrival {
    // An index into the three streams the test creates, so 0 to 2.
    int stream;
    quint16 sequence;
};

struct NumbersCase {
    const char* what;
    std::vector<Arrival> arrivals;
    std::vector<std::optional<quint16>> sent; // none: held back
};

class SectionNumbersTest : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(SectionNumbersTest, EachNumberGoesOutOnceAndAStreamGoesOnFromTheNewest) {
    SectionNumbers numbers;
    std::vector<SectionNumbers::Stream> streams(3);
    std::vector<std::optional<quint16>> sent;
    for (const Arrival& arrival : GetParam().arrivals) {
        const std::optional<SectionNumbers::Stamp> stamp =
            numbers.stamp(streams[arrival.stream], arrival.sequence, 1000u * arrival.sequence, 960);
        sent.push_back(stamp ? std::optional<quint16>(stamp->sequence) : std::nullopt);
    }
    EXPECT_EQ(sent, GetParam().sent);
}

// A new stream's first packet takes the number after the newest, and its others keep their
// distance from it. After 102, a first packet 7 becomes 103, so a late 6 would become 102, which
// is taken, and is held back. Numbers are 16 bits wide, so 0 follows 65535.
INSTANTIATE_TEST_SUITE_P(
    Packets, SectionNumbersTest,
    ::testing::Values(
        NumbersCase{"in order", {{0, 100}, {0, 101}, {0, 102}}, {100, 101, 102}},
        NumbersCase{"a late packet not yet sent", {{0, 100}, {0, 102}, {0, 101}}, {100, 102, 101}},
        NumbersCase{"a repeated packet", {{0, 100}, {0, 101}, {0, 101}}, {100, 101, std::nullopt}},
        NumbersCase{"a packet too late to tell", {{0, 100}, {0, 300}, {0, 101}}, {100, 300, std::nullopt}},
        NumbersCase{"across the wrap", {{0, 65534}, {0, 65535}, {0, 0}, {0, 1}}, {65534, 65535, 0, 1}},
        NumbersCase{"the next stream goes on from the newest",
                    {{0, 100}, {0, 101}, {1, 5000}, {1, 5001}},
                    {100, 101, 102, 103}},
        NumbersCase{"the next stream's packet from before its first lands on a sent number",
                    {{0, 100}, {0, 101}, {0, 102}, {1, 7}, {1, 6}},
                    {100, 101, 102, 103, std::nullopt}},
        NumbersCase{"the last stream's packet still on its way lands on a sent number",
                    {{0, 100}, {0, 101}, {1, 900}, {0, 102}, {1, 901}},
                    {100, 101, 102, std::nullopt, 103}},
        NumbersCase{"a stream taken up again goes on from the newest too",
                    {{0, 100}, {1, 900}, {1, 901}, {2, 100}, {2, 101}},
                    {100, 101, 102, 103, 104}}),
    [](const ::testing::TestParamInfo<NumbersCase>& info) {
        // GoogleTest does not allow spaces in these names, so only letters and digits are kept:
        // "in order" becomes "inorder". Two descriptions must differ in more than spaces and
        // punctuation, because the names have to be unique.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST(SectionNumbersTimeTest, TheNextStreamStartsAFrameAfterTheNewestPacket) {
    SectionNumbers numbers;
    SectionNumbers::Stream first;
    SectionNumbers::Stream second;
    EXPECT_EQ(numbers.stamp(first, 10, 48000, 960), (SectionNumbers::Stamp{10, 48000}));
    EXPECT_EQ(numbers.stamp(first, 11, 48960, 960), (SectionNumbers::Stamp{11, 48960}));
    // The stream's own 400 and 7 do not matter for its first packet: it gets 11 + 1 = 12 and 48960
    // + 960 = 49920. From then on its own steps count, so 967 - 7 = 960 leads to 50880.
    EXPECT_EQ(numbers.stamp(second, 400, 7, 960), (SectionNumbers::Stamp{12, 49920}));
    EXPECT_EQ(numbers.stamp(second, 401, 967, 960), (SectionNumbers::Stamp{13, 50880}));
}

} // namespace
