/*
 * Checks the server directory from its smallest parts up to the whole page: tint colours, the
 * texts and join control of a card, paging, filters, search and joining, then the readiness
 * checklist. The page tests replace the directory request with one that stays open until the test
 * answers it, so replies can arrive late or in the wrong order. Requests are kept in the order
 * they were sent, and a test refers to them by that index. The last test writes pictures and runs
 * only on demand.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/completion.h"
#include "features/home/widgets/centre/discover_page.h"
#include "features/servers/screens/server_discovery.h"
#include "features/servers/widgets/discover_readiness_checklist.h"
#include "features/servers/widgets/discovery_server_card.h"
#include "features/servers/widgets/zorizezererd_effect.h"
#include "shared/widgets/server_tint.h"
#include "tests/features/auth/auth_fixture.h"
#include "tests/support/theme_switch_check.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The keys in extra overwrite the basic ones, which is how a test sets another name or api_url.
// The default address is a loopback port, so a card does not reach out to a real host.
Server listed(const QString& id, Json extra = Json::object()) {
    Json record = {
        {"id", id.toStdString()}, {"name", "Server " + id.toStdString()}, {"api_url", "http://127.0.0.1:1"}};
    record.update(extra);
    return Server::fromJson(record);
}

// Ids count up from the first number: servers(25, 30) gives s25 to s54, which lets a test overlap
// two pages on purpose.
QList<Server> servers(int from, int count) {
    QList<Server> list;
    for (int i = from; i < from + count; ++i)
        list << listed(QStringLiteral("s%1").arg(i));
    return list;
}

// The hue is 80 plus the hash modulo 305, taken modulo 360, so it covers 80 to 359 and 0 to 24 and
// skips 25 to 79. The empty key keeps the start value 5381: 5381 modulo 305 is 196, and 80 + 196
// gives 276. The second hue lies 38 further on, here 314.
TEST(ServerTintTest, HuesAvoidTheExcludedBandAndMatchTheKnownKeys) {
    EXPECT_EQ(ServerTint::hueFor(""), 276);
    EXPECT_EQ(ServerTint::of("").secondHue(), 314);
    EXPECT_EQ(ServerTint::hueFor("abc"), 143);
    EXPECT_EQ(ServerTint::of("abc").secondHue(), 181);
    // The second hue steps 38 back where a step forward would land in the excluded band. 350 + 38
    // wraps to 28, so 312 is used; 20 + 38 is 58, so 20 - 38 wraps to 342. For 300 the forward
    // step to 338 is fine.
    const struct {
        double hue;
        double second;
    } seconds[] = {{350, 312}, {20, 342}, {300, 338}, {0, 322}};
    for (const auto& c : seconds)
        EXPECT_EQ(ServerTint{c.hue}.secondHue(), c.second) << c.hue;
    // A key beyond the basic plane hashes its two surrogate units in turn.
    quint32 h = 5381;
    for (const char16_t unit : {char16_t(0xD83D), char16_t(0xDE00)})
        h = (h * 33 + unit) & 0x7FFFFFFF;
    EXPECT_EQ(ServerTint::hueFor(QString::fromUtf16(u"\U0001F600")), double((80 + h % 305) % 360));
    for (int i = 0; i < 500; ++i) {
        const ServerTint tint = ServerTint::of(QString::number(i * 7919));
        EXPECT_FALSE(tint.hue >= 25 && tint.hue < 80) << i;
        EXPECT_FALSE(tint.secondHue() >= 25 && tint.secondHue() < 80) << i;
    }
    EXPECT_EQ(ServerTint::hsl(0, 1, 0.5), QColor(255, 0, 0));
    // 480 wraps to 120, pure green, and a lightness of 0.25 at full saturation gives half
    // brightness, rounded to 128.
    EXPECT_EQ(ServerTint::hsl(480, 1, 0.25), QColor(0, 128, 0)) << "the hue is taken modulo 360";
}

TEST(DiscoveryCardTest, TheJoinControlFollowsTheRelationToTheServer) {
    using Control = DiscoveryServerCard::Control;
    using Relation = DiscoveryServerCard::Relation;
    const Server capped = listed("c", {{"join_member_cap", 100}, {"member_count", 100}});
    // A cap of 0 means no cap: with the same 100 members this server can be joined, while the
    // capped one is full.
    const Server uncapped = listed("u", {{"join_member_cap", 0}, {"member_count", 100}});
    const struct {
        Server server;
        // Judging by the rows, the four flags are joined, joining, banned and full, in that order.
        // A ban wins over being joined, and the last flag makes a server full even when its record
        // has no cap.
        Relation relation;
        Control control;
    } cases[] = {
        {uncapped, {true, false, true, false}, Control::banned},
        {uncapped, {true, false, false, false}, Control::joined},
        {capped, {}, Control::full},
        {uncapped, {false, false, false, true}, Control::full},
        {uncapped, {}, Control::join},
        {uncapped, {false, true, false, false}, Control::joining},
        {listed("n"), {}, Control::join},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiscoveryServerCard::controlFor(c.server, c.relation), c.control)
            << c.server.id.toStdString();
}

TEST(DiscoveryCardTest, ChipsActivityAndAddressesReadTheServerRecord) {
    // The category comes first, then at most three tags, then a count of the rest: five tags leave
    // +2. A category without a known label is shown as it stands.
    EXPECT_EQ(DiscoveryServerCard::chipLabels(
                  listed("a", {{"category", "zzz"}, {"tags", {"a", "b", "c", "d", "e"}}})),
              (QStringList{"zzz", "a", "b", "c", "+2"}));
    EXPECT_TRUE(DiscoveryServerCard::chipLabels(listed("b")).isEmpty());

    const QString dot = QStringLiteral("  \u00B7  ");
    // A voice count of 0 is left out rather than shown. An online server with nobody online falls
    // back to its member count, and a record without the online flag reads as offline.
    EXPECT_EQ(DiscoveryServerCard::activityText(
                  listed("a", {{"online", true}, {"online_count", 3}, {"voice_count", 0}})),
              l10n::trArgs("online_count", {{"count", "3"}}));
    EXPECT_EQ(DiscoveryServerCard::activityText(
                  listed("a", {{"online", true}, {"online_count", 3}, {"voice_count", 2}})),
              l10n::trArgs("online_count", {{"count", "3"}}) + dot +
                  l10n::trArgs("in_voice_count", {{"count", "2"}}));
    EXPECT_EQ(DiscoveryServerCard::activityText(
                  listed("a", {{"online", true}, {"online_count", 0}, {"member_count", 12}})),
              l10n::trArgs("members_count", {{"count", "12"}}));
    EXPECT_EQ(DiscoveryServerCard::activityText(listed("a")), l10n::tr("offline_status"));

    const Server slashes = listed("a", {{"api_url", "https://c.example//"}});
    const Server bare = listed("b", {{"api_url", ""}});
    // Exactly one slash joins the address and the path, whether the address ends in two or the
    // path starts with none. A full link passes through unchanged, a path without an address stays
    // as it is, and a missing or empty link gives an empty text.
    const struct {
        Server server;
        std::optional<QString> url;
        QString resolved;
    } urls[] = {
        {slashes, QStringLiteral("/uploads/i.png"), "https://c.example/uploads/i.png"},
        {slashes, QStringLiteral("uploads/i.png"), "https://c.example/uploads/i.png"},
        {slashes, QStringLiteral("https://cdn.example/i.png"), "https://cdn.example/i.png"},
        {bare, QStringLiteral("/uploads/i.png"), "/uploads/i.png"},
        {slashes, std::nullopt, ""},
        {slashes, QString(), ""},
    };
    for (const auto& c : urls)
        EXPECT_EQ(DiscoveryServerCard::resolveUrl(c.server, c.url), c.resolved)
            << c.url.value_or("(none)").toStdString();
}

TEST(DiscoveryCardTest, OnlyAJoinedServerThatDidNotBanTheUserOpens) {
    int opens = 0;
    int joins = 0;
    // The first callback joins and the second opens; the other three are left empty because
    // nothing here triggers them.
    DiscoveryServerCard::Actions actions{[&] { ++joins; }, [&] { ++opens; }, {}, {}, {}};
    DiscoveryServerCard card(listed("x"), {true, false, true, false}, actions);
    card.resize(262, 218);
    // A widget counts as visible only while its window is shown, so without this the visibility
    // checks on the join button would say nothing about the relation.
    card.show();
    EXPECT_FALSE(card.findChild<QPushButton*>("discovery_join_button")->isVisible());
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 120));
    EXPECT_EQ(opens, 0) << "banned";
    card.setRelation({true, false, false, false});
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 120));
    EXPECT_EQ(opens, 1);
    card.setRelation({});
    // The same pointer is used again after the next setRelation, so a card has to update its
    // button in place rather than build a new one.
    auto* join = card.findChild<QPushButton*>("discovery_join_button");
    ASSERT_TRUE(join->isVisible());
    QTest::mouseClick(join, Qt::LeftButton);
    EXPECT_EQ(joins, 1);
    card.setRelation({false, true, false, false});
    EXPECT_FALSE(join->isEnabled()) << "a join in flight does not react";
    EXPECT_EQ(card.findChild<QWidget*>("staff_listing_button"), nullptr);
}

TEST(DiscoveryCardTest, ASuperchargedCardCarriesTheGoldRingUntilItStopsBeingSupercharged) {
    // Turning the general effects off is how the test asks for reduced motion. The setting belongs
    // to the whole application, so it is turned on again once the card checks are over.
    QApplication::setEffectEnabled(Qt::UI_General, false);
    DiscoveryServerCard card(listed("z", {{"supercharged", true}}), {}, {});
    card.resize(262, 218);
    card.show();
    ASSERT_TRUE(card.isCharged());
    EXPECT_DOUBLE_EQ(card.chargeValue(), zorizezererd::kFrozenValue) << "frozen when animations are reduced";
    // The ring is drawn: away from the highlight the bottom edge is gold, not the plain border.
    QImage shot(card.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the card does not have to paint its shadow margin
    // fully, so the background is set first.
    shot.fill(Qt::black);
    card.render(&shot);
    // The sample sits in the middle of the bottom edge, two pixels inside the shadow margin. Gold
    // has far more red than blue, while a neutral border would have about the same of both.
    const QColor edge =
        shot.pixelColor(card.width() / 2, card.height() - DiscoveryServerCard::kShadowMargin - 2);
    EXPECT_GT(edge.red(), edge.blue() + 30) << edge.name().toStdString();
    card.setServer(listed("z"));
    EXPECT_FALSE(card.isCharged());
    QApplication::setEffectEnabled(Qt::UI_General, true);

    // This tests whether there is a position at all, not its value: a glint at position 0 would
    // still count as present.
    EXPECT_FALSE(zorizezererd::glintPosition(0.62, false)) << "no glint at the frozen frame";
    EXPECT_DOUBLE_EQ(*zorizezererd::glintPosition(0, false), -0.4);
    EXPECT_DOUBLE_EQ(*zorizezererd::glintPosition(0.1, true), 1 - 0.5);
    EXPECT_GT(zorizezererd::superchargedGlow(true)[0].blur, zorizezererd::superchargedGlow(false)[0].blur);
}

// A directory request the test answers when it likes.
struct HeldFetch {
    DiscoverQuery query;
    Completion answered;
    // Has to be filled before answered completes, because the waiting coroutine reads it as soon
    // as it wakes.
    DirectoryPage page;
};

// Shares ownership of the held request, so it stays alive while the coroutine is suspended, even
// if the page that asked is gone.
QCoro::Task<DirectoryPage> answerWhenTold(std::shared_ptr<HeldFetch> held) {
    co_await held->answered.wait();
    co_return held->page;
}

// Owns the page under test and its held requests. Building a page already sends the first request,
// so fetches[0] exists right after open().
class ServerDiscoveryTest : public belmiq::testing::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        // The caches are static and outlive a page, so a first page left by an earlier test would
        // otherwise show up in this one.
        ServerDiscovery::clearCaches();
        signIn(freshEmail("discovery"));
    }
    void TearDown() override {
        // The page goes first, so the answers handed out below find no page to update.
        page.reset();
        // Requests never answered end too, so nothing waits past the test.
        for (const std::shared_ptr<HeldFetch>& held : std::as_const(fetches))
            held->answered.complete();
        // Requests still on their way use this test's clock when they finish: let them land.
        waitUntil([] { return false; }, 300);
        // Cleared after the wait, as a request that landed during it could have filled the caches
        // again.
        ServerDiscovery::clearCaches();
        SignInTest::TearDown();
    }
    void open() {
        // When a page is already open, the new one is built before the assignment destroys the old
        // one. A test can thus open twice and see what the second page takes over from the cache.
        page = std::make_unique<ServerDiscovery>(
            QSet<QString>{}, [this](const QString& id) { opened << id; }, false,
            [this](DiscoverQuery query) {
                auto held = std::make_shared<HeldFetch>();
                held->query = std::move(query);
                // Appended as it is sent, so the index is the sending order whatever the order of
                // the answers.
                fetches << held;
                return answerWhenTold(held);
            });
        page->resize(1000, 700);
    }
    void answer(int index, QList<Server> list, qint64 total) {
        // The page is stored before the completion, which may resume the waiting coroutine at
        // once.
        fetches[index]->page = {std::move(list), total};
        fetches[index]->answered.complete();
    }

    std::unique_ptr<ServerDiscovery> page;
    QList<std::shared_ptr<HeldFetch>> fetches;
    QStringList opened;
};

QCoro::Task<DirectoryPage> pageOf(QList<Server> list) {
    // Taken before the list is moved away. A total equal to the list's size tells the directory
    // that no further page exists.
    const qint64 total = list.size();
    co_return DirectoryPage{std::move(list), total};
}

// The directory stays open while the brightness is changed in the settings.
TEST_F(ServerDiscoveryTest, TheDirectoryFollowsABrightnessSwitch) {
    // Returns a builder rather than a page, with its own copy of the list, so the brightness check
    // can make a fresh directory whenever it needs one.
    const auto directory = [this](QList<Server> list) {
        return [this, list] {
            // The facets and the trending row come from the server; the check waits for them.
            return belmiq::testing::shownAt(
                std::make_unique<ServerDiscovery>(
                    QSet<QString>{}, [](const QString&) {}, false, [list](DiscoverQuery) { return pageOf(list); }),
                QSize(1000, 700));
        };
    };
    belmiq::testing::expectPartsFollowTheBrightness({
        {"the search, filters and cards", directory(servers(0, 3)), QString()},
        {"an empty directory", directory({}), QString()},
    });
}

TEST_F(ServerDiscoveryTest, AFurtherPageAddsOnlyNewServersAndAStaleOneIsDropped) {
    open();
    ASSERT_EQ(fetches.size(), 1);
    EXPECT_EQ(fetches[0]->query.limit, 30);
    EXPECT_EQ(fetches[0]->query.offset, 0);
    EXPECT_TRUE(fetches[0]->query.onlineOnly);
    answer(0, servers(0, 30), 70);
    EXPECT_EQ(page->servers().size(), 30);

    page->loadMore();
    page->loadMore(); // one further page at a time
    ASSERT_EQ(fetches.size(), 2);
    // The offset is the number of servers already shown, not a page number.
    EXPECT_EQ(fetches[1]->query.offset, 30);
    // The listing moved: the page repeats five servers already shown.
    answer(1, servers(25, 30), 70);
    // The reply holds s25 to s54, and s25 to s29 are already listed, so 25 of its 30 servers are
    // added to the first 30.
    ASSERT_EQ(page->servers().size(), 55);
    QSet<QString> ids;
    for (const Server& shown : page->servers())
        ids.insert(shown.id);
    EXPECT_EQ(ids.size(), 55);

    page->loadMore();
    ASSERT_EQ(fetches.size(), 3);
    // Changing a filter does not wait for the further page still in flight: it sends a new first
    // page at once, as fetches[3], while fetches[2] stays open.
    page->selectCategory("games");
    ASSERT_EQ(fetches.size(), 4);
    EXPECT_EQ(fetches[3]->query.category, "games");
    answer(2, servers(100, 30), 70); // the further page of the old filters
    EXPECT_EQ(page->servers().size(), 55) << "a page of the old filters is dropped";
    answer(3, servers(200, 2), 2);
    EXPECT_EQ(page->servers().size(), 2);
    EXPECT_EQ(page->servers()[0].id, "s200");
    // The dropped page must also release the loading state, or loadMore would stay blocked under
    // the new filters.
    EXPECT_FALSE(page->isLoadingMore());

    // Two first pages in flight: only the later one counts, whatever the order of replies.
    page->setOfficialOnly(true);
    page->setSort("popular");
    ASSERT_EQ(fetches.size(), 6);
    // The newer request is answered first and the older one after it, so a page that simply took
    // the latest reply would end with the three servers from s400 on.
    answer(5, servers(300, 1), 1);
    answer(4, servers(400, 3), 3);
    ASSERT_EQ(page->servers().size(), 1);
    EXPECT_EQ(page->servers()[0].id, "s300");
}

TEST_F(ServerDiscoveryTest, TypingIsDebouncedToOneRequestWithTheTrimmedText) {
    open();
    answer(0, servers(0, 3), 3);
    auto* search = page->findChild<QLineEdit*>("discovery_search");
    for (const char* text : {"a", "ab", " abc "}) {
        search->setText(QString::fromLatin1(text));
        // Each pause has to be shorter than kDebounceMs. The texts come 100 ms apart and each
        // restarts the wait, so nothing is sent until typing stops.
        clock.advance(100);
    }
    EXPECT_EQ(fetches.size(), 1);
    clock.advance(ServerDiscovery::kDebounceMs);
    ASSERT_EQ(fetches.size(), 2);
    EXPECT_EQ(fetches[1]->query.query, "abc");
    // Spaces alone trim to nothing, and the request then carries no search text instead of an
    // empty one.
    search->setText("   ");
    clock.advance(ServerDiscovery::kDebounceMs);
    ASSERT_EQ(fetches.size(), 3);
    EXPECT_EQ(fetches[2]->query.query, std::nullopt);
}

TEST_F(ServerDiscoveryTest, FacetSelectionTogglesAndTheAllButtonClearsOnlyWhatIsSet) {
    open();
    answer(0, servers(0, 3), 3);
    page->selectCategory("games");
    page->selectCategory("games");
    EXPECT_EQ(page->category(), std::nullopt) << "the selected category again clears it";
    page->toggleTag("chill");
    page->toggleTag("art");
    page->toggleTag("chill");
    EXPECT_EQ(page->tags(), QStringList{"art"});
    const qsizetype before = fetches.size();
    // Clearing sends a single request, and the second call changes nothing and therefore sends
    // none.
    page->clearFacets();
    EXPECT_TRUE(page->tags().isEmpty());
    EXPECT_EQ(fetches.size(), before + 1);
    page->clearFacets();
    EXPECT_EQ(fetches.size(), before + 1) << "nothing selected, nothing sent";
    // Only the newest request still counts, so the ones sent by the earlier toggles can stay
    // unanswered.
    answer(int(fetches.size()) - 1, {}, 0);
    page->setOfficialOnly(true);
    answer(int(fetches.size()) - 1, {}, 0);
    EXPECT_TRUE(page->hasActiveFilters());
    // The button is looked up after the empty reply because it belongs to the empty result, not to
    // the page as first opened.
    auto* clear = page->findChild<QPushButton*>("clear_filters");
    ASSERT_NE(clear, nullptr) << "an empty filtered result offers to clear the filters";
    QTest::mouseClick(clear, Qt::LeftButton);
    // The click resets the official switch too, which was the filter still active.
    EXPECT_TRUE(page->isDefaultView());
}

TEST_F(ServerDiscoveryTest, AJoinOfAFullServerMarksItsCardAndTellsTheLimit) {
    // With a limit of 0 the community turns away any join, while the listing itself carries no
    // cap, so the card offers to join and learns the truth from the reply.
    server().community().membership.memberLimit = 0;
    // This card needs the address of the running test server, since the default one would not
    // answer the join.
    const Server full = listed("full-1", {{"api_url", coreUrl().toStdString()}});
    open();
    answer(0, {full}, 1);
    DiscoveryServerCard* card = page->cardOf("full-1");
    ASSERT_NE(card, nullptr);
    QStringList notices;
    QObject::connect(page.get(), &ServerDiscovery::noticeShown,
                     [&](const QString& text) { notices << text; });
    QTest::mouseClick(card->findChild<QPushButton*>("discovery_join_button"), Qt::LeftButton);
    // The state changes within the click itself, before any reply, which keeps a second click from
    // sending another join.
    EXPECT_EQ(card->control(), DiscoveryServerCard::Control::joining);
    // The outcome is kept in a variable so the limit is reset before the assert can leave the
    // test.
    const bool done = waitUntil([&] { return card->control() != DiscoveryServerCard::Control::joining; });
    server().community().membership.memberLimit.reset();
    ASSERT_TRUE(done);
    EXPECT_EQ(card->control(), DiscoveryServerCard::Control::full);
    EXPECT_EQ(notices, QStringList{l10n::trArgs("server_full_limit", {{"limit", "0"}})});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ServerDiscoveryTest, ADefaultFirstPageIsShownAtOnceByTheNextPage) {
    open();
    answer(0, servers(0, 4), 4);
    open();
    // The second request is still unanswered here, so the four servers can only come from the
    // cache. Its reply then replaces them instead of being added.
    EXPECT_FALSE(page->isLoading()) << "the cached default page shows while it is refreshed";
    EXPECT_EQ(page->servers().size(), 4);
    answer(1, servers(10, 2), 2);
    EXPECT_EQ(page->servers().size(), 2);
}

TEST_F(ServerDiscoveryTest, TheServersTabOfTheDiscoverPageIsTheDirectory) {
    DiscoverPage discover({"discover_tab_servers", "discover_people"}, 0, false, false);
    auto* directory = discover.findChild<ServerDiscovery*>("server_discovery");
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(discover.directoryKey(), "server_discovery");
}

} // namespace

namespace {

TEST(DiscoverReadinessChecklistTest, ItemsTickAsTheListingGetsThemAndTheNoteWantsAnIconOrADescription) {
    // The note depends on the icon and the description alone: a listing with just a tag still
    // shows it, and either of the other two removes it.
    const struct {
        bool icon, description, tag, note;
    } cases[] = {
        {true, false, false, false},
        {false, false, true, true},
        {false, true, false, false},
        {false, false, false, true},
    };
    for (const auto& c : cases) {
        DiscoverReadinessChecklist checklist(c.icon, c.description, c.tag);
        EXPECT_EQ(checklist.isMet(0), c.icon);
        EXPECT_EQ(checklist.isMet(1), c.description);
        EXPECT_EQ(checklist.isMet(2), c.tag);
        EXPECT_EQ(checklist.showsNote(), c.note) << c.icon << c.description << c.tag;
    }
    DiscoverReadinessChecklist typing(false, false, false);
    // The trimming is done by the caller; the checklist itself receives a plain yes or no.
    typing.set(false, !QStringLiteral("   ").trimmed().isEmpty(), false);
    EXPECT_TRUE(typing.showsNote()) << "spaces are no description";
    typing.set(false, true, false);
    EXPECT_FALSE(typing.showsNote());
}

} // namespace

namespace {

// Pictures of the directory, a join preview and the premiere, for looking at them: set BELMIQ_SHOTS_DIR.
TEST_F(ServerDiscoveryTest, PicturesOfTheDirectoryThePreviewAndThePremiere) {
    // Without a folder the test skips itself, so a normal run writes no files.
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    applyAppTheme(buildAppTheme(AppColors::palette()));
    const auto save = [&](QWidget* widget, const QString& name) {
        // The condition never holds, so this simply runs the event loop for 300 ms and lets layout
        // and pending replies settle before the grab.
        waitUntil([] { return false; }, 300);
        EXPECT_TRUE(widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    QList<Server> shown;
    const char* names[] = {"Board Game Night", "Pixel Painters", "Late Night Lofi", "Rust & Friends",
                           "Speedrunners",     "Book Club",      "Cosy Cooking",    "Retro Arcade"};
    // The index spreads the variants over eight cards: shot-1 is official, shot-2 supercharged and
    // shot-5 offline. Cards 0, 3 and 6 have one tag, the others five, which brings out the +2
    // chip.
    for (int i = 0; i < 8; ++i)
        shown << listed(
            QStringLiteral("shot-%1").arg(i),
            {{"name", names[i]},
             {"description", "A friendly place to meet people who like the same things, every evening."},
             {"category", i % 2 ? "gaming" : "art"},
             {"tags", i % 3 ? Json{"chill", "weekly", "eu", "voice", "new"} : Json{"chill"}},
             {"online", i != 5},
             {"online_count", i * 3},
             {"voice_count", i % 4},
             {"member_count", 40 + i * 11},
             {"is_official", i == 1},
             {"supercharged", i == 2}});
    // The palette is shared by the whole application, so it is kept here and put back after the
    // last picture.
    const ThemePalette dark = AppColors::palette();
    for (const bool light : {false, true}) {
        // Set before the theme is built, because the theme is made from the current palette.
        AppColors::setPalette(paletteFor(AppThemeType::pink, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        for (const int width : {1100, 560}) {
            open();
            page->resize(width, 720);
            page->show();
            // Each round opens a new page while the list of requests keeps growing, so the one to
            // answer is the last.
            answer(int(fetches.size()) - 1, shown, 8);
            page->setJoinedServerIds({"shot-3"});
            // Width and brightness go into the name, as in discovery_1100_dark.png, so the four
            // pictures do not overwrite each other.
            save(page.get(), QStringLiteral("discovery_%1_%2").arg(width).arg(light ? "light" : "dark"));
        }
    }
    AppColors::setPalette(dark);
    applyAppTheme(buildAppTheme(AppColors::palette()));
}

} // namespace
