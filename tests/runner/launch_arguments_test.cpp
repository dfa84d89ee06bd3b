#include "runner/launch_arguments.h"

#include <gtest/gtest.h>

using namespace belmiq::runner;

namespace {

TEST(LaunchArguments, InvalidUtf8BecomesAnEmptyArgumentInItsPlace) {
    const char* argv[] = {"belmiq",
                          "--autostart",
                          "caf\xc3\xa9",            // valid two-byte character
                          "bad\xff",                // a byte that never occurs in UTF-8
                          "\xc3",                   // a sequence cut short
                          "\xed\xa0\x80",           // an encoded surrogate
                          "\xc0\xaf",               // an overlong form
                          "belmiq://j/cave"};
    EXPECT_EQ(launchArguments(8, argv),
              (QStringList{"--autostart", QStringLiteral("café"), "", "", "", "", "belmiq://j/cave"}));
    EXPECT_TRUE(launchArguments(1, argv).isEmpty());
}

TEST(LaunchArguments, OnlyTheWholeExactArgumentIsAnAutostart) {
    EXPECT_TRUE(isAutostart({"belmiq://j/x", "--autostart"}));
    for (const char* near : {"--autostart=1", "--AUTOSTART", "x--autostart", "--autostartx", "-autostart"})
        EXPECT_FALSE(isAutostart({QString::fromLatin1(near)})) << near;
}

struct LinkCase {
    const char* name;
    QString argument;
    bool accepted;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class AcceptedLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AcceptedLinkTest, OnlyProtocolAndJoinLinksOfBoundedSizeAreHandedOver) {
    EXPECT_EQ(isAcceptedLink(GetParam().argument), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Links, AcceptedLinkTest,
    ::testing::Values(LinkCase{"ProtocolJoin", "belmiq://j/cave?code=K1", true},
                      LinkCase{"ProtocolOtherPath", "belmiq://join/cave", true},
                      LinkCase{"ProtocolUpperCase", "BELMIQ://j/cave", true},
                      LinkCase{"WebJoin", "https://app.belmiq.app/j/cave?code=K1&ref=abc", true},
                      LinkCase{"PlainHttpJoin", "http://10.0.0.5:8080/j/cave", true},
                      LinkCase{"WebWithoutJoinPath", "https://app.belmiq.app/settings", false},
                      LinkCase{"WebJoinWithoutSlug", "https://app.belmiq.app/j/", false},
                      LinkCase{"FileLink", "file:///etc/passwd", false},
                      LinkCase{"OtherScheme", "javascript://j/alert(1)", false},
                      LinkCase{"Option", "--after-update", false},
                      LinkCase{"Empty", "", false},
                      LinkCase{"LongestAccepted", "belmiq://j/" + QString(kMaxLinkLength - 11, QLatin1Char('a')),
                               true},
                      LinkCase{"OneCharacterTooLong",
                               "belmiq://j/" + QString(kMaxLinkLength - 10, QLatin1Char('a')), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchArguments, AcceptedLinksKeepTheirOrderAndDropTheRest) {
    EXPECT_EQ(acceptedLinks({"--autostart", "belmiq://j/a", "file:///x", "https://h.example/j/b"}),
              (QStringList{"belmiq://j/a", "https://h.example/j/b"}));
}

// The launch line shows links as the app's own log lines do: a path code is as secret as a query value.
TEST(LaunchArguments, TheLogShowsLinksWithoutCodesQueryValuesFragmentsOrUserInfo) {
    EXPECT_EQ(argumentsForLog({"--autostart", "belmiq://j/cave?code=K1SECRET&ref=r9#frag", "belmiq://invite/K1SECRET",
                               "https://user:pw@app.belmiq.app/j/cave?code=Z", "plain text"}),
              (QStringList{"--autostart", "belmiq://j/...?code=...&ref=...#...", "belmiq://invite/...",
                           "https://app.belmiq.app/j/...?code=...", "plain text"}));
}

struct EncoderCase {
    const char* name;
    std::optional<QString> current;
    std::optional<QString> replacement;
    QString shown;
};

void PrintTo(const EncoderCase& c, std::ostream* os) {
    *os << c.name;
}

class HardwareEncoderTest : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(HardwareEncoderTest, ValuesOfOneToSevenCharactersStay) {
    EXPECT_EQ(hardwareEncoderReplacement(GetParam().current), GetParam().replacement);
    EXPECT_EQ(hardwareEncoderForLog(GetParam().current), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HardwareEncoderTest,
    ::testing::Values(EncoderCase{"Unset", std::nullopt, QStringLiteral("1"), "(unset)"},
                      EncoderCase{"Empty", QString(), QStringLiteral("1"), "(unset)"},
                      EncoderCase{"Zero", QStringLiteral("0"), std::nullopt, "0"},
                      EncoderCase{"SevenCharacters", QStringLiteral("1234567"), std::nullopt, "1234567"},
                      EncoderCase{"EightCharacters", QStringLiteral("12345678"), QStringLiteral("1"), "(set)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchArguments, TheSwitchSetsTheEnvironmentAndReportsWhatItLeft) {
    qputenv("BELMIQ_HW_ENCODER", "123456789");
    EXPECT_EQ(applyHardwareEncoderSwitch(), QStringLiteral("1"));
    EXPECT_EQ(qgetenv("BELMIQ_HW_ENCODER"), QByteArray("1"));
    qputenv("BELMIQ_HW_ENCODER", "0");
    EXPECT_EQ(applyHardwareEncoderSwitch(), QStringLiteral("0"));
    qunsetenv("BELMIQ_HW_ENCODER");
}

} // namespace
