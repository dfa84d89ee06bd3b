/*
 * Checks how links in chat messages turn into preview cards: which card a site gets, when a
 * request goes out, and what is shown while nothing is known. Most cases run on a fixture that
 * points the preview endpoints at a local test server, seed a page's summary with describe() and
 * read back with unfurled() which links were asked for. Encrypted messages go through a gate whose
 * opt-in lives in process-wide state, so the fixture clears opt-ins and caches around each case.
 * Work finishes asynchronously, so a case seeds first, shows the widget, waits, and then asserts.
 */
#include "core/cache/cache_manager.h"
#include "core/cache/link_preview_opt_ins.h"
#include "core/config/env.h"
#include "core/constants/app_colors.h"
#include "core/theme/theme_palette.h"
#include "core/l10n/translations.h"
#include "core/services/link_preview_service.h"
#include "core/services/server_service.h"
#include "core/utils/pending_network_work.h"
#include "features/chat/widgets/previews/invite_preview_widget.h"
#include "features/chat/widgets/previews/link_preview_gate.h"
#include "shared/widgets/link_preview_parts.h"
#include "shared/widgets/site_link_previews.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/theme_switch_check.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

TEST(SiteLinkPreviewChoiceTest, WatchLinksAndShownAddresses) {
    // A start time is appended as whole seconds, and both zero and no value leave the parameter
    // out. A short takes the other path form and drops the start, so 90 is ignored there.
    EXPECT_EQ(youTubeWatchUrl("dQw4w9WgXcQ", false, 90), "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=90s");
    EXPECT_EQ(youTubeWatchUrl("dQw4w9WgXcQ", false, 0), "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    EXPECT_EQ(youTubeWatchUrl("dQw4w9WgXcQ", false, std::nullopt), "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    EXPECT_EQ(youTubeWatchUrl("abcdefghijk", true, 90), "https://www.youtube.com/shorts/abcdefghijk");
    // Minutes and seconds are added up: 1m30s is 60 + 30 = 90.
    EXPECT_EQ(LinkPreviewService::extractYouTubeStartSeconds("https://youtu.be/dQw4w9WgXcQ?t=1m30s"), 90);
    // The host is shown whole and the path is limited to 30 characters, slash included. The slash
    // plus 29 letters fits exactly; one letter more is cut back to those 30 and gets the dots.
    const QString path30 = QString(30, QLatin1Char('a'));
    EXPECT_EQ(previewDisplayUrl("https://www.facebook.com/" + path30.left(29)), "www.facebook.com/" + path30.left(29));
    EXPECT_EQ(previewDisplayUrl("https://www.facebook.com/" + path30), "www.facebook.com/" + path30.left(29) + "...");
    // Text with no scheme or host has no path to shorten, so it is cut as a whole: 45 letters
    // become 40 plus the dots.
    EXPECT_EQ(previewDisplayUrl(QString(45, QLatin1Char('z'))), QString(40, QLatin1Char('z')) + "...");
    // Five characters, twelve characters, and eleven with one outside the allowed set. The valid
    // id below shows that underscore and hyphen are allowed.
    for (const char* id : {"short", "dQw4w9WgXcQx", "dQw4w9WgX!Q"})
        EXPECT_FALSE(isValidYouTubeId(id)) << id;
    EXPECT_TRUE(isValidYouTubeId("a_b-c1D2e3F"));
}

// Previews fetched from the fixture's core server, which unfurls pages for the tests.
class LinkPreviewViewsTest : public belmiq::testing::EndpointsTest {
protected:
    // The base set-up and initEndpoints() come first because the environment text needs the
    // server's baseUrl(). Caches and opt-ins outlive a single case, so they are emptied here too;
    // otherwise a summary kept from an earlier case could answer without a request and upset the
    // request counts.
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn();
        // The devserver stands in for the sites' description endpoints and the thumbnail host.
        Env::instance().loadFromText(QStringLiteral("CORE_SERVER_URL=%1\nYOUTUBE_OEMBED_URL=%1\nTWITTER_OEMBED_URL=%1\n"
                                                    "FACEBOOK_OEMBED_URL=%1/\nINSTAGRAM_OEMBED_URL=%1\nYOUTUBE_IMAGE_URL=%1\n")
                                         .arg(baseUrl()));
        CacheManager::instance().clearAll();
        clearLinkPreviewOptIns();
    }
    void TearDown() override {
        // A picture still being fetched or decoded when the case ends would be left half done.
        waitUntil([] {
            // Runs again on each poll: first the pool's workers are drained, then outstanding
            // network work is counted. Checking both each time covers a reply that starts a decode
            // after an earlier poll.
            QThreadPool::globalInstance()->waitForDone();
            return PendingNetworkWork::count() == 0;
        });
        // Cleared only after the wait, so that work finishing late cannot refill the caches behind
        // the clean-up.
        clearLinkPreviewOptIns();
        CacheManager::instance().clearAll();
        EndpointsTest::TearDown();
    }
    // Sets what the server answers for exactly this link. Call it before a widget asks, since the
    // answer is looked up by the full address.
    void describe(const std::string& link, Json summary) { server->account().linkPreviews.pages[link] = std::move(summary); }
    // A reference to the server's own log, so it grows as requests arrive. Comparing it with a
    // one-element list checks both which link was asked for and that it was asked for once.
    const QStringList& unfurled() { return server->account().linkPreviews.unfurled; }

    // Builds a shown gate around the given link. The factory may run long after this function has
    // returned, on a click, so it holds the link by value; it also uses the fixture's service,
    // which therefore has to outlive the gate.
    std::unique_ptr<LinkPreviewGate> gate(const QString& messageId, bool encrypted, const QString& link) {
        auto made = std::make_unique<LinkPreviewGate>(messageId, encrypted, [this, link](QWidget* parent) {
            return makeSiteLinkPreview(link, true, previews, parent);
        });
        made->resize(420, 200);
        // Shown at once because the cases click its button and check isVisible(), which is false
        // for a child of a hidden window.
        made->show();
        return made;
    }

    // Initialised with the fixture object, which is before SetUp() loads the endpoint addresses.
    // The service must therefore not be asked for anything until SetUp() has finished.
    LinkPreviewService previews{LinkPreviewService::clientsOf(config)};
};

// The preview a message's first link gets, by the site it points to.
TEST_F(LinkPreviewViewsTest, EachSiteGetsItsCardAndWidth) {
    // One link with the object name of the view it should get and the width limit in pixels.
    // Shorts share the view of ordinary videos but are narrower, 220 against 300, and a site
    // without a card of its own gets the generic one at 400.
    struct Case {
        const char* link;
        const char* view;
        int maxWidth;
    };
    for (const Case& c : {Case{"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "youtube_preview_view", 300},
                          Case{"https://youtube.com/shorts/abcdefghijk", "youtube_preview_view", 220},
                          Case{"https://x.com/ada/status/12345", "twitter_preview_view", 300},
                          Case{"https://www.instagram.com/p/Cx1yZ/", "instagram_preview_view", 300},
                          Case{"https://www.facebook.com/events/42", "facebook_preview_view", 300},
                          Case{"https://example.org/article", "generic_preview_view", 400}}) {
        // Made without a parent, so the unique_ptr is the sole owner. The view is not shown, as
        // its type alone is in question.
        std::unique_ptr<LinkPreviewView> preview(makeSiteLinkPreview(c.link, true, previews));
        EXPECT_EQ(preview->objectName(), c.view) << c.link;
        EXPECT_EQ(siteLinkPreviewMaxWidth(c.link), c.maxWidth) << c.link;
    }
}

// Two messages carry the same link, so the case can tell an opt-in per message from one per link.
TEST_F(LinkPreviewViewsTest, AnEncryptedMessagesPreviewFetchesNothingUntilTheUserOpensIt) {
    describe("https://example.org/a", {{"title", "Otters"}, {"site_name", "Example"}});
    auto closed = gate("m-1", true, "https://example.org/a");
    auto other = gate("m-2", true, "https://example.org/a");
    // The condition cannot become true, so this simply lets 150 ms pass. A request that should not
    // happen gives nothing to wait for, so it gets time to show up before the log is checked.
    waitUntil([] { return false; }, 150);
    EXPECT_TRUE(unfurled().isEmpty()) << "no request of any kind before the opt-in";
    EXPECT_FALSE(closed->isOpen());
    EXPECT_EQ(closed->preview(), nullptr);
    // An assertion that ends the case, because the click below needs the button to exist.
    ASSERT_TRUE(closed->findChild<QPushButton*>("link_preview_show"));

    QTest::mouseClick(closed->findChild<QPushButton*>("link_preview_show"), Qt::LeftButton);
    // preview() is null while the gate is closed, so it is tested before isLoading() is called on
    // it.
    ASSERT_TRUE(waitUntil([&] { return closed->preview() && !closed->preview()->isLoading(); }));
    EXPECT_EQ(unfurled(), QStringList{"https://example.org/a"});
    EXPECT_TRUE(closed->findChild<QWidget*>("generic_preview"));
    EXPECT_FALSE(other->isOpen()) << "only that message's previews open";

    // The choice holds for the message in another view, until encryption locks: then the open
    // previews close again, in every view, and plain conversations keep theirs.
    auto again = gate("m-1", true, "https://example.org/a");
    auto plain = gate("m-3", false, "https://example.org/a");
    // Open without a click: the choice was stored under "m-1", not in the first gate.
    EXPECT_TRUE(again->isOpen());
    ASSERT_TRUE(waitUntil([&] { return again->findChild<QWidget*>("generic_preview"); }));
    clearLinkPreviewOptIns();
    for (LinkPreviewGate* locked : {closed.get(), again.get()}) {
        EXPECT_FALSE(locked->isOpen());
        EXPECT_EQ(locked->preview(), nullptr);
        // The gate reports itself closed at once, but the old card may still be among its children
        // for a moment, so its removal is waited for.
        ASSERT_TRUE(waitUntil([&] { return !locked->findChild<QWidget*>("generic_preview"); }));
        EXPECT_TRUE(locked->findChild<QPushButton*>("link_preview_show")->isVisible());
    }
    // A gate made after the lock starts closed as well, so the stored choice is gone and not just
    // the open views. This temporary gate is destroyed at the end of the statement.
    EXPECT_FALSE(gate("m-1", true, "https://example.org/a")->isOpen());
    EXPECT_TRUE(plain->isOpen()) << "plain conversations need no opt-in";
    EXPECT_TRUE(plain->preview());
    QTest::mouseClick(closed->findChild<QPushButton*>("link_preview_show"), Qt::LeftButton);
    EXPECT_TRUE(closed->isOpen()) << "and the user may open them again";
}

// A message's column offers its whole width; the closed gate of a video link keeps to the card's
// 300 px and needs the height its notice takes wrapped at that width.
TEST_F(LinkPreviewViewsTest, AClosedGateNarrowerThanItsColumnIsMeasuredAtItsOwnWidth) {
    // The gate must clamp the offered width to its own maximum: asked for 900 with a limit of 300,
    // it has to answer as for 300. Measured at 900, the notice would take fewer lines and the
    // column would reserve too little height.
    auto closed = gate("m-narrow", true, "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    closed->setMaximumWidth(300);
    EXPECT_EQ(closed->heightForWidth(900), closed->heightForWidth(300));
    auto wide = gate("m-wide", true, "https://example.org/article");
    EXPECT_GT(closed->heightForWidth(900), wide->heightForWidth(900)) << "its notice wraps to more lines";
}

TEST_F(LinkPreviewViewsTest, TwoMessagesWithOneLinkAtOnceMakeOneRequestAndBothShowTheCard) {
    // Page b has a site name but no title, description or picture, which counts as nothing to
    // show. Page c has no site name, so its card has to fall back to the host.
    describe("https://example.org/b", {{"title", ""}, {"description", ""}, {"image", ""}, {"site_name", "Nothing"}});
    describe("https://example.org/c", {{"title", "Badgers"}, {"description", "All about them"}});
    GenericLinkPreviewWidget first("https://example.org/c", true, previews);
    GenericLinkPreviewWidget second("https://example.org/c", true, previews);
    // Both are shown before anything is waited for, so the second asks while the first request is
    // still open. A cache of finished answers alone would not bring this down to one request.
    first.show();
    second.show();
    ASSERT_TRUE(waitUntil([&] { return !first.isLoading() && !second.isLoading(); }));
    EXPECT_EQ(unfurled(), QStringList{"https://example.org/c"});
    EXPECT_TRUE(first.findChild<QWidget*>("generic_preview"));
    EXPECT_TRUE(second.findChild<QWidget*>("generic_preview"));
    EXPECT_EQ(first.siteName(), "example.org") << "no site name: the host";

    // A page with nothing to show takes no room; a changed link shows nothing until it has loaded.
    first.setUrl("https://example.org/b");
    // Checked straight after setUrl(), with no wait between: the height must drop to 0 at once, or
    // the old page's card would stand under the new link.
    EXPECT_TRUE(first.isLoading());
    EXPECT_EQ(first.heightForWidth(400), 0);
    ASSERT_TRUE(waitUntil([&] { return !first.isLoading(); }));
    EXPECT_FALSE(first.findChild<QWidget*>("generic_preview"));
    EXPECT_EQ(first.heightForWidth(400), 0);
}

TEST_F(LinkPreviewViewsTest, AVideoIdThatIsNotElevenCharactersFetchesNothing) {
    // Eight characters instead of eleven. Videos are described through the oEmbed endpoint, so
    // that log is checked here and not unfurled().
    YouTubePreviewWidget bad("tooShort", false, std::nullopt, previews);
    bad.show();
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(server->account().linkPreviews.oEmbedRequests.size(), 0u);
    EXPECT_FALSE(bad.findChild<QWidget*>("youtube_preview"));
}

TEST_F(LinkPreviewViewsTest, AnInvitationLooksUpItsServerOnlyWhenAllowed) {
    server->state().servers.push_back({{"id", "s-otters"}, {"slug", "otters"}, {"name", "Otter Club"}, {"member_count", 12}});
    // Declared before the cards that use it, so it is destroyed after them.
    ServerService servers(ServerService::clientsOf(config));
    const QString link = QStringLiteral("https://belmiq.app/j/otters");
    const auto detailOf = [](QWidget& card) { return card.findChild<PreviewText*>("invite_preview_detail")->fullText(); };

    InvitePreviewWidget withheld(link, false, servers);
    withheld.resize(400, 100);
    withheld.show();
    waitUntil([] { return false; }, 100);
    // With the lookup withheld, the slug still comes from the link itself, and the join button
    // stays usable beside the unresolved text.
    EXPECT_EQ(server->api().requestCount("GET /j/otters"), 0);
    EXPECT_EQ(withheld.slug(), "otters");
    EXPECT_EQ(detailOf(withheld), l10n::tr("invite_preview_unresolved"));
    EXPECT_TRUE(withheld.findChild<QPushButton*>("invite_join")->isVisible());

    InvitePreviewWidget looked(link, true, servers);
    looked.show();
    ASSERT_TRUE(waitUntil([&] { return looked.preview().has_value(); }));
    EXPECT_EQ(detailOf(looked), l10n::trArgs("members_count", {{"count", "12"}}));
    EXPECT_TRUE(looked.findChildren<QLabel*>().size() > 2);

    InvitePreviewWidget unknown("https://belmiq.app/j/nobody", true, servers);
    unknown.show();
    // Waits for loading to end and not for a preview, because an unknown slug never yields one and
    // the wait would run out.
    ASSERT_TRUE(waitUntil([&] { return !unknown.isLoading(); }));
    EXPECT_EQ(detailOf(unknown), l10n::tr("invite_preview_unresolved")) << "the card stays with its slug";
}

// A card on screen while the brightness changes takes the new theme's colours.
TEST_F(LinkPreviewViewsTest, ShownPreviewsFollowABrightnessSwitch) {
    describe("https://example.org/otters", {{"title", "Sea otters hold hands"},
                                            {"description", "So they do not drift apart."},
                                            {"site_name", "Example Nature"}});
    server->state().servers.push_back({{"id", "s-otters"}, {"slug", "otters"}, {"name", "Otter Club"}, {"member_count", 12}});
    ServerService servers(ServerService::clientsOf(config));
    using belmiq::testing::shownAt;
    // Each entry has a label for failures, a builder returning the shown widget, and the object
    // name of the part to look at, empty for the invitation. The builders wait until the content
    // has arrived, so that the real card is compared and not its loading state.
    belmiq::testing::expectPartsFollowTheBrightness({
        {"a page's card",
         [this] {
             auto* view = new GenericLinkPreviewWidget("https://example.org/otters", true, previews);
             auto shown = shownAt(std::unique_ptr<QWidget>(view), QSize(460, 160));
             // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot
             // be used in a lambda that returns one.
             EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
             return shown;
         },
         QStringLiteral("generic_preview")},
        {"an invitation's card",
         [&servers] {
             auto* view = new InvitePreviewWidget("https://belmiq.app/j/otters", true, servers);
             auto shown = shownAt(std::unique_ptr<QWidget>(view), QSize(420, 120));
             EXPECT_TRUE(waitUntil([&] { return view->preview().has_value(); }));
             return shown;
         },
         QString()},
        {"a hidden preview's notice",
         [this] {
             // Needs no wait: "m-hidden" has no opt-in, so the notice is there from the start and
             // nothing is loaded.
             return shownAt(std::make_unique<LinkPreviewGate>("m-hidden", true,
                                                              [this](QWidget* parent) {
                                                                  return makeSiteLinkPreview("https://example.org/otters",
                                                                                             true, previews, parent);
                                                              }),
                            QSize(420, 80));
         },
         QStringLiteral("link_preview_notice")},
    });
}

// Pictures for a look, only when BELMIQ_SHOTS_DIR is set: a hidden preview, a page's card, an
// invitation and a short post's card.
TEST_F(LinkPreviewViewsTest, PicturesOfThePreviews) {
    const QString dir = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR not set";
    describe("https://example.org/otters", {{"title", "Sea otters hold hands while they sleep"},
                                            {"description", "So they do not drift apart. A look at the habits of the most social of the weasels."},
                                            {"site_name", "Example Nature"}});
    server->state().servers.push_back({{"id", "s-otters"}, {"slug", "otters"}, {"name", "Otter Club"}, {"member_count", 1234}});
    ServerService servers(ServerService::clientsOf(config));
    for (const bool light : {false, true}) {
        // Set before the widgets are built, so each round starts out in its own colours. The
        // palette is global, which is why the dark one is put back after the loop.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette colours = page.palette();
        colours.setColor(QPalette::Window, AppColors::background());
        page.setPalette(colours);
        // The layout makes the page the parent of each widget added, so the page frees them at the
        // end of the round and the next round builds new ones.
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addWidget(new LinkPreviewGate("m-hidden", true, [this](QWidget* parent) {
            return makeSiteLinkPreview("https://example.org/otters", true, previews, parent);
        }));
        column->addWidget(new GenericLinkPreviewWidget("https://example.org/otters", true, previews));
        column->addWidget(new InvitePreviewWidget("https://belmiq.app/j/otters", true, servers));
        column->addWidget(new TwitterPreviewWidget("https://x.com/ada/status/1", previews));
        column->addStretch(1);
        page.resize(460, 640);
        page.show();
        // A fixed pause, as the cards load separately and nothing is asserted; the picture takes
        // whatever is there after 600 ms.
        waitUntil([] { return false; }, 600);
        page.grab().save(QDir(dir).filePath(QStringLiteral("link_previews_") + (light ? "light" : "dark") + ".png"));
    }
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
}

} // namespace
