/*
 * Runs a table of SDP texts through sdpWithRedundantAudio and compares the whole result. Each case
 * pairs a text with the track ids that mark its sections, so it pins what is inserted as well as
 * what must stay untouched, line endings included.
 */
#include "rtcweave/sdp_redundant_audio.h"

#include <gtest/gtest.h>

using namespace rtcweave;

namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
struct RedCase {
    const char* name;
    QString sdp;
    QStringList ids;
    QString expected;
};

// Has no final line break, so that cases can use it alone or add one. The codec name is in
// capitals, which must still count as Opus.
const QString kRedMic = "m=audio 9 UDP/TLS/RTP/SAVPF 111 9\r\na=msid:s mic\r\na=rtpmap:111 OPUS/48000/2\r\na=rtpmap:9 G722/8000";
// The expected edit of the text above: 63 goes directly after 111 in the media line, and the two
// new attribute lines directly after the Opus rtpmap, ahead of G722.
const QString kRedMicWithRed = "m=audio 9 UDP/TLS/RTP/SAVPF 111 63 9\r\na=msid:s mic\r\na=rtpmap:111 OPUS/48000/2\r\n"
                            "a=rtpmap:63 red/48000/2\r\na=fmtp:63 111/111\r\na=rtpmap:9 G722/8000";

class SdpRedundantAudio : public ::testing::TestWithParam<RedCase> {};

TEST_P(SdpRedundantAudio, OffersRedOnlyOnMarkedOpusSections) {
    EXPECT_EQ(sdpWithRedundantAudio(GetParam().sdp, GetParam().ids), GetParam().expected);
}

// Number choice: 63 is preferred, then counting starts at 96. Where a video section lists 63 and
// 96 and the audio uses 97, RED gets 98. Numbers must be free in the whole text, including those
// just given out: of two marked sections the first takes 63 and the second 96, though both keep
// 111 for Opus. A section can be marked by a plain msid line or by one inside an ssrc line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdpRedundantAudio,
    ::testing::Values(
        RedCase{"AddsRedAfterOpusInTheMarkedSection", "v=0\r\n" + kRedMic + "\r\n", {"mic"}, "v=0\r\n" + kRedMicWithRed + "\r\n"},
        RedCase{"TakesANumberNoSectionUses",
                "m=video 9 UDP 63 96\na=msid:s cam\nm=audio 9 UDP 97\na=msid:s mic\na=rtpmap:97 opus/48000/2",
                {"mic"},
                "m=video 9 UDP 63 96\na=msid:s cam\nm=audio 9 UDP 97 98\na=msid:s mic\na=rtpmap:97 opus/48000/2\n"
                "a=rtpmap:98 red/48000/2\na=fmtp:98 97/97"},
        RedCase{"EveryMarkedSectionGetsItsOwnNumber",
                "m=audio 9 UDP 111\na=msid:s mic\na=rtpmap:111 opus/48000/2\nm=audio 9 UDP 111\na=ssrc:1 msid:s share\na=rtpmap:111 opus/48000/2",
                {"mic", "share"},
                "m=audio 9 UDP 111 63\na=msid:s mic\na=rtpmap:111 opus/48000/2\na=rtpmap:63 red/48000/2\na=fmtp:63 111/111\n"
                "m=audio 9 UDP 111 96\na=ssrc:1 msid:s share\na=rtpmap:111 opus/48000/2\na=rtpmap:96 red/48000/2\na=fmtp:96 111/111"},
        RedCase{"ASectionOfferingRedAlreadyStays", kRedMicWithRed, {"mic"}, kRedMicWithRed},
        RedCase{"ASectionWithoutOpusStays", "m=audio 9 UDP 9\na=msid:s mic\na=rtpmap:9 G722/8000", {"mic"},
                "m=audio 9 UDP 9\na=msid:s mic\na=rtpmap:9 G722/8000"},
        RedCase{"UnmarkedAndVideoSectionsStay",
                "m=audio 9 UDP 111\na=msid:s other\na=rtpmap:111 opus/48000/2\nm=video 9 UDP 111\na=msid:s mic\na=rtpmap:111 opus/48000/2",
                {"mic"},
                "m=audio 9 UDP 111\na=msid:s other\na=rtpmap:111 opus/48000/2\nm=video 9 UDP 111\na=msid:s mic\na=rtpmap:111 opus/48000/2"},
        RedCase{"NoIdsLeaveTheTextAlone", kRedMic, {}, kRedMic}),
    [](const ::testing::TestParamInfo<RedCase>& info) { return std::string(info.param.name); });

} // namespace
