#include "core/services/custom_emoji_service.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/emoji_atom.h"
#include "shared/widgets/emoji_pictures.h"
#include "shared/widgets/text_flow.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/case_name.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <array>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

struct TokenCase {
    const char* name;
    QString text;
    std::optional<CustomEmojiTokenParts> parts;
};

class WholeEmojiToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(WholeEmojiToken, Reads) {
    const TokenCase& c = GetParam();
    EXPECT_EQ(parseCustomEmojiToken(c.text), c.parts);
    EXPECT_EQ(isCustomEmojiToken(c.text), c.parts.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeEmojiToken,
    ::testing::Values(
        TokenCase{"a still personal emoji", "<:party_cat:0f3c2a1e>", CustomEmojiTokenParts{"0f3c2a1e", "party_cat", {}, false}},
        TokenCase{"animated with a server", "<a:party_cat:0f3c2a1e@9a8b7c6d>",
                  CustomEmojiTokenParts{"0f3c2a1e", "party_cat", "9a8b7c6d", true}},
        TokenCase{"a capital marker is no animation", "<A:party_cat:0f3c2a1e>",
                  CustomEmojiTokenParts{"0f3c2a1e", "party_cat", {}, false}},
        TokenCase{"upper case name and id", "<:Party_Cat:0F3C2A1E>", CustomEmojiTokenParts{"0F3C2A1E", "Party_Cat", {}, false}},
        TokenCase{"the id form", "custom:0f3c2a1e@9a8b7c6d", CustomEmojiTokenParts{"0f3c2a1e", "", "9a8b7c6d", false}},
        TokenCase{"a one letter name", "<:a:0f3c2a1e>", std::nullopt},
        TokenCase{"a 33 letter name", "<:" + QString(33, u'a') + ":0f3c2a1e>", std::nullopt},
        TokenCase{"a seven digit id", "<:party_cat:0f3c2a1>", std::nullopt},
        TokenCase{"a leading space", " <:party_cat:0f3c2a1e>", std::nullopt},
        TokenCase{"a trailing line break", "<:party_cat:0f3c2a1e>\n", std::nullopt},
        TokenCase{"a unicode emoji", "\U0001F600", std::nullopt}),
    belmiq::testing::NamedCase{});

TEST(EmojiAtom, SizesUnicodeTextAndTheFallbackLabel) {
    EmojiAtom plain("\U0001F600", 20);
    EXPECT_EQ(plain.custom(), nullptr);
    EXPECT_DOUBLE_EQ(plain.textFont().pointSizeF(), appFont(17).pointSizeF()) << "0.85 of the size";
    QFont given;
    given.setPixelSize(30);
    EXPECT_EQ(EmojiAtom("\U0001F600", 20, given).textFont().pixelSize(), 30) << "a given font is used unchanged";

    EXPECT_DOUBLE_EQ(CustomEmojiInline::fallbackFontSize(16), 10);
    EXPECT_DOUBLE_EQ(CustomEmojiInline::fallbackFontSize(30), 14);
    EXPECT_DOUBLE_EQ(CustomEmojiInline::fallbackFontSize(22), 0.55 * 22);
}

// Sizes are kept once measured (measuring shapes the colour font); each text in each font still
// measures as its own, asked in any order and again. One emoji takes the box message text gives
// its picture: as high as the text, at most a little wider than an em.
TEST(EmojiAtom, AUnicodeEmojiMeasuresAsItsTextInItsFont) {
    QFont wide;
    wide.setPixelSize(40);
    const std::array atoms{EmojiAtom("\U0001F44D", 16), EmojiAtom("\U0001F44D", 24), EmojiAtom("\U0001F44D", 16, wide),
                           EmojiAtom("\U0001F44D\U0001F44D", 16), EmojiAtom("ab", 16)};
    for (int pass = 0; pass < 2; ++pass)
        for (const EmojiAtom& atom : atoms) {
            const QFontMetricsF metrics(atom.textFont());
            const bool oneEmoji = atom.emoji() == u"\U0001F44D";
            const QSizeF expected =
                oneEmoji
                    ? QSizeF(TextFlow::pictureSide(atom.textFont()), metrics.ascent() + metrics.descent())
                    : QSizeF(metrics.horizontalAdvance(atom.emoji()), metrics.height());
            EXPECT_EQ(atom.size(), expected)
                << atom.emoji().toStdString() << " at " << atom.textFont().toString().toStdString();
        }
}

// The atom painted at `at` on a light image of `ratio`: by the atom, by drawing its text straight
// there (as a reaction chip drew it before it kept pictures), or as message text draws one emoji.
enum class PaintedBy { atom, text, messagePicture };
QImage paintedAt(const EmojiAtom& atom, QPointF at, qreal ratio, const QColor& color, PaintedBy by) {
    QImage image(QSize(48, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A picture may wait for the next window of new pictures.
    for (bool drawn = false; !drawn;) {
        image.fill(QColor(250, 248, 240));
        QPainter painter(&image);
        painter.translate(at);
        const QRectF box(QPointF(1.5, 2.25), atom.size());
        switch (by) {
        case PaintedBy::text:
            painter.setFont(atom.textFont());
            painter.setPen(color);
            painter.drawText(box, Qt::AlignCenter, atom.emoji());
            drawn = true;
            break;
        case PaintedBy::atom:
            drawn = atom.paint(painter, box, color);
            break;
        case PaintedBy::messagePicture: {
            const double side = std::min(box.width(), box.height());
            drawn = EmojiPictures::instance().paint(
                painter, QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                atom.emoji());
            break;
        }
        }
        if (!drawn)
            waitUntil([] { return false; }, 50);
    }
    return image;
}

TEST(EmojiAtom, PaintsPixelForPixelWhatItsTextDrawsWhereverAndHoweverItIsShown) {
    // One colour emoji and a sequence of one are the pictures message text draws; several emoji,
    // and a heart the text font draws in the pen's colour, are drawn as their text.
    const std::array atoms{EmojiAtom("\U0001F44D", 16),
                           EmojiAtom("\U0001F468\u200D\U0001F469\u200D\U0001F467", 16),
                           EmojiAtom("\u2665", 16), EmojiAtom("\U0001F602\U0001F602", 24)};
    struct Shown {
        qreal ratio;
        QPointF at;
        QColor color;
    };
    // One after the other, so that a picture kept for one way of showing must not stand in for the
    // next: between pixels, at other pixel ratios, in another colour.
    const std::array shown{Shown{1, {3, 4}, Qt::black}, Shown{1, {3.3, 4.55}, Qt::black},
                           Shown{1, {3.3, 4.55}, QColor(200, 30, 30)}, Shown{2, {3.3, 4.55}, QColor(200, 30, 30)},
                           Shown{2, {7.75, 0.5}, Qt::black}, Shown{1.5, {7.75, 0.5}, Qt::black}};
    for (const EmojiAtom& atom : atoms) {
        const bool picture = atom.emoji().startsWith(u"\U0001F44D") || atom.emoji().contains(QChar(0x200D));
        for (const Shown& way : shown) {
            const QImage expected = paintedAt(atom, way.at, way.ratio, way.color,
                                              picture ? PaintedBy::messagePicture : PaintedBy::text);
            const std::string named = atom.emoji().toStdString() + " at " + std::to_string(way.at.x()) + "," +
                                      std::to_string(way.at.y()) + " x" + std::to_string(way.ratio) + " " +
                                      way.color.name().toStdString();
            EXPECT_EQ(paintedAt(atom, way.at, way.ratio, way.color, PaintedBy::atom), expected) << named;
            EXPECT_EQ(paintedAt(atom, way.at, way.ratio, way.color, PaintedBy::atom), expected)
                << named << ", painted again";
        }
    }
}

Json storedPersonalEmoji(const std::string& id, const std::string& name) {
    return {{"id", id}, {"name", name}, {"url", "/files/emojis/" + id}};
}

// Personal emojis resolve on the core server: the fixture's devserver.
class CustomEmojiInlineTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        signIn();
        initEndpoints();
        service = std::make_unique<CustomEmojiService>(CustomEmojiService::clientsOf(config));
        CustomEmojiService::setInstance(service.get());
        server->community().emojis.personal["someone"] =
            Json::array({storedPersonalEmoji("0f3c2a1e", "party_cat"), storedPersonalEmoji("1a2b3c4d", "wave")});
    }
    void TearDown() override {
        CustomEmojiService::setInstance(nullptr);
        EndpointsTest::TearDown();
    }
    QList<int>& resolveSizes() { return server->community().emojis.resolveSizes; }

    std::unique_ptr<CustomEmojiService> service;
};

TEST_F(CustomEmojiInlineTest, ViewsOfOneTurnShareOneLookUp) {
    CustomEmojiInline cat("0f3c2a1e", "party_cat", std::nullopt, false, 22);
    CustomEmojiInline catAgain("0f3c2a1e", "party_cat", std::nullopt, false, 22);
    CustomEmojiInline wave("1a2b3c4d", "wave", std::nullopt, false, 22);
    CustomEmojiInline unknown("deadbeef", "gone", std::nullopt, false, 16);
    EXPECT_TRUE(cat.isLoading());
    QSignalSpy catChanged(&cat, &CustomEmojiInline::changed);
    clock.advance(0);
    ASSERT_TRUE(waitUntil([&] { return cat.emoji() && wave.emoji() && unknown.isMissing(); }));
    EXPECT_EQ(resolveSizes(), QList<int>{3}) << "one request with the three distinct ids";
    EXPECT_EQ(cat.emoji()->name, "party_cat");
    EXPECT_FALSE(cat.isLoading());
    EXPECT_GE(catChanged.count(), 1);
    EXPECT_EQ(cat.size(), QSizeF(22, 22));
    EXPECT_EQ(unknown.shortcode(), ":gone:") << "an id nobody has shows its shortcode";

    CustomEmojiInline cached("0f3c2a1e", "party_cat", std::nullopt, false, 22);
    CustomEmojiInline knownMissing("deadbeef", "gone", std::nullopt, false, 16);
    EXPECT_FALSE(cached.isLoading()) << "a cached id never shows the placeholder";
    EXPECT_TRUE(cached.emoji());
    EXPECT_TRUE(knownMissing.isMissing()) << "a known missing id falls back at once";
    clock.advance(0);
    EXPECT_EQ(resolveSizes().size(), 1) << "neither asks again";
}

TEST_F(CustomEmojiInlineTest, AFailedLookUpFallsBackInThisViewOnly) {
    server.reset(); // nobody answers on the core address any more
    CustomEmojiInline failing("0f3c2a1e", "party_cat", std::nullopt, false, 22);
    // Retries wait on the test's clock.
    ASSERT_TRUE(waitUntil(
        [&] {
            clock.advance(1000);
            return failing.isMissing();
        },
        20000));
    EXPECT_FALSE(service->isMissing("0f3c2a1e")) << "a later view asks again";
}

TEST_F(CustomEmojiInlineTest, AnEmojiThatEntersTheCacheShowsWithoutARequest) {
    CustomEmojiInline view("99aa88bb", "later", std::nullopt, false, 22);
    QSignalSpy changed(&view, &CustomEmojiInline::changed);
    CustomEmoji primed = CustomEmoji::fromJson(storedPersonalEmoji("99aa88bb", "later"));
    service->primeCache({primed});
    ASSERT_TRUE(waitUntil([&] { return view.emoji().has_value(); }));
    EXPECT_FALSE(view.isLoading());
    EXPECT_GE(changed.count(), 1);
    clock.advance(0); // the turn's batch goes out and settles its waiters
    EXPECT_TRUE(resolveSizes().isEmpty()) << "the primed id is not asked for";
}

TEST_F(CustomEmojiInlineTest, AStillImageThatFailsShowsTheShortcodeAtAnyPixelRatio) {
    // The devserver serves no emoji files: the image fails.
    service->primeCache({CustomEmoji::fromJson(storedPersonalEmoji("0f3c2a1e", "party_cat"))});
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        CustomEmojiInline view("0f3c2a1e", "party_cat", std::nullopt, false, 22);
        QImage frame(64, 64, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        QPainter painter(&frame);
        view.paint(painter, QRectF(0, 0, 22, 22)); // asks for the image at the frame's ratio
        EXPECT_TRUE(waitUntil([&] { return view.size().width() > 22; })) << "the shortcode's width";
    }
}

} // namespace
