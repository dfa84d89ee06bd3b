/*
 * Drives the message search through the whole signed-in home window and compares what it shows
 * with records the tests put on the test server. A test seeds its messages, shows the home, and
 * lets openSearch() click a search button, type the query and wait for the result. It then reads
 * the groups of hits, or clicks the row of one and watches which chat opens. Seeding has to come
 * before the query is typed, because the panel is not asked to search again. Wide and narrow
 * windows are covered apart, since the panel sits in the side panel of one and in the end drawer
 * of the other.
 */
#include "core/theme/theme_provider.h"
#include "features/chat/widgets/search_results_panel.h"
#include "features/home/widgets/home_frame.h"
#include "features/home/widgets/slide_drawer.h"
#include "shared/widgets/row_list_view.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The server message search as the home screen hosts it: opened from the chat header, fed with
// the server's channels and threads, and jumping into the channel of a hit.
class HomeSearchTest : public belmiq::testing::SignedInHomeTest {
protected:
    // The base set-up runs first, as it provides the server whose records are extended here. The
    // added channel becomes a thread through its parent_channel_id, which hangs it under c1.
    void SetUp() override {
        SignedInHomeTest::SetUp();
        coreServer().community().channels.channels.push_back({{"id", "t-pie"},
                                                              {"server_id", "s1"},
                                                              {"name", "pie talk"},
                                                              {"type", "text"},
                                                              {"visibility", "public"},
                                                              {"position", 0},
                                                              {"category_id", nullptr},
                                                              {"topic", ""},
                                                              {"parent_channel_id", "c1"},
                                                              {"is_pinned", true},
                                                              {"is_archived", false}});
        // Counted before the test seeds anything, so that the tear-down can cut off just the
        // messages the test appended.
        keptMessages = coreServer().community().messages.messages.size();
    }
    // Shrinking drops entries from the back: with 5 messages kept and 3 seeded, the list goes from
    // 8 to 5 and the first 5 stay untouched.
    void TearDown() override {
        SignedInHomeTest::TearDown();
        coreServer().community().messages.messages.resize(keptMessages);
    }
    // From the chat header's search button on a wide window, the app bar's on a narrow one.
    SearchResultsPanel* openSearch(const QString& query, const char* buttonName = "chat_search_button") {
        // A failed EXPECT does not end the function, so a missing button needs its own return
        // before the click.
        auto* button = gate->findChild<QAbstractButton*>(QString::fromLatin1(buttonName));
        EXPECT_TRUE(button && waitUntil([&] { return button->isVisible(); }));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        SearchResultsPanel* panel = nullptr;
        // The panel is looked up on each poll because it need not exist yet when the click
        // returns.
        waitUntil([&] {
            panel = gate->findChild<SearchResultsPanel*>();
            return panel && panel->isVisible();
        });
        if (!panel)
            return nullptr;
        // keyClicks() hands the keys straight to the field, so the typing alone would not show
        // whether the field had the focus.
        EXPECT_TRUE(waitUntil([&] { return panel->field()->hasFocus(); })) << "the field takes the focus";
        QTest::keyClicks(panel->field(), query);
        // The search starts once the typing has paused for 300 ms.
        EXPECT_TRUE(waitUntil([&] { return panel->hasSearched() && !panel->isSearching(); }));
        return panel;
    }
    size_t keptMessages = 0;
};

// Of the three seeded messages two contain "apple", one in c1 and one in its thread; the "pears"
// in c3 must not make a third group.
TEST_F(HomeSearchTest, AHitInAThreadOpensTheThreadAtThatMessage) {
    seedMessage("c1", "apple pie");
    const QString inThread = seedMessage("t-pie", "apple pie, the thread's");
    seedMessage("c3", "pears");
    ASSERT_TRUE(showHome());
    SearchResultsPanel* panel = openSearch(QStringLiteral("apple"));
    ASSERT_TRUE(panel);
    // Asserted rather than expected, because the next lines index groups 0 and 1.
    ASSERT_EQ(panel->groups().size(), 2);
    EXPECT_EQ(panel->groups()[0].channelId, "c1");
    EXPECT_EQ(panel->groups()[1].channelId, "t-pie") << "threads come after the channels";
    EXPECT_EQ(gate->findChild<HomeFrame*>()->sidePanel()->width(), SearchResultsPanel::kWidth);

    RowListView& list = *panel->resultList();
    // An item view takes its mouse events on the viewport, and the click is aimed at the centre of
    // the hit's row there.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(inThread).center());
    ChatView* chat = chatOf("t-pie");
    ASSERT_TRUE(chat);
    EXPECT_TRUE(waitUntil([&] { return chat->highlightedId() == inThread; })) << "jumped to the message";
    EXPECT_TRUE(gate->findChild<SearchResultsPanel*>()) << "a wide window keeps the panel";

    QTest::mouseClick(panel->findChild<QAbstractButton*>("search_close"), Qt::LeftButton);
    // Once this wait ends the panel is gone from the window, and the local pointers to it and its
    // list must not be used again.
    EXPECT_TRUE(waitUntil([&] { return !gate->findChild<SearchResultsPanel*>(); }));
}

// On a narrow window the panel lives in the end drawer: the app bar's button opens it with the
// server's channels, and a hit closes the drawer and the panel on the way to its message.
TEST_F(HomeSearchTest, OnANarrowWindowTheAppBarOpensTheSearchAndAHitClosesIt) {
    const QString pie = seedMessage("c3", "apple pie");
    ASSERT_TRUE(showHome());
    // The home is shown first and narrowed afterwards; the wait below lets the frame notice its
    // new width before the app bar's button is looked for.
    gate->resize(900, 800);
    HomeFrame& frame = *gate->findChild<HomeFrame*>();
    ASSERT_TRUE(waitUntil([&] { return frame.isNarrow(); }));
    SearchResultsPanel* panel = openSearch(QStringLiteral("apple"), "home_search_button");
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->groups().size(), 1) << "the panel was given the server's channels";
    EXPECT_TRUE(frame.endDrawer().isOpen());

    RowListView& list = *panel->resultList();
    // Until the list is laid out the row has an empty rectangle, whose centre would be no place to
    // click.
    ASSERT_TRUE(waitUntil([&] { return !list.rowRect(pie).isEmpty(); }));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(pie).center());
    ChatView* chat = chatOf("c3");
    ASSERT_TRUE(chat);
    EXPECT_TRUE(waitUntil([&] { return !frame.endDrawer().isOpen(); }));
    EXPECT_FALSE(home().state().data().showSearch);
}

// The panel in the shell, for looking at it: set BELMIQ_SHOTS_DIR.
TEST_F(HomeSearchTest, PicturesOfThePanelInTheShell) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    seedMessage("c1", "Apple pie is the best pie, and the İstanbul apple market agrees: apples everywhere, "
                      "all day long, apple after apple");
    seedMessage("c1", "who brings the apple pie tonight?");
    seedMessage("t-pie", "more apple pie here");
    ASSERT_TRUE(showHome());
    ASSERT_TRUE(openSearch(QStringLiteral("apple")));
    // Two brightness modes at two widths give four pictures, all of the same open panel.
    for (const AppBrightnessMode mode : {AppBrightnessMode::dark, AppBrightnessMode::light}) {
        ThemeProvider::instance().brightness().setMode(mode);
        for (const int width : {1280, 900}) {
            gate->resize(width, 800);
            // At 900 pixels the panel is in the end drawer, which has to be opened for the
            // picture; at 1280 this is skipped.
            if (width < 992)
                gate->findChild<HomeFrame*>()->openEndDrawer();
            waitUntil([] { return false; }, 400); // the layout and the fades settle
            EXPECT_TRUE(gate->grab().save(QStringLiteral("%1/home_search_%2_%3.png")
                                              .arg(folder, mode == AppBrightnessMode::dark ? "dark" : "light")
                                              .arg(width)));
        }
    }
    // The theme provider is one shared instance that outlives the test, so the dark mode is put
    // back for the tests after it.
    ThemeProvider::instance().brightness().setMode(AppBrightnessMode::dark);
}

} // namespace
