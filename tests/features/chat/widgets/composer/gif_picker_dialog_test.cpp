/*
 * Runs the GIF picker through its loading states, its typing pause and its choice of a GIF. Two
 * tests go over HTTP to a test server and compare its request counts, while the third hands the
 * picker a GifSource of its own to control when answers arrive. A manual clock stands in for real
 * time, so the pause ends when a test advances it; network answers are still awaited with
 * waitUntil.
 */
#include "core/utils/clock.h"
#include "features/chat/widgets/composer/gif_picker_dialog.h"
#include "shared/widgets/cached_image.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/wait.h"

#include <QLineEdit>
#include <QTest>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Keeps the picker's order, so comparisons check the ranking as well as the content.
QStringList gifUrls(const GifPickerDialog& picker) {
    QStringList urls;
    for (const Gif& gif : picker.gifs())
        urls << gif.url;
    return urls;
}

// The picker against the devserver's GIF proxy, its typing pause on a manual clock.
class GifPickerDialogTest : public belmiq::testing::ProcessCoreTest {
protected:
    // The clock has to be installed before a test builds its picker, because the pause is measured
    // on it. Clearing nextAnswer makes the server fall back to its catalogue unless a test sets an
    // answer.
    void SetUp() override {
        ProcessCoreTest::SetUp();
        Clock::setInstance(&clock);
        ImageStore::setInstance(&images);
        signIn(QStringLiteral("gifpicker%1@example.com").arg(++accounts));
        coreServer().account().gifs.nextAnswer.reset();
    }
    // Both instances point at members of this fixture, so they are unhooked before those members
    // are destroyed.
    void TearDown() override {
        ImageStore::setInstance(nullptr);
        Clock::setInstance(nullptr);
        ProcessCoreTest::TearDown();
    }
    // Tests compare this with a count taken earlier rather than with zero, so requests made before
    // do not matter.
    int searches() { return coreServer().api().requestCount("GET /giphy/search"); }
    int trendings() { return coreServer().api().requestCount("GET /giphy/trending"); }
    // Where the devserver serves a picture of its catalogue.
    static QString gif(const char* file) { return coreServer().url().toString() + "/_gifs/" + file; }

    ManualClock clock;
    // These cases look at the grid's addresses, not its pictures: none is fetched.
    ImageStore images{[](QUrl, qint64) -> QCoro::Task<QByteArray> { co_return QByteArray(); }};
    // Static because googletest builds a new fixture object for each test; a plain member would
    // restart at 0 and hand out the same address again.
    static inline int accounts = 0;
};

TEST_F(GifPickerDialogTest, TrendingFirstThenOneSearchAfterThePauseAndBlankGoesBackAtOnce) {
    const int trendingBefore = trendings();
    GifPickerDialog picker;
    picker.resize(480, 500);
    picker.show();
    EXPECT_TRUE(picker.isLoading());
    EXPECT_TRUE(picker.findChild<QWidget*>(QStringLiteral("gif_picker_loading"))->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(trendings(), trendingBefore + 1);
    EXPECT_EQ(gifUrls(picker), (QStringList{gif("cat.gif"), gif("dog.gif"), gif("nap.gif")}));
    EXPECT_EQ(picker.footerText(), QStringLiteral("Powered by GIPHY"));

    const int searchesBefore = searches();
    // The pause is 400 ms from the last key. "ca" waits 300, "t" starts it again, and 399 more
    // make 699 since the first keys without a search; the last millisecond completes the 400.
    QTest::keyClicks(picker.searchField(), QStringLiteral("ca"));
    clock.advance(300);
    QTest::keyClicks(picker.searchField(), QStringLiteral("t"));
    clock.advance(399);
    EXPECT_EQ(searches(), searchesBefore) << "the pause starts again with each key";
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(searches(), searchesBefore + 1);
    // One search for the whole text, none for the "ca" on the way.
    EXPECT_EQ(coreServer().account().gifs.queries.last(), QStringLiteral("cat"));
    EXPECT_EQ(gifUrls(picker), (QStringList{gif("cat.gif"), gif("nap.gif")}));

    // Blanks: the trending list at once, no search.
    picker.searchField()->setText(QStringLiteral("   "));
    // Loading without any advance of the clock shows that blank text skips the pause.
    EXPECT_TRUE(picker.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    // Well past 400 ms, so a search still pending from the typing would fire here and raise the
    // count.
    clock.advance(1000);
    EXPECT_EQ(searches(), searchesBefore + 1);
    EXPECT_EQ(gifUrls(picker).size(), 3);

    // A click on a GIF closes the picker with its URL.
    QTest::mouseClick(picker.grid(), Qt::LeftButton, {}, picker.grid()->cellRect(1).center());
    // Cell 1 is the second one, counted from 0, which is dog.gif in the trending list.
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.chosenUrl(), gif("dog.gif"));
}

TEST_F(GifPickerDialogTest, AFailedOrProviderlessAnswerShowsAnEmptyGridAndNoProvider) {
    // Queued before the picker is built, because the picker asks for its trending list without
    // being shown. The GIF still appears; only the footer stays empty when the provider is.
    coreServer().account().gifs.nextAnswer =
        Json{{"data", Json::array({Json{{"url", "https://media.example/x.gif"}}})}, {"provider", ""}};
    GifPickerDialog picker;
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(gifUrls(picker), QStringList{"https://media.example/x.gif"});
    EXPECT_EQ(picker.footerText(), QString());
    // The search route refuses a blank query; a refused answer is an empty grid.
    coreServer().account().gifs.nextAnswer = Json("not a list");
    // Goes through the pause like any search. The grid ends up empty, so the x.gif from before is
    // removed and not left standing.
    QTest::keyClicks(picker.searchField(), QStringLiteral("dog"));
    clock.advance(400);
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_TRUE(picker.gifs().isEmpty());
    EXPECT_EQ(picker.footerText(), QString());
}

// An answer to a query the user has already typed past is dropped, even when it comes last.
TEST_F(GifPickerDialogTest, AnAnswerForAnOlderQueryIsDropped) {
    GifSource source;
    source.trending = []() -> QCoro::Task<GifResults> { co_return GifResults{}; };
    // The query is taken by value so that it lives in the coroutine's frame; it is read again
    // after the co_await.
    source.search = [](QString query) -> QCoro::Task<GifResults> {
        // Runs on the manual clock. "slow" is asked at 400 and due at 1400; "fast" is typed at
        // 400, asked at 800 and answered at 810, so the older query answers last.
        co_await Clock::instance().delay(query == QLatin1String("slow") ? 1000 : 10);
        co_return GifResults{
            {Gif{QStringLiteral("https://media.example/") + query + QStringLiteral(".gif"), {}}},
            QStringLiteral("giphy")};
    };
    GifPickerDialog picker(nullptr, source);
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    QTest::keyClicks(picker.searchField(), QStringLiteral("slow"));
    clock.advance(400); // the slow search is asked
    picker.searchField()->setText(QStringLiteral("fast"));
    clock.advance(400);
    clock.advance(10);
    ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }));
    EXPECT_EQ(gifUrls(picker), QStringList{"https://media.example/fast.gif"});
    clock.advance(1000); // the slow answer arrives now
    // Nothing observable should change, so there is no condition to wait for; one round of events
    // gives a late answer its chance to land.
    QCoreApplication::processEvents();
    EXPECT_EQ(gifUrls(picker), QStringList{"https://media.example/fast.gif"});
    EXPECT_FALSE(picker.isLoading());
}

} // namespace
