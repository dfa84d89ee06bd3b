/*
 * Checks the account corner in two ways: by the colour of one rendered pixel, which tells whether
 * a highlight or a banner is painted, and by the text lines and identity flag it derives from its
 * inputs. The text cases run through one parameterized test whose inputs are built by panel(). The
 * last test clicks the same point with and without an identity and counts the status signal.
 */
#include "core/constants/app_colors.h"
#include "features/home/widgets/account_corner.h"
#include "shared/banners/banner_catalog.h"
#include "tests/support/case_name.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

// Left of the avatar, inside the highlight of the identity area.
QColor identityBackground(AccountCorner& corner) {
    // grab() renders the widget on the spot, so this also works for a corner that was never shown,
    // as in the banner test.
    return corner.grab().toImage().pixelColor(8, corner.height() / 2);
}

TEST(AccountCorner, AHighlightEndsWhenTheCornerIsHiddenUnderThePointer) {
    AccountCorner corner;
    corner.resize(312, corner.height());
    corner.show();
    // The plain colour is sampled from the widget itself, so the test depends on no fixed theme
    // value.
    const QColor plain = identityBackground(corner);

    // sendEvent delivers the enter event before it returns, so the next grab already sees its
    // effect.
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QApplication::sendEvent(&corner, &enter);
    EXPECT_NE(identityBackground(corner), plain);

    // The left panel moves into a drawer: hidden and shown again with no leave event between.
    corner.hide();
    corner.show();
    EXPECT_EQ(identityBackground(corner), plain);
}

// The banner lies behind the identity, strongest at the leading edge; without an identity the
// corner shows none.
TEST(AccountCorner, TheUsersBannerLiesBehindTheCornerOnlyWithAnIdentity) {
    // The banner is stored outside the corner under a user id; the inputs later carry only that
    // id.
    rememberBanner(QStringLiteral("u-banner"), "red");
    const struct {
        const char* name;
        std::optional<QString> username;
        bool selfHosted;
        bool banner;
    } cases[] = {{"signed in", QStringLiteral("ada"), false, true},
                 {"self-hosted without a name", std::nullopt, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountPanelInputs inputs;
        inputs.username = c.username;
        inputs.selfHosted = c.selfHosted;
        AccountCorner corner;
        corner.resize(312, corner.height());
        corner.setPanel(inputs);
        // Sampled with the same corner and the same inputs apart from the banner id, so a
        // different pixel can only come from the banner. For "ada" it has to change, for the
        // nameless self-hosted case it has to stay.
        const QColor bare = identityBackground(corner);
        inputs.bannerUserId = QStringLiteral("u-banner");
        corner.setPanel(inputs);
        EXPECT_EQ(identityBackground(corner) != bare, c.banner);
    }
    // The stored banner outlives the corners, so it is cleared before other tests run in this
    // process.
    clearWornBanners();
}

} // namespace
} // namespace belmiq

namespace {

struct PanelCase {
    std::string name;
    belmiq::AccountPanelInputs inputs;
    QString nameLine;
    QString secondLine;
    bool identity;
};

class AccountCornerLines : public ::testing::TestWithParam<PanelCase> {};

// Sets just these four inputs; the others keep their defaults, so the cases differ in nothing
// else.
belmiq::AccountPanelInputs panel(std::optional<QString> username, std::optional<QString> nickname,
                                 QString status, bool selfHosted) {
    belmiq::AccountPanelInputs in;
    in.username = std::move(username);
    in.nickname = std::move(nickname);
    in.status = std::move(status);
    in.selfHosted = selfHosted;
    return in;
}

} // namespace

TEST_P(AccountCornerLines, ShowsTheNameAndWhatFollowsIt) {
    const PanelCase& c = GetParam();
    belmiq::AccountCorner corner;
    corner.setPanel(c.inputs);
    EXPECT_EQ(corner.nameLine(), c.nameLine);
    EXPECT_EQ(corner.secondLine(), c.secondLine);
    EXPECT_EQ(corner.hasIdentity(), c.identity);
}

// The status fills the second line only while no nickname is set: with "Captain" over "ada" that
// line is "ada", not "Online". Without a username the selfHosted flag decides between no identity
// and a plain "User".
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountCornerLines,
    ::testing::Values(PanelCase{"the account name and its status", panel("ada", std::nullopt, "away", false),
                                "ada", "Away", true},
                      PanelCase{"a nickname shows the account under it",
                                panel("ada", QStringLiteral("Captain"), "online", false), "Captain", "ada",
                                true},
                      PanelCase{"invisible is offline to others",
                                panel("ada", std::nullopt, "offline", false), "ada", "Invisible", true},
                      PanelCase{"an unknown status reads as online", panel("ada", std::nullopt, "dnd", false),
                                "ada", "Online", true},
                      PanelCase{"self-hosted without a name has no identity",
                                panel(std::nullopt, std::nullopt, "online", true), "Not connected", "Razuzov",
                                false},
                      PanelCase{"core mode without a name is a user",
                                panel(std::nullopt, std::nullopt, "online", false), "User", "Online", true}),
    belmiq::testing::NamedCase());

TEST(AccountCorner, WithoutIdentityAClickOpensNoMenu) {
    belmiq::AccountCorner corner;
    corner.resize(312, 56);
    corner.setPanel(panel(std::nullopt, std::nullopt, "online", true));
    QSignalSpy status(&corner, &belmiq::AccountCorner::statusRequested);
    QTest::mouseClick(&corner, Qt::LeftButton, {}, QPoint(30, 28));
    EXPECT_EQ(status.count(), 0);
    // selfHosted stays true and only the name is new, which shows that the missing identity, not
    // the mode, stopped the first click.
    corner.setPanel(panel("ada", std::nullopt, "online", true));
    QTest::mouseClick(&corner, Qt::LeftButton, {}, QPoint(30, 28));
    EXPECT_EQ(status.count(), 1);
}
