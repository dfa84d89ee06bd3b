/*
 * Checks how the core server's GIF proxy answers become GifResults, and that failures come back as
 * empty results instead of exceptions. Each test signs in as a new user and either uses the
 * devserver's catalogue or scripts an answer through nextAnswer. Results are flattened to text, so
 * one comparison covers order, address and preview.
 */
#include "core/services/giphy_service.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/core/services/self_hosted_core.h"
#include "tests/support/case_name.h"

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

// A GIF becomes "url|preview". One that came without a preview shows its url twice, as in "a|a".
QStringList urlsOf(const GifResults& results) {
    QStringList urls;
    for (const Gif& gif : results.gifs)
        urls << gif.url + QLatin1Char('|') + gif.previewUrl;
    return urls;
}

class GiphyServiceTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // The counter gives each test its own account on the server.
        signIn(QStringLiteral("gifs%1@example.com").arg(++accounts));
        // Drops a scripted answer that an earlier test may have left unused.
        gifs().nextAnswer.reset();
    }
    devserver::GifState& gifs() { return coreServer().account().gifs; }
    // A picture of the devserver's catalogue with its preview, as urlsOf writes them.
    static QString gif(const char* file, const char* preview) {
        const QString at = coreServer().url().toString() + QStringLiteral("/_gifs/");
        return at + file + QLatin1Char('|') + at + preview;
    }
    int proxyRequests() {
        return coreServer().api().requestCount("GET /giphy/trending") + coreServer().api().requestCount("GET /giphy/search");
    }

    static inline int accounts = 0;
};

TEST_F(GiphyServiceTest, TrendingAndSearchGoThroughTheProxy) {
    const GifResults trending = awaitTask(GiphyService::getTrendingGifs());
    EXPECT_EQ(trending.provider, "giphy");
    EXPECT_EQ(urlsOf(trending), QStringList({gif("cat.gif", "cat-s.gif"), gif("dog.gif", "dog.gif"),
                                             gif("nap.gif", "nap-s.gif")}));

    const GifResults cats = awaitTask(GiphyService::searchGifs(QStringLiteral("  cat \n")));
    // The spaces and the newline around the word must be gone in the query the server records.
    EXPECT_EQ(gifs().queries.last(), "cat");
    EXPECT_EQ(urlsOf(cats), QStringList({gif("cat.gif", "cat-s.gif"), gif("nap.gif", "nap-s.gif")}));
}

struct ProxyAnswerCase {
    const char* name;
    const char* answer;
    QStringList gifs;
    const char* provider;
};

class GiphyAnswerTest : public GiphyServiceTest, public ::testing::WithParamInterface<ProxyAnswerCase> {};

TEST_P(GiphyAnswerTest, ReadsTheProxyAnswer) {
    gifs().nextAnswer = Json::parse(GetParam().answer);
    const GifResults results = awaitTask(GiphyService::getTrendingGifs());
    EXPECT_EQ(urlsOf(results), GetParam().gifs);
    EXPECT_EQ(results.provider, GetParam().provider);
}

// In the first case "a" stands in for its missing preview, the entries with no url or an empty one
// are dropped and null is skipped, which leaves "a|a" and "b|c". A number is read as its text, so
// 42 gives "42|42". An answer that names no provider counts as giphy, while a failed one leaves
// the provider empty, which tells the two apart.
INSTANTIATE_TEST_SUITE_P(
    Table, GiphyAnswerTest,
    ::testing::Values(
        ProxyAnswerCase{"entries without a gif are dropped and null entries skipped",
                        R"({"data": [{"url": "a"}, {"previewUrl": "p"}, null, {"url": "b", "previewUrl": "c"}, {"url": ""}]})",
                        {"a|a", "b|c"}, "giphy"},
        ProxyAnswerCase{"texts of other types and another provider",
                        R"({"data": [{"url": 42, "previewUrl": null}], "provider": "tenor"})", {"42|42"}, "tenor"},
        ProxyAnswerCase{"no data", R"({"provider": "giphy"})", {}, "giphy"},
        ProxyAnswerCase{"an entry that is no object fails the whole answer", R"({"data": [{"url": "a"}, 5]})", {}, ""},
        ProxyAnswerCase{"data that is no list", R"({"data": "a"})", {}, ""}),
    belmiq::testing::NamedCase{});

TEST_F(GiphyServiceTest, FailuresGiveEmptyResults) {
    // The proxy refuses a blank query.
    const GifResults blank = awaitTask(GiphyService::searchGifs(QStringLiteral("   ")));
    EXPECT_TRUE(blank.gifs.isEmpty());
    // The empty provider marks a failure; a readable answer without GIFs would still name one.
    EXPECT_EQ(blank.provider, "");

    // Requests of earlier calls are already counted, so only the difference says something about
    // self-hosted mode.
    const int before = proxyRequests();
    {
        belmiq::testing::SelfHostedCore selfHosted;
        const GifResults results = awaitTask(GiphyService::searchGifs(QStringLiteral("cat")));
        EXPECT_TRUE(results.gifs.isEmpty());
        EXPECT_EQ(results.provider, "");
    }
    // An unchanged count shows that the empty result was given without asking the proxy.
    EXPECT_EQ(proxyRequests(), before);
}

} // namespace
