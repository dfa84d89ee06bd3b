/*
 * Tests the Sparks ledger inside a scroll area against the fixture's core server, and then the
 * texts of single rows without any server. The ledger fetches pages of thirty by itself while its
 * end is near the visible part, so the viewport height passed to show() decides how many pages
 * arrive unasked. Each ledger test uses a server id of its own, seeds gifts where it needs them,
 * calls show() and waits for loading to settle. The row test runs one body over a table of ledger
 * kinds and the texts expected for them.
 */
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/sparks/widgets/server_sparks_history.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class ServerSparksHistoryTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        l10n::setCurrentLanguage("en");
        signIn(QStringLiteral("ledger%1@example.com").arg(++accounts));
        // The history on the server is one list for all ledgers. An id of its own keeps the gifts
        // of other tests out of this one.
        serverId = QStringLiteral("ledger-hall-%1").arg(accounts).toStdString();
    }
    void TearDown() override {
        // The scroll area owns the ledger, so this destroys the widget while the core server is
        // still there, and the history pointer must not be used afterwards.
        scroll.reset();
        // A failure count left over from a test that stopped early would make the next test's
        // pages fail.
        coreServer().sparks().failHistoryPages = 0;
        ProcessCoreTest::TearDown();
    }
    // `count` gifts into the server, oldest first, from "Giver 1" on.
    void seed(int count) {
        Json& history = coreServer().sparks().history;
        // Ids continue from the length of the shared list, so they stay unique and rising across
        // tests. The delta equals the gift's number, which lets a test tell from the amounts alone
        // which gifts are shown and in what order: "+1" is the oldest.
        for (int i = 1; i <= count; ++i)
            history.push_back(
                {{"id", qint64(history.size()) + 1},
                 {"created_at", "2026-01-01T10:00:00Z"},
                 {"delta", i},
                 {"user_id", ""},
                 {"server_id", serverId},
                 {"source", {{"type", "gift"}, {"user", {{"name", "Giver " + std::to_string(i)}}}}}});
    }
    // The ledger at the end of a wallet-like scrolled column `viewportHeight` high.
    ServerSparksHistory& show(int viewportHeight) {
        scroll = std::make_unique<QScrollArea>();
        // Lets the content take the width of the viewport and grow in height with the rows, which
        // is what makes the scroll range follow the loaded pages.
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addSpacing(200); // the wallet's sections above the ledger
        history = new ServerSparksHistory(QString::fromStdString(serverId), false);
        column->addWidget(history);
        // Hands the content, and with it the column and the ledger, over to the scroll area, so
        // nothing here is deleted by hand.
        scroll->setWidget(content);
        scroll->resize(480, viewportHeight);
        scroll->show();
        return *history;
    }
    // Collects the amount texts of the rows, which the tests compare with the expected order from
    // newest to oldest.
    QStringList amounts() const {
        QStringList seen;
        for (QLabel* figure : history->findChildren<QLabel*>(QStringLiteral("sparks_history_figure")))
            seen << figure->text();
        return seen;
    }

    // Static so that the number goes on rising although gtest creates a new fixture object for
    // each test.
    static inline int accounts = 0;
    std::string serverId;
    std::unique_ptr<QScrollArea> scroll;
    // Not owned: the ledger belongs to the widgets inside scroll and lives as long as they do.
    ServerSparksHistory* history = nullptr;
};

TEST_F(ServerSparksHistoryTest, AShortLedgerFillsTheViewportPageByPageWithoutScrolling) {
    seed(65);
    // The viewport is far taller than 65 rows, so the end stays in view after each page and the
    // ledger goes on by itself: 30, then 30, then 5.
    ServerSparksHistory& shown = show(20000);
    ASSERT_TRUE(waitUntil([&] { return !shown.hasMore() && !shown.loading(); }));
    EXPECT_EQ(shown.itemCount(), 65);
    // Newest first, across the three pages.
    const QStringList seen = amounts();
    // Asserted before first() and last(), which need a list that is not empty.
    ASSERT_EQ(seen.size(), 65);
    EXPECT_EQ(seen.first(), "+65");
    EXPECT_EQ(seen.last(), "+1");
}

TEST_F(ServerSparksHistoryTest, ALongLedgerWaitsForTheListToNearItsEnd) {
    seed(90);
    ServerSparksHistory& shown = show(400);
    // The first page always loads. Its 30 rows then push the end well below a viewport of 400.
    ASSERT_TRUE(waitUntil([&] { return shown.itemCount() == 30 && !shown.loading(); }));
    // Gives an unwanted request the time to show up, as a check made at once would pass too early.
    QTest::qWait(300);
    EXPECT_EQ(shown.itemCount(), 30) << "no page is fetched while the end is far below";
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 400; })) << "the first page is laid out";
    // Jumping to the end brings in one more page. The new rows move the end away again, so the
    // count has to rest at 60 although 30 gifts remain.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return shown.itemCount() == 60 && !shown.loading(); }));
    QTest::qWait(300);
    EXPECT_EQ(shown.itemCount(), 60);
}

TEST_F(ServerSparksHistoryTest, AFailedPageKeepsTheRowsAndWaitsForTheRetry) {
    seed(40);
    ServerSparksHistory& shown = show(400);
    ASSERT_TRUE(waitUntil([&] { return shown.itemCount() == 30 && !shown.loading(); }));
    // The second page fails: the first one stays and the retry shows under it.
    coreServer().sparks().failHistoryPages = 1;
    QScrollBar* bar = scroll->verticalScrollBar();
    // Until the rows are laid out the scroll range is too small, and the jump to the end would not
    // move the list.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 400; })) << "the first page is laid out";
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return shown.failed(); }));
    // The failure must not cost the user the rows that were already loaded.
    EXPECT_EQ(shown.itemCount(), 30);
    auto* retry = shown.findChild<QPushButton*>(QStringLiteral("sparks_history_load_failed"));
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->text(), "Could not load the history. Tap to try again.");
    // Scrolling fetches nothing until the retry.
    bar->setValue(0);
    // Going up and back to the end would normally fetch a page. While a failure is shown it must
    // not, or each scroll would repeat a failing request.
    bar->setValue(bar->maximum());
    QTest::qWait(200);
    EXPECT_TRUE(shown.failed());
    QTest::mouseClick(retry, Qt::LeftButton);
    // The retry fetches the page that failed, the last 10 gifts, and adds them under the first 30
    // without repeating any.
    ASSERT_TRUE(waitUntil([&] { return shown.itemCount() == 40 && !shown.hasMore(); }));
    EXPECT_FALSE(shown.failed());
    EXPECT_EQ(amounts().last(), "+1");
}

TEST_F(ServerSparksHistoryTest, AnEmptyLedgerSaysSoAndAFailedFirstPageOffersTheRetryAlone) {
    // Set before show(), because the ledger starts on its first page without being asked.
    coreServer().sparks().failHistoryPages = 1;
    ServerSparksHistory& shown = show(600);
    ASSERT_TRUE(waitUntil([&] { return shown.failed(); }));
    // A failed read says nothing about the content, so the text for an empty ledger must not
    // appear yet.
    EXPECT_FALSE(shown.findChild<QWidget*>(QStringLiteral("sparks_history_empty")));
    QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("sparks_history_load_failed")),
                      Qt::LeftButton);
    // Only the answer to the retry proves that there is nothing, and from then on the empty text
    // may be shown.
    ASSERT_TRUE(waitUntil([&] { return !shown.hasMore() && !shown.loading(); }));
    EXPECT_TRUE(shown.findChild<QWidget*>(QStringLiteral("sparks_history_empty")));
}

// One ledger entry and the texts its row must show. An empty subtitleStart means that the subtitle
// holds the time alone, with no separator dot.
struct RowCase {
    std::string name;
    Json source;
    qint64 delta;
    // True for the user's own ledger, false for the ledger of a server. The same entry can read
    // differently: a pack bought by Cy is titled "Cy" in the server's ledger, but "Bought a Sparks
    // pack" in the user's own.
    bool mine;
    QString title;
    QString subtitleStart; // the subtitle ends in the time
    QString amount;
};

// Rows are built from JSON alone, so no core server is needed, just a fixed language for the
// texts.
class SparksHistoryRowTest : public ::testing::TestWithParam<RowCase> {
protected:
    void SetUp() override { l10n::setCurrentLanguage("en"); }
};

TEST_P(SparksHistoryRowTest, TheKindNamesTheRow) {
    const RowCase& c = GetParam();
    // The id 7 returns below in the name of the amount widget. The source is the part that decides
    // the kind of the row.
    const Json item = {
        {"id", 7}, {"created_at", "2026-01-01T10:00:00Z"}, {"delta", c.delta}, {"source", c.source}};
    const SparksHistoryRow row(SparksHistoryItem::fromJson(item), c.mine);
    EXPECT_EQ(row.title(), c.title);
    // The time itself depends on how it is formatted, so the test checks only what stands before
    // it, or that nothing does.
    if (c.subtitleStart.isEmpty())
        EXPECT_FALSE(row.subtitle().contains(QStringLiteral(" · "))) << row.subtitle().toStdString();
    else
        EXPECT_TRUE(row.subtitle().startsWith(c.subtitleStart + QStringLiteral(" · ")))
            << row.subtitle().toStdString();
    const auto* figure = row.findChild<QLabel*>(QStringLiteral("sparks_history_figure"));
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->text(), c.amount);
    // The amount keeps its left-to-right direction whatever the language, so the sign stays in
    // front of the number.
    EXPECT_EQ(row.findChild<QWidget*>(QStringLiteral("sparks_history_amount_7"))->layoutDirection(),
              Qt::LeftToRight);
}

// Covers each kind with and without the name it would like to show, since a giver, server or item
// can be missing from an entry and the row then needs a general text. Amounts going out are
// written with the real minus sign, U+2212, and not with a hyphen, which is why the expected texts
// are put together from a QChar.
INSTANTIATE_TEST_SUITE_P(Kinds, SparksHistoryRowTest,
                         ::testing::Values(RowCase{"a gift into the server names the giver",
                                                   {{"type", "gift"}, {"user", {{"name", "Bo"}}}},
                                                   30,
                                                   false,
                                                   "Bo",
                                                   "Gave Sparks",
                                                   "+30"},
                                           RowCase{"a gift without a name is a supporter's",
                                                   {{"type", "gift"}},
                                                   5,
                                                   false,
                                                   "A supporter",
                                                   "Gave Sparks",
                                                   "+5"},
                                           RowCase{"a pack bought for the server names the buyer",
                                                   {{"type", "topup"}, {"user", {{"name", "Cy"}}}},
                                                   110,
                                                   false,
                                                   "Cy",
                                                   "Bought a Sparks pack",
                                                   "+110"},
                                           RowCase{"the own ledger shows the kind, not the person",
                                                   {{"type", "topup"}, {"user", {{"name", "Cy"}}}},
                                                   110,
                                                   true,
                                                   "Bought a Sparks pack",
                                                   "",
                                                   "+110"},
                                           RowCase{"a gift out names the server with the minus sign",
                                                   {{"type", "gift_out"}, {"server", {{"name", "Hall"}}}},
                                                   -30,
                                                   true,
                                                   "Hall",
                                                   "Gave Sparks",
                                                   QString(QChar(0x2212)) + "30"},
                                           RowCase{"a gift to a server that is gone",
                                                   {{"type", "gift_out"}},
                                                   -4,
                                                   true,
                                                   "A server that is gone",
                                                   "Gave Sparks",
                                                   QString(QChar(0x2212)) + "4"},
                                           RowCase{"a shop purchase names the item",
                                                   {{"type", "purchase"}, {"item_name", "Top hat"}},
                                                   -80,
                                                   true,
                                                   "Bought Top hat",
                                                   "",
                                                   QString(QChar(0x2212)) + "80"},
                                           RowCase{"a purchase without an item",
                                                   {{"type", "purchase"}},
                                                   -80,
                                                   true,
                                                   "Shop purchase",
                                                   "",
                                                   QString(QChar(0x2212)) + "80"},
                                           RowCase{"an unknown kind is an adjustment",
                                                   {{"type", "mystery"}},
                                                   0,
                                                   false,
                                                   "Adjustment",
                                                   "",
                                                   QString(QChar(0x2212)) + "0"},
                                           RowCase{"a world game prize",
                                                   {{"type", "marble_world_win"}},
                                                   50,
                                                   true,
                                                   "Riraza Riravud prize",
                                                   "",
                                                   "+50"}),
                         belmiq::testing::NamedCase{});

} // namespace
