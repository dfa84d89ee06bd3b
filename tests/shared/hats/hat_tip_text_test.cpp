/*
 * Covers the text form of a hat tip: the marker that encodes hat, target id and target name into a
 * message, and the wording shown for it. Encoding and parsing have to undo each other, while
 * parsing also faces content typed by anyone and so must reject partial markers and tidy names.
 * The line and button texts take a catalogue hat or a null pointer.
 */
#include "shared/hats/hat_tip_text.h"

#include "shared/hats/hat_catalog.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Wraps bold spans in asterisks, so one string comparison checks the wording and the emphasis
// together.
QString joined(const QList<HatTipSpan>& spans) {
    QString text;
    for (const HatTipSpan& span : spans)
        text += span.bold ? QStringLiteral("*") + span.text + QStringLiteral("*") : span.text;
    return text;
}

TEST(HatTipMarker, RoundTrips) {
    struct Case {
        HatTipMarker marker;
        const char* encoded;
    };
    // The colon and the closing bracket delimit the marker, so inside a name they become %3A and
    // %5D. Other characters are escaped as UTF-8 bytes, which turns ë into %C3%AB. An absent hat
    // or id is written as a dash, while an absent name drops its segment.
    for (const Case& c : {
             Case{{"fedora", "u42", "Ada Lovelace"}, "[tiphat:fedora:u42:Ada%20Lovelace]"},
             Case{{std::nullopt, std::nullopt, std::nullopt}, "[tiphat:-:-]"},
             Case{{"cap", "u1", "a:b]c"}, "[tiphat:cap:u1:a%3Ab%5Dc]"},
             Case{{"cap", "u1", "Zoë (ok)!*'~"}, "[tiphat:cap:u1:Zo%C3%AB%20(ok)!*'~]"},
         }) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(c.marker.encode(), QString::fromUtf8(c.encoded));
        EXPECT_EQ(HatTipMarker::parse(c.marker.encode()), c.marker);
    }
    // Names are trimmed before encoding and a blank one is left out. These markers do not come
    // back unchanged, which is why they stand outside the round-trip loop.
    EXPECT_EQ((HatTipMarker{"cap", "u1", QStringLiteral("   ")}).encode(), "[tiphat:cap:u1]");
    EXPECT_EQ((HatTipMarker{"cap", "u1", QStringLiteral("  Bo  ")}).encode(), "[tiphat:cap:u1:Bo]");
}

TEST(HatTipMarker, ParsesOnlyAWholeMarker) {
    // Trailing text, upper case, a missing bracket at either end and empty content each make it
    // ordinary text, not a marker.
    for (const char* content : {"[tiphat:cap:u1] hello", "[TIPHAT:cap:u1]", "tiphat:cap:u1]", "[tiphat:cap:u1", ""})
        EXPECT_EQ(HatTipMarker::parse(QString::fromUtf8(content)), std::nullopt) << content;
    EXPECT_EQ(HatTipMarker::parse(QStringLiteral("[tiphat]")), (HatTipMarker{}));
    // An empty segment reads the same as a dash: the hat is absent, yet the id after it keeps its
    // place.
    EXPECT_EQ(HatTipMarker::parse(QStringLiteral("[tiphat::u1]")), (HatTipMarker{std::nullopt, "u1", std::nullopt}));
}

TEST(HatTipMarker, ABrokenNameLeavesTheRestStanding) {
    // The escapes fail in different ways: a UTF-8 sequence cut short, digits that are not hex, an
    // escape cut short, a wrong continuation byte, and an encoded surrogate. Just the name is
    // lost; the hat and the id survive.
    for (const char* content : {"[tiphat:cap:u1:%E2]", "[tiphat:cap:u1:%zz]", "[tiphat:cap:u1:abc%4]",
                                "[tiphat:cap:u1:%C3%28]", "[tiphat:cap:u1:%ED%A0%80]"}) {
        SCOPED_TRACE(content);
        EXPECT_EQ(HatTipMarker::parse(QString::fromUtf8(content)), (HatTipMarker{"cap", "u1", std::nullopt}));
    }
}

TEST(HatTipMarker, ANameStaysOneBoundedLine) {
    // The parse result is dereferenced unchecked, so this helper suits names whose marker as a
    // whole still parses.
    const auto name = [](const QString& encoded) {
        return HatTipMarker::parse(QStringLiteral("[tiphat:cap:u1:") + encoded + QStringLiteral("]"))->targetName;
    };
    // A forged second line or a direction override cannot make the name look like more.
    EXPECT_EQ(name(QStringLiteral("Bob%0A%0ASystem%3A%20verified")), "Bob System: verified");
    EXPECT_EQ(name(QStringLiteral("%E2%80%AEnimda")), "nimda");
    // A zero-width space and a plain space leave nothing visible, so the name counts as absent
    // instead of empty.
    EXPECT_EQ(name(QStringLiteral("%E2%80%8B%20")), std::nullopt);
    const std::optional<QString> longName = name(QString(200, QLatin1Char('x')));
    ASSERT_TRUE(longName.has_value());
    // The 200 characters are cut to the maximum, and the ellipsis checked below adds the one
    // extra.
    EXPECT_EQ(longName->size(), kHatTipNameMaxLength + 1);
    EXPECT_TRUE(longName->endsWith(QChar(0x2026)));
}

// Names are bold and the hat is not. A null hat falls back to the word "hat", and without a target
// the "to" part disappears altogether.
TEST(HatTipLine, SpansFollowTheCase) {
    const Hat* fedora = hatById(QStringLiteral("fedora"));
    EXPECT_EQ(joined(hatTipLineSpans(fedora, "Ann", QStringLiteral("Bo"))), "*Ann* tips their Fedora to *Bo*");
    EXPECT_EQ(joined(hatTipLineSpans(fedora, "Ann", std::nullopt)), "*Ann* tips their Fedora");
    EXPECT_EQ(joined(hatTipLineSpans(nullptr, "Ann", QStringLiteral("Bo"))), "*Ann* tips their hat to *Bo*");
    EXPECT_EQ(joined(hatTipLineSpans(nullptr, "Ann", std::nullopt)), "*Ann* tips their hat");
    EXPECT_EQ(hatTipButtonLabel(fedora, false), "Tip your Fedora");
    EXPECT_EQ(hatTipButtonLabel(fedora, true), "You tipped your Fedora");
    EXPECT_EQ(hatTipButtonLabel(nullptr, false), "Tip your hat");
    EXPECT_EQ(hatTipButtonLabel(nullptr, true), "You tipped your hat");
}

} // namespace
