/*
 * Checks how RTP parameter types convert to and from variant maps: which fields are left out,
 * which get defaults and which must be present. A shared builder supplies a valid map, which tests
 * fill with encodings and codecs or damage by removing a key. Reading is checked through the typed
 * fields and writing through the resulting map, with one complete map sent both ways.
 */
#include "rtcweave/rtp_parameters.h"
#include "rtcweave/web_rtc.h"

#include <gtest/gtest.h>

using namespace rtcweave;

namespace {

QVariantMap parametersMap(QVariantList encodings, QVariantList codecs, QVariant degradation = {}) {
    QVariantMap map{{"transactionId", "t1"},
                    {"rtcp", QVariantMap{{"cname", "c"}, {"reducedSize", true}}},
                    {"headerExtensions", QVariantList{QVariantMap{{"uri", "urn:x"}, {"id", 3}, {"encrypted", false}}}},
                    {"encodings", encodings},
                    {"codecs", codecs}};
    // An invalid variant leaves the key out altogether, which is how a test reaches the reader's
    // default; inserting a null would be a different input.
    if (degradation.isValid())
        map.insert("degradationPreference", degradation);
    return map;
}

TEST(RtpParameters, UnsetEncodingFieldsAreLeftOut) {
    RtpEncoding encoding;
    encoding.scaleResolutionDownBy = 2.0;
    // Priority is the exception among unset fields: its key stays, with a null value. Active is
    // written as true without having been set.
    EXPECT_EQ(encoding.toMap(), (QVariantMap{{"active", true}, {"scaleResolutionDownBy", 2.0}, {"priority", QVariant()}}));
}

TEST(RtpParameters, ReadingAppliesTheDefaults) {
    const RtpParameters p = RtpParameters::fromMap(parametersMap(
        {QVariantMap{{"active", true}, {"priority", "urgent"}, {"networkPriority", "urgent"}, {"maxBitrate", 900000}}},
        {QVariantMap{{"payloadType", 111}, {"name", "opus"}}}));
    EXPECT_EQ(p.degradationPreference, DegradationPreference::balanced);
    // The same unknown word has two outcomes: priority falls back to low, while networkPriority
    // becomes unset.
    EXPECT_EQ(p.encodings.first().priority, Priority::low);
    EXPECT_FALSE(p.encodings.first().networkPriority);
    EXPECT_EQ(p.codecs.first().numChannels, 1);
    // Defaults don't stay internal: writing the map back includes the balanced preference and the
    // single channel that the input never named.
    const QVariantMap back = p.toMap();
    EXPECT_EQ(back.value("degradationPreference"), "balanced");
    EXPECT_EQ(back.value("codecs").toList().first().toMap().value("numChannels"), 1);
    EXPECT_EQ(back.value("encodings").toList().first().toMap().value("maxBitrate"), 900000);
}

TEST(RtpParameters, AFullMapRoundTrips) {
    const QVariantMap encoding{{"active", false}, {"rid", "h"}, {"maxBitrate", 2500000}, {"maxFramerate", 30},
                               {"minBitrate", 100}, {"numTemporalLayers", 3}, {"scaleResolutionDownBy", 1.5},
                               {"scalabilityMode", "L1T3"}, {"ssrc", 1234}, {"priority", "high"},
                               {"networkPriority", "medium"}};
    const QVariantMap codec{{"payloadType", 96}, {"name", "VP8"}, {"kind", "video"}, {"clockRate", 90000},
                            {"numChannels", 1}, {"parameters", QVariantMap{{"x", "1"}}}};
    // The preference is passed here because a map without it would come back with "balanced" added
    // and no longer equal its input.
    const QVariantMap map = parametersMap({encoding}, {codec}, "maintain-resolution");
    EXPECT_EQ(RtpParameters::fromMap(map).toMap(), map);
}

TEST(RtpParameters, MissingRequiredFieldsFail) {
    QVariantMap map = parametersMap({}, {});
    map.remove("rtcp");
    EXPECT_THROW(RtpParameters::fromMap(map), FormatError);
    // A rid alone does not make an encoding; the reader throws instead of filling in the rest.
    EXPECT_THROW(RtpEncoding::fromMap({{"rid", "h"}}), FormatError);
}

TEST(RtpParameters, CapabilitiesAndTransceiverInit) {
    const auto codecs = capabilitiesFromMap({{"codecs", QVariantList{QVariantMap{{"mimeType", "audio/opus"}, {"clockRate", 48000}, {"channels", 2}}}},
                                             {"headerExtensions", QVariantList{QVariantMap{{"uri", "urn:a"}}}},
                                             {"fecMechanisms", QVariantList()}});
    ASSERT_EQ(codecs.size(), 1);
    // The clock rate and channel count go in as integers and are expected back as doubles.
    EXPECT_EQ(codecs.first().toMap(), (QVariantMap{{"mimeType", "audio/opus"}, {"clockRate", 48000.0}, {"channels", 2.0}}));
    // An empty codec list is present here, but headerExtensions and fecMechanisms are absent, and
    // that is enough to fail. The call above passes an empty fecMechanisms list and succeeds.
    EXPECT_THROW(capabilitiesFromMap({{"codecs", QVariantList()}}), FormatError);
    EXPECT_EQ(RtpTransceiverInit{}.toMap(), (QVariantMap{{"direction", "sendonly"}}));
}

} // namespace
