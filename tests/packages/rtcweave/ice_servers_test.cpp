#include "rtcweave/native/ice_servers.h"

#include <gtest/gtest.h>

using rtcweave::native::iceServerUris;

namespace {

QVariantMap iceConfiguration(const QVariantList& servers) {
    return {{QStringLiteral("iceServers"), servers}};
}

// The servers of a media server's join answer, as the engine is to use them.
TEST(IceServersTest, StunAndTurnServersBecomeTheEnginesUris) {
    const auto uris = iceServerUris(iceConfiguration(
        {QVariantMap{{"urls", QStringList{"stun:stun.example.com:3478", "stun:second.example.com:3478"}}},
         QVariantMap{{"urls", QStringList{"turn:relay.example.com:3478?transport=udp",
                                          "turns:relay.example.com:5349"}},
                     {"username", "u1"},
                     {"credential", "p@ss/word"}},
         QVariantMap{{"urls", "turn:nocreds.example.com:3478"}},
         QVariantMap{{"urls", QStringList{"http://not.ice", "stun:"}}}}));
    EXPECT_EQ(uris.stun, "stun://stun.example.com:3478") << "the first STUN server";
    EXPECT_EQ(uris.turn, (QStringList{"turn://u1:p%40ss%2Fword@relay.example.com:3478?transport=udp",
                                      "turns://u1:p%40ss%2Fword@relay.example.com:5349"}))
        << "credentials are escaped; a relay without them and other schemes are left out";
}

TEST(IceServersTest, NoServersGiveNone) {
    const auto uris = iceServerUris({});
    EXPECT_TRUE(uris.stun.isEmpty());
    EXPECT_TRUE(uris.turn.isEmpty());
}

} // namespace
