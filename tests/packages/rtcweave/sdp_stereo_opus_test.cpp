/*
 * Runs a table of SDP texts through sdpWithStereoOpus, which turns on stereo for the audio
 * sections marked by track id, and compares the whole result. The last test covers the collection
 * of such ids, which keeps out empty and repeated ones.
 */
#include "rtcweave/sdp_stereo_opus.h"

#include <gtest/gtest.h>

using namespace rtcweave;

namespace {

// Ids are compared with the track id in a section's msid line; where nothing is to change,
// expected repeats sdp.
struct StereoCase {
    const char* name;
    QString sdp;
    QStringList ids;
    QString expected;
};

// Already has a format line but no stereo parameter. In the first case it is the unmarked
// neighbour, so it would change if the edit reached beyond the marked section.
const QString kMic = "m=audio 9 UDP/TLS/RTP/SAVPF 111\na=msid:s mic\na=rtpmap:111 opus/48000/2\na=fmtp:111 minptime=10;useinbandfec=1";

class SdpStereoOpus : public ::testing::TestWithParam<StereoCase> {};

TEST_P(SdpStereoOpus, EditsOnlyMarkedOpusSections) {
    EXPECT_EQ(sdpWithStereoOpus(GetParam().sdp, GetParam().ids), GetParam().expected);
}

// An existing format line is extended and a missing one is inserted after the rtpmap line. A
// stereo parameter already there wins, even stereo=0, but sprop-stereo does not count as one, so
// the pair is still appended. Ids must match in full: "abc" does not mark "abc1". A single CRLF in
// the text makes every line break come back as CRLF, while a text with only LF keeps LF. An rtpmap
// line in capitals gives no place to insert after, so that section stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdpStereoOpus,
    ::testing::Values(
        StereoCase{"ExtendsTheFormatLineOfTheMarkedSection",
                   "v=0\n" + kMic + "\nm=audio 9 UDP 111\na=msid:s share\na=rtpmap:111 opus/48000/2\na=fmtp:111 minptime=10;useinbandfec=1\n",
                   {"share"},
                   "v=0\n" + kMic + "\nm=audio 9 UDP 111\na=msid:s share\na=rtpmap:111 opus/48000/2\na=fmtp:111 minptime=10;useinbandfec=1;stereo=1;sprop-stereo=1\n"},
        StereoCase{"InsertsMissingFormatLinesInEveryMarkedSection",
                   "m=audio 9 UDP 111\r\na=msid:s share\r\na=rtpmap:111 opus/48000/2\r\nm=audio 9 UDP 111\r\na=msid:s share\r\na=rtpmap:111 opus/48000/2",
                   {"share"},
                   "m=audio 9 UDP 111\r\na=msid:s share\r\na=rtpmap:111 opus/48000/2\r\na=fmtp:111 stereo=1;sprop-stereo=1\r\n"
                   "m=audio 9 UDP 111\r\na=msid:s share\r\na=rtpmap:111 opus/48000/2\r\na=fmtp:111 stereo=1;sprop-stereo=1"},
        StereoCase{"KeepsAnExistingStereoParameter",
                   "m=audio 9 UDP 111\na=msid:s share\na=rtpmap:111 opus/48000/2\na=fmtp:111 minptime=10; stereo=0",
                   {"share"},
                   "m=audio 9 UDP 111\na=msid:s share\na=rtpmap:111 opus/48000/2\na=fmtp:111 minptime=10; stereo=0"},
        StereoCase{"SpropAloneIsNotStereo",
                   "m=audio 9 UDP 111\na=msid:s share\na=rtpmap:111 opus/48000/2\na=fmtp:111 sprop-stereo=1",
                   {"share"},
                   "m=audio 9 UDP 111\na=msid:s share\na=rtpmap:111 opus/48000/2\na=fmtp:111 sprop-stereo=1;stereo=1;sprop-stereo=1"},
        StereoCase{"APrefixOfTheIdDoesNotMark",
                   "m=audio 9 UDP 111\na=msid:s abc1\na=rtpmap:111 opus/48000/2", {"abc"},
                   "m=audio 9 UDP 111\na=msid:s abc1\na=rtpmap:111 opus/48000/2"},
        StereoCase{"MixedSeparatorsComeBackAsCrLf",
                   "v=0\nm=audio 9 UDP 111\r\na=msid:s share\na=rtpmap:111 opus/48000/2", {"share"},
                   "v=0\r\nm=audio 9 UDP 111\r\na=msid:s share\r\na=rtpmap:111 opus/48000/2\r\na=fmtp:111 stereo=1;sprop-stereo=1"},
        StereoCase{"CapitalRtpmapCountsButGetsNoInsertedLine",
                   "m=audio 9 UDP 111\na=msid:s share\nA=RTPMAP:111 OPUS/48000/2", {"share"},
                   "m=audio 9 UDP 111\na=msid:s share\nA=RTPMAP:111 OPUS/48000/2"},
        StereoCase{"VideoSectionsAreNeverChanged",
                   "m=video 9 UDP 111\na=msid:s share\na=rtpmap:111 opus/48000/2", {"share"},
                   "m=video 9 UDP 111\na=msid:s share\na=rtpmap:111 opus/48000/2"},
        StereoCase{"NoIdsLeaveTheTextAlone", kMic, {}, kMic}),
    [](const ::testing::TestParamInfo<StereoCase>& info) { return std::string(info.param.name); });

TEST(OpusStereoTrackIds, NeverHoldsTheEmptyText) {
    OpusStereoTrackIds ids;
    ids.add("");
    ids.add("t1");
    ids.add("t1");
    // Three additions leave one entry: the empty text is dropped and the second "t1" is not stored
    // again.
    EXPECT_EQ(ids.ids(), QStringList{"t1"});
}

} // namespace
