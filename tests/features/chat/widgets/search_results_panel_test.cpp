/*
 * Drives the message search panel as a user would, by typing into its field and clicking rows,
 * against a local test server with real posts. Typing starts a debounce on the fixture's clock,
 * which moves only when a case advances it; after that the panel sends one search request per
 * readable text channel or thread and groups the hits by channel. The cases check the requests
 * sent, the status text, the rows and the jump signal. The cache is shared by the process, so it
 * is emptied before and after each case.
 */
#include "core/cache/cache_manager.h"
#include "core/l10n/translations.h"
#include "core/services/message_service.h"
#include "core/services/profile_service.h"
#include "features/chat/widgets/search_results_panel.h"
#include "shared/widgets/row_list_view.h"
#include "tests/support/community_fixture.h"
#include "tests/support/painted_text.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

// The server message search panel over the devserver community: text channels "c1" (in the
// category "Talk") and "c2", the thread "t1" of "c1", a voice channel and a channel the user
// may not read.
class SearchResultsPanelTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        CacheManager::instance().clearAll();
        // "secret" exists on the server like the others. What keeps it out of the search is the
        // access flag openPanel() sets, so a request for it would show up in the count.
        for (const char* id : {"c1", "c2", "t1", "secret"})
            addTextChannel(QString::fromLatin1(id));
        addVoiceChannel("v1");
    }
    void TearDown() override {
        waitUntil([] { return false; }, 20);
        CacheManager::instance().clearAll();
        CommunityTest::TearDown();
    }
    // The name is derived from the id, so "c1" is shown as "c1-name", which the heading check
    // relies on.
    static Channel channel(const QString& id, const QString& type = QStringLiteral("text")) {
        Channel made;
        made.id = id;
        made.name = id + QStringLiteral("-name");
        made.type = type;
        return made;
    }
    // The channel order given here decides the order of the result groups. The panel receives
    // plain pointers to the fixture's services, so it must be destroyed before them; the cases
    // keep it in a local variable for that reason.
    std::unique_ptr<SearchResultsPanel> openPanel() {
        SearchResultsPanel::Params params;
        Channel c1 = channel("c1");
        c1.categoryId = QStringLiteral("k1");
        Channel secret = channel("secret");
        secret.hasAccess = false;
        Channel thread = channel("t1");
        thread.parentChannelId = QStringLiteral("c1");
        params.channels = {c1, channel("v1", "voice"), secret, channel("c2"), thread};
        params.categories = {{QStringLiteral("k1"), QStringLiteral("Talk"), 0, std::nullopt}};
        params.messages = &messages;
        params.profiles = &profiles;
        auto panel = std::make_unique<SearchResultsPanel>(std::move(params));
        panel->resize(SearchResultsPanel::kWidth, 700);
        panel->show();
        return panel;
    }
    // Types into the field as a user does, then lets the debounce run out.
    void search(SearchResultsPanel& panel, const QString& text) {
        panel.field()->setFocus();
        QTest::keyClicks(panel.field(), text);
        clock.advance(SearchResultsPanel::kDebounceMs);
        // Also returns at once when no search was started, as with a blank query, so callers check
        // hasSearched() or the request count to tell the two apart.
        EXPECT_TRUE(waitUntil([&] { return !panel.isSearching(); }));
    }
    int searchRequests(const QString& channelId) {
        return requests("GET /channels/" + channelId + "/messages/search");
    }

    MessageService messages{config};
    ProfileService profiles{config};
};

TEST_F(SearchResultsPanelTest, HitsAreGroupedInChannelOrderAndATapJumpsToTheMessage) {
    PeerUser& brook = addPeer("brook@example.com");
    server->state().profiles[brook.userId().toStdString()] = {{"username", "brook"},
                                                              {"display_name", "Brook"}};
    // Four posts, three of them hits: "plums" does not match, and "Apple" in capitals tests that
    // case is ignored. The thread's post is the oldest, yet its group comes last, so groups follow
    // the channel order and not the time.
    const QString inThread = brook.post("t1", "apple pie in the thread");
    brook.post("c2", "plums");
    brook.post("c1", "an Apple tart");
    const QString pie = brook.post("c1", "apple pie");
    const auto panel = openPanel();
    EXPECT_EQ(panel->statusText(), l10n::tr(QStringLiteral("search_messages")));

    panel->field()->setFocus();
    QTest::keyClicks(panel->field(), QStringLiteral("apple"));
    // Stops 1 ms short of the limit, then adds that last millisecond, which pins the debounce to
    // its exact length.
    clock.advance(SearchResultsPanel::kDebounceMs - 1);
    EXPECT_EQ(searchRequests("c1"), 0) << "nothing is asked before the typing pauses for 300 ms";
    clock.advance(1);
    EXPECT_TRUE(panel->isSearching());
    EXPECT_EQ(panel->statusText(), l10n::tr(QStringLiteral("searching")) + QStringLiteral("..."));
    ASSERT_TRUE(waitUntil([&] { return !panel->isSearching(); }));

    // Three channels are searched but two groups appear: "c2" answered with no hits and gets no
    // heading. The total counts hits, 2 + 1 = 3.
    ASSERT_EQ(panel->groups().size(), 2);
    EXPECT_EQ(panel->groups()[0].channelId, "c1");
    EXPECT_EQ(panel->groups()[0].hits.size(), 2);
    EXPECT_EQ(panel->groups()[0].hits[0].id, pie) << "newest first, as the server answers";
    EXPECT_EQ(panel->groups()[1].channelId, "t1");
    EXPECT_EQ(panel->total(), 3);
    EXPECT_EQ(panel->statusText(), QStringLiteral("3 RESULTS"));
    for (const char* asked : {"c1", "c2", "t1"})
        EXPECT_EQ(searchRequests(QString::fromLatin1(asked)), 1) << asked;
    EXPECT_EQ(searchRequests("v1"), 0) << "voice channels are never searched";
    EXPECT_EQ(searchRequests("secret"), 0) << "nor channels the member may not read";

    // The groups read as the channel (with its category) and their counts; the authors fill
    // in once their profiles arrive.
    RowListView& list = *panel->resultList();
    // Each group has a heading row followed by its hits under their message ids, and a divider
    // stands between groups but not after the last.
    EXPECT_EQ(list.rowKeys(), (QStringList{"group_c1", pie, panel->groups()[0].hits[1].id, "divider_c1",
                                           "group_t1", inThread}));
    // The profile is fetched separately from the hits, so the cache is waited for first and the
    // repainted row after it.
    ASSERT_TRUE(waitUntil([&] { return CacheManager::instance().users.get(brook.userId()).has_value(); }));
    ASSERT_TRUE(waitUntil([&] {
        const Json rows = belmiq::testing::shownRows(list);
        return rows.size() == 5 && rows[0]["texts"] == Json({"2", "c1-name  ·  Talk"}) &&
               rows[1]["texts"].dump().find("Brook") != std::string::npos;
    })) << belmiq::testing::shownRows(list).dump();

    // The spy is attached before the click, as it records only what is emitted from then on. The
    // signal carries the thread's own id, "t1", and not that of its parent channel.
    QSignalSpy jumps(panel.get(), &SearchResultsPanel::jumpRequested);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(inThread).center());
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_EQ(jumps[0][0].toString(), "t1");
    EXPECT_EQ(jumps[0][1].toString(), inThread);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect("group_t1").center());
    EXPECT_EQ(jumps.size(), 1) << "a group's heading is no hit";
}

// Blanks ask nothing; clearing the field goes back to where the panel started.
TEST_F(SearchResultsPanelTest, ABlankOrClearedQueryAsksNothingAndShowsTheStart) {
    addPeer("brook@example.com").post("c1", "apple pie");
    const auto panel = openPanel();
    // The debounce runs out here as well, so it is the blank text that prevents the request and
    // not a timer still waiting.
    search(*panel, QStringLiteral("   "));
    EXPECT_FALSE(panel->hasSearched());
    EXPECT_EQ(searchRequests("c1"), 0);

    // Typed keys are added to what is in the field, so the blanks are removed before the next
    // query.
    panel->field()->clear();
    search(*panel, QStringLiteral("pear"));
    EXPECT_TRUE(panel->hasSearched());
    // "pear" matches nothing in "apple pie". A search without hits still counts as searched, which
    // separates the no-results view from the starting one.
    EXPECT_EQ(panel->total(), 0);
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("search_no_results"))->isVisible());

    panel->field()->clear(); // the clear button
    clock.advance(SearchResultsPanel::kDebounceMs);
    EXPECT_FALSE(panel->hasSearched());
    EXPECT_EQ(panel->statusText(), l10n::tr(QStringLiteral("search_messages")));
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("search_not_searched"))->isVisible());
    // The one request belongs to "pear"; neither the blanks nor the clearing added another.
    EXPECT_EQ(searchRequests("c1"), 1);
}

} // namespace
