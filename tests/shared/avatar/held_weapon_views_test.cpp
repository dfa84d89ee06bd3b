/*
 * Builds seven views that show the user Ada and checks that the sword she holds is drawn beside
 * her avatar, at the right place and uncut. Each view has a function that returns a Shot, and the
 * parameterized test calls it twice: once with a weapon remembered for Ada and once after the
 * weapons are cleared. The one picture that only the first shot has must be the sword, which is
 * then measured against heldSwordBox and against an avatar painted with free room around it. The
 * remembered weapons are shared state outside the views, so they must be set before a view is
 * built and cleared again afterwards. A second test saves pictures of the same kinds of views for
 * a person to look at, and runs only when an environment variable names a folder.
 */
#include "core/constants/app_colors.h"
#include "core/models/chat_message.h"
#include "core/models/conversation.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/json.h"
#include "features/chat/widgets/bubble/hat_tip_line.h"
#include "features/chat/widgets/bubble/welcome_message_bubble.h"
#include "features/home/widgets/voice_activity_chip.h"
#include "features/sparks/widgets/sparks_supporters.h"
#include "features/voice/widgets/conquest/kingdom_roster_chip.h"
#include "features/voice/widgets/dm_call_panel.h"
#include "shared/avatar/avatar_icon.h"
#include "shared/avatar/user_avatar.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/cached_image.h"
#include "tests/shared/avatar/held_sword.h"
#include "tests/support/painted_text.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::boxText;
using belmiq::testing::heldSwordBox;
using belmiq::testing::PaintedContent;
using belmiq::testing::paintedContent;

namespace {

// The key that ties a shot to the remembered weapon: the test remembers the sword under this id
// and each view is given the same id.
const QString kAda = QStringLiteral("u-ada");

// What a view drew of Ada: its recorded pictures, its pixels and where Ada's circle starts.
struct Shot {
    PaintedContent content;
    QImage pixels;
    // In view coordinates. Empty means the avatar was not found, and the test stops there instead
    // of measuring from a wrong corner.
    std::optional<QPointF> avatarAt;
};

// Renders with DrawChildren alone, leaving out DrawWindowBackground, so pixels that nothing was
// painted on stay transparent. pixelsBeside counts by alpha and would count a filled background as
// part of the sword.
QImage pixelsOf(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The widget is painted twice, once to record its pictures and texts and once into pixels. The
// recording tells where the sword was meant to go, the pixels tell how much of it really showed.
Shot shotOf(QWidget& widget, std::optional<QPointF> avatarAt) {
    return {paintedContent(widget), pixelsOf(widget), avatarAt};
}

Shot rosterChip() {
    KingdomChipLook look;
    look.name = QStringLiteral("Ada");
    look.color = QColor(0xFFE07B39);
    // Read at this moment, so the weapon has to be remembered before the function is called; the
    // look is not filled in later.
    look.weapon = weaponOf(kAda);
    KingdomRosterChip chip(look, false);
    // The avatar sits 1 in from the slot's corner, centred in the 24 high row.
    return shotOf(chip, QPointF(chip.slotOffset()) + QPointF(1, 2));
}

Shot tipLine() {
    // Ada is the sender of the tip, so the avatar in the line is hers.
    const ChatMessage message(QStringLiteral("m1"), QStringLiteral("c1"), kAda,
                              QStringLiteral("[tiphat:-:-]"), QStringLiteral("2025-05-02T12:00:00Z"));
    const std::optional<HatTipShown> shown = HatTipShown::of(message, QStringLiteral("Ada"), std::nullopt);
    HatTipLine line(message, *shown, QStringLiteral("Ada"));
    // The layout comes before painting and before avatarRect is read, and its height sizes the
    // image. It is rounded up so that a height of, say, 20.2 gets 21 rows and the last one is not
    // cut.
    const double height = line.layout(420);
    const QSize size(420, int(std::ceil(height)));
    // One lambda serves both the recorder and the image, so the recorded boxes and the pixels come
    // from the same drawing at the same size.
    const auto paint = [&](QPainter& painter) { line.paint(painter, QRectF(QPointF(), size), 0); };
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter ends with this block, before the image is handed on.
        QPainter painter(&image);
        paint(painter);
    }
    return {paintedContent(size, paint), image, line.avatarRect().topLeft()};
}

// The tippers under a welcome: Ada's avatar first in their line.
Shot welcomeTipper() {
    ChatListRow row;
    row.kind = ChatListRow::Kind::welcome;
    row.key = QStringLiteral("w1");
    // The message is from Bob and welcomes Bob. Ada comes in only as a tipper, so arming her can
    // add just one sword to the picture.
    row.message = ChatMessage(QStringLiteral("w1"), QStringLiteral("c1"), QStringLiteral("u-bob"),
                              QStringLiteral("Welcome Bob!"), QStringLiteral("2025-03-10T09:00:00Z"));
    row.message.isSystem = true;
    row.message.welcomeUserId = QStringLiteral("u-bob");
    row.timeLabel = QStringLiteral("09:00");
    WelcomeTips tips;
    tips.tippers.append({kAda, std::nullopt, QStringLiteral("Ada"), std::nullopt});
    row.welcomeTips = tips;
    // Called when the message, the label and the tips are in place, and before the bubble is built
    // from the row.
    row.stampLayout();
    WelcomeMessageBubble welcome(row);
    const QSize size(600, int(std::ceil(welcome.layout(600))));
    const auto paint = [&](QPainter& painter) { welcome.paint(painter, QRectF(QPointF(), size), false); };
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paint(painter);
    }
    // tipperBox is read after the layout above, in the same coordinates the bubble was painted in,
    // since both start at (0, 0).
    return {paintedContent(size, paint), image, welcome.tipperBox().topLeft()};
}

// The dialog rows made of widgets (the voice invite list, the conversation search) hold this.
Shot dialogRowIcon() {
    UserAvatarSpec spec;
    spec.name = QStringLiteral("Ada");
    spec.radius = 8;
    // dress gets the user's id and no weapon: the sword in this view has to come from what was
    // remembered for Ada.
    UserAvatar::dress(spec, kAda, std::nullopt);
    AvatarIcon icon(spec);
    return shotOf(icon, icon.avatarTopLeft());
}

Shot callPanel() {
    Participant ada;
    ada.userId = kAda;
    ada.username = QStringLiteral("Ada");
    DmCallPanel panel({ada}, new QWidget);
    panel.resize(600, 300);
    // Showing the panel makes Qt run its layouts; before that the geometry read below would not be
    // the final one.
    panel.show();
    // geometry() is relative to the parent widget, and row.top() is used below as a height in the
    // panel.
    const QRect row = panel.findChild<QWidget*>(QStringLiteral("dm_call_ringing"))->geometry();
    // The corner is worked out afterwards from the recorded texts. An "A" 8 wide that starts at x
    // 296 has its middle at 300, so a circle of radius 10 starts at 290; down the row, (40 - 20) /
    // 2 gives the 10 below its top. If no "A" was drawn, avatarAt stays empty.
    Shot shot = shotOf(panel, std::nullopt);
    // The line is centred: the circle is where its initial is, in the middle of the 40 high row.
    for (const auto& text : shot.content.texts)
        if (text.text == u"A")
            shot.avatarAt = QPointF(text.origin.x() + text.width / 2 - 10, row.top() + 10);
    return shot;
}

// The card lists Ada under the channel: her avatar 22 in past the padding, centred in her line.
Shot voiceActivityCard() {
    VoiceActivityChip chip({}, {});
    VoiceActivityCard card(chip);
    card.setLines({{VoiceActivityLine::Kind::channel, QStringLiteral("Lounge"), {}, {}},
                   {VoiceActivityLine::Kind::person, QStringLiteral("Ada"), {}, kAda}});
    // Down the card, 10 is the padding, 22 the channel's line above, and 3 centres the 18 high
    // circle in a line of 24, so the circle starts at (32, 35).
    return shotOf(card, QPointF(10 + 22, 10 + 22 + 3));
}

Shot sparksSupporter() {
    SupporterAvatar avatar({QStringLiteral("Ada"), {}, 900, kAda, std::nullopt}, Qt::darkYellow, 14);
    return shotOf(avatar, avatar.circle().topLeft());
}

// The radius must be the one the view really draws with, because the expected size and place of
// the sword are computed from it. shoot is called twice per case and has to build its view anew
// each time, or the second shot would not see that the weapons were cleared.
struct WeaponViewCase {
    const char* name;
    double radius;
    std::function<Shot()> shoot;
};

class HeldWeaponViews : public ::testing::TestWithParam<WeaponViewCase> {
protected:
    // Runs even when an ASSERT leaves the test early, so a remembered sword does not leak into the
    // next case.
    void TearDown() override { clearWornWeapons(); }
};

// The pictures of `armed` that `bare` does not draw in the same place.
QList<QRectF> addedPictures(const Shot& armed, const Shot& bare) {
    // Pictures are matched by their box alone. If arming Ada also moved another picture, that one
    // would count as added too, and the test's demand for exactly one would fail.
    QList<QRectF> added;
    for (const auto& image : armed.content.images) {
        const bool before = std::any_of(bare.content.images.begin(), bare.content.images.end(),
                                        [&](const auto& other) { return other.box == image.box; });
        if (!before)
            added << image.box;
    }
    return added;
}

// The drawn pixels of `image` inside `sword` and outside the circle of the avatar at `avatarAt`
// (and its ring): those of the held weapon.
int pixelsBeside(const QImage& image, QPointF avatarAt, double size, const QRectF& sword) {
    // The circle is grown by 1.5 on each side to take in the ring: an avatar 20 wide at (0, 0)
    // excludes an ellipse from -1.5 to 21.5.
    QPainterPath circle;
    circle.addEllipse(QRectF(avatarAt, QSizeF(size, size)).adjusted(-1.5, -1.5, 1.5, 1.5));
    int drawn = 0;
    // Rounding outwards visits each pixel the box touches: a box from 3.4 to 9.2 gives rows 3 to
    // 9. The test for being inside the image comes first, so a part of the box beyond the edge
    // adds nothing, which is how a cut-off sword shows up as a low count. A pixel is judged by its
    // centre, and the alpha limit leaves out faint smoothed edges.
    for (int y = int(std::floor(sword.top())); y < int(std::ceil(sword.bottom())); ++y)
        for (int x = int(std::floor(sword.left())); x < int(std::ceil(sword.right())); ++x)
            drawn += image.rect().contains(x, y) && !circle.contains(QPointF(x + 0.5, y + 0.5)) &&
                     image.pixelColor(x, y).alpha() > 60;
    return drawn;
}

TEST_P(HeldWeaponViews, AdasWeaponIsHeldBesideHerAvatarInsideTheView) {
    const double size = 2 * GetParam().radius;
    // The order matters: remember, shoot, clear, shoot. The views look the weapon up while they
    // are built or painted, so each shot sees the state set just before it.
    rememberWeapon(kAda, Json("wooden_sword"));
    const Shot armed = GetParam().shoot();
    clearWornWeapons();
    const Shot bare = GetParam().shoot();

    const QList<QRectF> added = addedPictures(armed, bare);
    // An ASSERT, not an EXPECT, because first() below needs a list that is not empty.
    ASSERT_EQ(added.size(), 1) << "the sword, once";
    const QRectF sword = added.first();
    // This box is relative to the avatar's corner. Adding avatarAt moves it into the view: a box
    // that starts 2 left of the circle is expected at x 28 when the circle starts at 30.
    const QRectF held = heldSwordBox(size);
    // Pictures come in whole pixels: a side may be up to one pixel longer.
    EXPECT_NEAR(sword.width(), held.width(), 1) << boxText(sword);
    EXPECT_NEAR(sword.height(), held.height(), 1) << boxText(sword);
    ASSERT_TRUE(armed.avatarAt.has_value());
    EXPECT_NEAR(sword.left(), held.left() + armed.avatarAt->x(), 1.5) << boxText(sword);
    EXPECT_NEAR(sword.top(), held.top() + armed.avatarAt->y(), 1.5) << boxText(sword);

    // Its pixels beside the circle are all there, as many as on an avatar with room all round:
    // the view leaves it room, so nothing of it is cut off.
    const QPointF roomy(size, size);
    // Three avatars wide and high with the avatar in the middle: for a size of 20 the canvas is 60
    // by 60 and the circle has 20 free on each side.
    QImage reference(3 * int(std::ceil(size)), 3 * int(std::ceil(size)), QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::transparent);
    {
        QPainter painter(&reference);
        UserAvatarSpec spec;
        spec.name = QStringLiteral("Ada");
        spec.radius = GetParam().radius;
        // Set by id here, because the remembered weapons were cleared before the second shot.
        spec.weaponId = QStringLiteral("wooden_sword");
        UserAvatar::paint(painter, roomy, spec, ImageStore::instance());
    }
    const int expected = pixelsBeside(reference, roomy, size, held.translated(roomy));
    // Without this the comparison below could pass with nothing drawn at all, since 0 is not less
    // than 0.9 times 0.
    ASSERT_GT(expected, 4);
    // A tenth may be missing because the avatar can lie on other fractions of a pixel than in the
    // reference: with 50 expected, 45 are enough.
    EXPECT_GE(pixelsBeside(armed.pixels, *armed.avatarAt, size, sword), 0.9 * expected);
}

// Apart from the tip line, which takes its radius from HatTipLine, the radii are plain numbers and
// must be changed here when a view changes its avatar. The names become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Views, HeldWeaponViews,
                         ::testing::Values(WeaponViewCase{"kingdom_roster_chip", 10, rosterChip},
                                           WeaponViewCase{"hat_tip_line", HatTipLine::kAvatarRadius, tipLine},
                                           WeaponViewCase{"welcome_tipper", 12, welcomeTipper},
                                           WeaponViewCase{"dialog_row_icon", 8, dialogRowIcon},
                                           WeaponViewCase{"call_panel_ringing", 10, callPanel},
                                           WeaponViewCase{"voice_activity_card", 9, voiceActivityCard},
                                           WeaponViewCase{"sparks_supporter", 14, sparksSupporter}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures of the views with Ada armed and in a top hat beside Bob in nothing, in windows 900 and
// 1280 wide: set BELMIQ_SHOTS_DIR (and BELMIQ_SHOTS_LIGHT for the light theme).
TEST(HeldWeaponViewsPictures, PicturesOfTheViewsWithAdaArmed) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const ThemePalette before = AppColors::palette();
    const bool light = qEnvironmentVariableIsSet("BELMIQ_SHOTS_LIGHT");
    if (light)
        AppColors::setPalette(paletteFor(AppThemeType::blue, true));
    // Set up before the theme is applied, so the old palette, the old theme and the empty weapon
    // list come back however the test ends. The windows below live inside the loop and are gone by
    // the time this runs.
    const auto restore = qScopeGuard([&] {
        AppColors::setPalette(before);
        applyAppTheme(buildAppTheme(before));
        clearWornWeapons();
    });
    applyAppTheme(buildAppTheme(AppColors::palette()));
    // Must come before the widgets are built, as weaponOf is read while the first chip's look is
    // filled.
    rememberWeapon(kAda, Json("katana"));
    const QString kBob = QStringLiteral("u-bob");
    const std::optional<QString> topHat = QStringLiteral("top_hat");
    for (int width : {900, 1280}) {
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(width, 720);
        auto* column = new QVBoxLayout(&window);
        // Has no parent yet. Once it is added to the column, its widgets become children of the
        // window and are deleted with it.
        auto* chips = new QHBoxLayout;
        KingdomChipLook ada;
        ada.name = QStringLiteral("Ada");
        ada.color = QColor(0xFFE07B39);
        ada.hat = topHat;
        ada.weapon = weaponOf(kAda);
        chips->addWidget(new KingdomRosterChip(ada, false));
        KingdomChipLook bob;
        bob.name = QStringLiteral("Bob");
        bob.color = QColor(0xFF5BB16A);
        bob.number = 2;
        chips->addWidget(new KingdomRosterChip(bob, false));
        UserAvatarSpec icon;
        icon.name = QStringLiteral("Ada");
        icon.radius = 8;
        UserAvatar::dress(icon, kAda, topHat);
        chips->addWidget(new AvatarIcon(icon));
        chips->addWidget(new QLabel(QStringLiteral("Ada")));
        chips->addStretch(1);
        column->addLayout(chips);
        const ChatMessage tip(QStringLiteral("m1"), QStringLiteral("c1"), kAda,
                              QStringLiteral("[tiphat:top_hat:-]"), QStringLiteral("2025-05-02T12:00:00Z"));
        HatTipLine line(tip, *HatTipShown::of(tip, QStringLiteral("Ada"), std::nullopt),
                        QStringLiteral("Ada"));
        // The tip line is painted by hand into a picture as high as its layout says, and a label
        // then puts that picture into the window.
        QPixmap tipPicture(QSize(420, int(std::ceil(line.layout(420)))));
        tipPicture.fill(Qt::transparent);
        {
            QPainter painter(&tipPicture);
            line.paint(painter, QRectF(tipPicture.rect()), 0);
        }
        auto* tipLabel = new QLabel;
        tipLabel->setPixmap(tipPicture);
        column->addWidget(tipLabel);
        Participant ringingAda;
        ringingAda.userId = kAda;
        ringingAda.username = QStringLiteral("Ada");
        Participant ringingBob;
        ringingBob.userId = kBob;
        ringingBob.username = QStringLiteral("Bob");
        auto* panel = new DmCallPanel({ringingAda, ringingBob}, new QLabel(QStringLiteral("voice room")));
        panel->setFixedHeight(90);
        column->addWidget(panel);
        auto* cards = new QHBoxLayout;
        VoiceActivityChip chip({}, {});
        auto* card = new VoiceActivityCard(chip);
        card->setLines({{VoiceActivityLine::Kind::channel, QStringLiteral("Lounge"), {}, {}},
                        {VoiceActivityLine::Kind::person, QStringLiteral("Ada"), {}, kAda},
                        {VoiceActivityLine::Kind::person, QStringLiteral("Bob"), {}, kBob}});
        // Freezes the size the card has once its lines are set, so the surrounding layout cannot
        // stretch it.
        card->setFixedSize(card->size());
        cards->addWidget(card, 0, Qt::AlignTop);
        // Ada appears twice, with and without the hat, and Cy has no user id, so the board shows
        // these cases side by side.
        cards->addWidget(new SupportersBoard({{QStringLiteral("Ada"), {}, 900, kAda, topHat},
                                              {QStringLiteral("Bob"), {}, 500, kBob, std::nullopt},
                                              {QStringLiteral("Cy"), {}, 300, {}, std::nullopt},
                                              {QStringLiteral("Ada"), {}, 100, kAda, std::nullopt}},
                                             {}),
                         1);
        column->addLayout(cards, 1);
        window.show();
        // Gives the event loop time to lay out and paint the shown window before it is grabbed.
        QTest::qWait(100);
        // A light picture at the first width is saved as held_weapons_900_light.png. Saving does
        // not create the folder, so a missing one fails the test.
        EXPECT_TRUE(window.grab().save(
            folder + QStringLiteral("/held_weapons_%1%2.png").arg(width).arg(light ? "_light" : "")));
    }
}

} // namespace
