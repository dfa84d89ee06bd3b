/*
 * Asks the welcome bubble what a pointer would find instead of looking at its pixels: rows are
 * made by hand, laid out at one width and probed with hitTest. The last test starts a step earlier
 * and lets buildChatRows make the rows from messages, tips and a person lookup, so the tip
 * section's data is checked apart from its geometry. The bubble has to be laid out before it is
 * probed, which firstHit does.
 */
#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/widgets/bubble/welcome_message_bubble.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

constexpr double kWidth = 600;

ChatMessage welcomeMessage(std::optional<QString> welcomeUserId) {
    ChatMessage message(QStringLiteral("w1"), QStringLiteral("c1"), QStringLiteral("u-bob"),
                        QStringLiteral("Welcome Bob!"), QStringLiteral("2025-03-10T09:00:00Z"));
    message.isSystem = true;
    message.welcomeUserId = std::move(welcomeUserId);
    return message;
}

// Makes a row whose message and tip section agree: with tips the welcome is for u-bob, without
// them it is for nobody. The layout is stamped once the last field is set.
ChatListRow welcomeRow(std::optional<WelcomeTips> tips, Json reactions = Json::array()) {
    ChatListRow row;
    row.kind = ChatListRow::Kind::welcome;
    row.key = QStringLiteral("w1");
    row.message = welcomeMessage(tips ? std::optional(QStringLiteral("u-bob")) : std::nullopt);
    row.timeLabel = QStringLiteral("09:00");
    row.welcomeTips = std::move(tips);
    row.reactions = std::move(reactions);
    row.stampLayout();
    return row;
}

// The first thing of `kind` the pointer finds on the laid-out row, scanning it in 2 px steps.
std::optional<WelcomeMessageBubble::Hit> firstHit(WelcomeMessageBubble& welcome,
                                                  WelcomeMessageBubble::Hit::Kind kind) {
    // The scan needs this height as its lower bound. The call also leaves the bubble laid out for
    // the direct hitTest and tipperBox calls that the tests make afterwards.
    const double height = welcome.layout(kWidth);
    // Goes line by line from the top left with hovered set to false, so something offered only on
    // hover is not found here.
    for (double y = 0; y < height; y += 2)
        for (double x = 0; x < kWidth; x += 2)
            if (const WelcomeMessageBubble::Hit hit = welcome.hitTest({x, y}, false); hit.kind == kind)
                return hit;
    return std::nullopt;
}

// Tippers are u-0, u-1 and so on, named "Tipper 0", "Tipper 1", without a hat of their own.
// Passing no hat for the viewer is the case without a tip button.
WelcomeTips tipsBy(int tippers, std::optional<QString> myHat) {
    WelcomeTips tips;
    for (int i = 0; i < tippers; ++i)
        tips.tippers.append(
            {QStringLiteral("u-%1").arg(i), std::nullopt, QStringLiteral("Tipper %1").arg(i), std::nullopt});
    tips.myHatId = std::move(myHat);
    tips.myName = QStringLiteral("Ada");
    return tips;
}

struct TipSectionCase {
    const char* what;
    std::optional<WelcomeTips> tips;
    std::optional<QString> buttonTooltip; // none: no tip button
    double tippersWidth;                  // 0: no tippers
};

TEST(WelcomeMessageBubbleTest, TheTipSectionShowsTheButtonForAWornHatAndAtMostSixTippers) {
    // The widths start at 24 for one tipper and grow by 15 for each further one: two give 24 + 15
    // = 39, six give 24 + 5 * 15 = 99. A seventh would make 114, so 99 for seven tippers shows the
    // cap.
    const TipSectionCase cases[] = {
        {"a welcome for nobody (an image only)", std::nullopt, std::nullopt, 0},
        {"no tips yet", tipsBy(0, QStringLiteral("beanie")), QStringLiteral("Tip your Beanie"), 0},
        {"a hat the catalogue does not know", tipsBy(1, QStringLiteral("no-such-hat")),
         QStringLiteral("Tip your hat"), 24},
        {"no hat worn: the tippers only", tipsBy(2, std::nullopt), std::nullopt, 39},
        {"seven tippers show six", tipsBy(7, QStringLiteral("beanie")), QStringLiteral("Tip your Beanie"),
         99},
    };
    for (const TipSectionCase& c : cases) {
        WelcomeMessageBubble welcome(welcomeRow(c.tips));
        const std::optional<WelcomeMessageBubble::Hit> button =
            firstHit(welcome, WelcomeMessageBubble::Hit::Kind::tipButton);
        EXPECT_EQ(button.has_value(), c.buttonTooltip.has_value()) << c.what;
        // A missing button has already been reported by the check above; this guard only keeps the
        // empty optionals from being dereferenced.
        if (button && c.buttonTooltip) {
            EXPECT_EQ(button->tooltip, *c.buttonTooltip) << c.what;
        }
        EXPECT_EQ(welcome.tipperBox().width(), c.tippersWidth) << c.what;
        EXPECT_EQ(firstHit(welcome, WelcomeMessageBubble::Hit::Kind::tipper).has_value(), c.tippersWidth > 0)
            << c.what;
    }
}

TEST(WelcomeMessageBubbleTest, AReactorWithoutAProfileIsListedByTheirIdAndTheReactButtonOnlyOnHover) {
    const Json reactions = Json::array({{{"emoji", "👋"}, {"count", 1}, {"user_ids", {"u-stranger"}}}});
    WelcomeMessageBubble welcome(welcomeRow(std::nullopt, reactions));
    const std::optional<WelcomeMessageBubble::Hit> chip =
        firstHit(welcome, WelcomeMessageBubble::Hit::Kind::reaction);
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->value, QStringLiteral("👋"));
    EXPECT_EQ(chip->tooltip, QStringLiteral("👋  \nu-stranger"));

    EXPECT_FALSE(firstHit(welcome, WelcomeMessageBubble::Hit::Kind::react)) << "not hovered";
    // The probed point is (571, 19), as 600 - 16 - 13 = 571. It relies on the layout left by the
    // scans above.
    const double right = kWidth - 16 - 13;
    EXPECT_EQ(welcome.hitTest({right, 6 + 13}, true).kind, WelcomeMessageBubble::Hit::Kind::react)
        << "hovered: at the row's top end";
}

// The rows of welcomes for someone carry their tip section: each tipper with the hat they
// tipped, else the one they wear now, and whether the viewer is among them.
TEST(WelcomeMessageBubbleTest, TheRowOfAWelcomeForSomeoneCarriesItsTippersAndTheViewersButton) {
    ChatRowInputs inputs;
    inputs.currentUserId = QStringLiteral("u-ada");
    ChatMessage forBob = welcomeMessage(QStringLiteral("u-bob"));
    ChatMessage imageOnly = welcomeMessage(std::nullopt);
    // Tips are looked up by message id, so the second welcome needs an id other than w1.
    imageOnly.id = QStringLiteral("w2");
    imageOnly.attachmentUrl = QStringLiteral("https://img.example/hello.png");
    inputs.messages = {forBob, imageOnly};
    // One tip names its hat and one does not: u-cy keeps the crown, while u-ada falls back to the
    // beanie that personOf reports.
    inputs.tips.insert(QStringLiteral("w1"), {Tipper{QStringLiteral("u-cy"), QStringLiteral("crown")},
                                              Tipper{QStringLiteral("u-ada"), std::nullopt}});
    // Everyone wears a beanie and is named by the id without its "u-" prefix, so u-cy becomes
    // "cy".
    inputs.personOf = [](const QString& userId) {
        return ChatPerson{userId.mid(2), QStringLiteral("beanie"), std::nullopt};
    };
    // Newest comes first, so the message given last, the image, is row 0 and Bob's welcome is row
    // 1.
    const NewestFirstRows rows = buildChatRows(inputs);
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[0].kind, ChatListRow::Kind::welcome);
    EXPECT_FALSE(rows[0].welcomeTips) << "an image-only welcome has no tip section";
    ASSERT_TRUE(rows[1].welcomeTips);
    const WelcomeTips& tips = *rows[1].welcomeTips;
    EXPECT_EQ(tips.tippers,
              (QList<WelcomeTipper>{
                  {QStringLiteral("u-cy"), QStringLiteral("crown"), QStringLiteral("cy"), std::nullopt},
                  {QStringLiteral("u-ada"), QStringLiteral("beanie"), QStringLiteral("ada"), std::nullopt}}));
    EXPECT_TRUE(tips.tippedByMe);
    EXPECT_EQ(tips.myHatId, QStringLiteral("beanie"));
    EXPECT_EQ(tips.myName, QStringLiteral("ada"));
}

} // namespace
