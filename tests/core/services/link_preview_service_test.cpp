/*
 * Checks LinkPreviewService in two parts. Tables run its static functions, which recognise links,
 * read start times, label links and strip HTML, without any server. The fetch tests then run the
 * service against a development server that records what it was asked and can be scripted per link
 * to fail, redirect, hold or pad an answer. Results pass through a process-wide preview cache,
 * which the fixture clears around each test, and a clock the tests advance by hand decides when
 * entries and waits expire. Host lookup and the default TLS configuration are also process-wide,
 * so the helper classes replace them and put them back when destroyed.
 */
#include "core/cache/cache_manager.h"
#include "core/config/env.h"
#include "core/services/link_preview_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/plain_http.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/case_name.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/tls_identity.h"

#include <gtest/gtest.h>

#include <QHttpServer>
#include <QSslConfiguration>
#include <QUrlQuery>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// The YouTube id does double duty: when it is absent, the text must not be recognised as a YouTube
// link either.
struct RecogniserCase {
    const char* name;
    const char* text;
    std::optional<QString> youTubeId;
    bool shorts;
    bool twitter;
    bool facebook;
    bool instagram;
};

class LinkRecogniserTest : public ::testing::TestWithParam<RecogniserCase> {};

TEST_P(LinkRecogniserTest, RecognisesTheSite) {
    const RecogniserCase& c = GetParam();
    // Decoded as UTF-8 because two cases hold letters outside ASCII.
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(LinkPreviewService::isYouTubeUrl(text), c.youTubeId.has_value());
    EXPECT_EQ(LinkPreviewService::extractYouTubeId(text), c.youTubeId);
    EXPECT_EQ(LinkPreviewService::isYouTubeShorts(text), c.shorts);
    EXPECT_EQ(LinkPreviewService::isTwitterUrl(text), c.twitter);
    EXPECT_EQ(LinkPreviewService::isFacebookUrl(text), c.facebook);
    EXPECT_EQ(LinkPreviewService::isInstagramUrl(text), c.instagram);
}

// The near misses matter as much as the hits. The long s and the Kelvin sign fold to s and k under
// Unicode case folding, so a pattern that ignores case by Unicode rules would take them for the
// real path or domain. The domain must also start at a boundary, so notyoutube.com and fox.com do
// not pass as the sites they end in.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkRecogniserTest,
    ::testing::Values(
        RecogniserCase{"watch link with v after another parameter",
                       "https://www.youtube.com/watch?feature=share&v=dQw4w9WgXcQ&t=5", "dQw4w9WgXcQ", false, false, false,
                       false},
        RecogniserCase{"short link inside a sentence", "look: youtu.be/a_b-c1D2e3F!", "a_b-c1D2e3F", false, false, false,
                       false},
        RecogniserCase{"shorts in upper case", "HTTPS://M.YOUTUBE.COM/SHORTS/abcdefghijk", "abcdefghijk", true, false,
                       false, false},
        RecogniserCase{"embed path", "https://www.youtube.com/embed/abcdefghijk?rel=0", "abcdefghijk", false, false,
                       false, false},
        RecogniserCase{"video id too short", "https://www.youtube.com/watch?v=short", std::nullopt, false, false, false,
                       false},
        RecogniserCase{"v in another link after a space", "https://www.youtube.com/watch?a=1 b&v=abcdefghijk",
                       std::nullopt, false, false, false, false},
        RecogniserCase{"another site ending in the domain", "https://notyoutube.com/watch?v=dQw4w9WgXcQ", std::nullopt,
                       false, false, false, false},
        RecogniserCase{"long s is no s", "https://youtube.com/\xC5\xBFhorts/abcdefghijk", std::nullopt, false, false,
                       false, false},
        RecogniserCase{"twitter post", "https://twitter.com/ada_l/status/12345", std::nullopt, false, true, false, false},
        RecogniserCase{"x post with a photo", "https://www.x.com/ada/status/1/photo/1", std::nullopt, false, true, false,
                       false},
        RecogniserCase{"twitter profile", "https://twitter.com/ada", std::nullopt, false, false, false, false},
        RecogniserCase{"a site ending in x.com", "https://fox.com/ada/status/1", std::nullopt, false, false, false,
                       false},
        RecogniserCase{"facebook event", "https://www.facebook.com/events/1", std::nullopt, false, false, true, false},
        RecogniserCase{"facebook short video link", "https://fb.watch/abc", std::nullopt, false, false, true, false},
        RecogniserCase{"kelvin sign is no k", "https://www.faceboo\xE2\x84\xAA.com/events/1", std::nullopt, false, false,
                       false, false},
        RecogniserCase{"instagram reel", "https://www.instagram.com/reel/Cx-1_a/", std::nullopt, false, false, false,
                       true},
        RecogniserCase{"instagram reels path word", "https://www.instagram.com/reels/Cx1/", std::nullopt, false, false,
                       false, false},
        RecogniserCase{"instagram profile", "https://www.instagram.com/ada/", std::nullopt, false, false, false, false}),
    belmiq::testing::NamedCase{});

// Shared by the parser of a bare time text and the search within a link. No value means there is
// no usable start.
struct StartTimeCase {
    const char* name;
    const char* text;
    std::optional<qint64> seconds;
};

class YouTubeTimeTest : public ::testing::TestWithParam<StartTimeCase> {};

TEST_P(YouTubeTimeTest, ParsesTheTimeText) {
    EXPECT_EQ(LinkPreviewService::parseYouTubeTime(QString::fromUtf8(GetParam().text)), GetParam().seconds);
}

// Units add up in the order h, m, s: 1h2m3s is 3600 + 120 + 3 = 3723, and 1H30S is 3600 + 30 =
// 3630. Zero gives no value, just like text that cannot be read. The twenty-digit hour count does
// not fit in 64 bits and must be turned down, not wrapped.
INSTANTIATE_TEST_SUITE_P(Table, YouTubeTimeTest,
                         ::testing::Values(StartTimeCase{"hours minutes seconds", "1h2m3s", 3723},
                                           StartTimeCase{"plain seconds", "90", 90},
                                           StartTimeCase{"minutes only", "2m", 120},
                                           StartTimeCase{"upper case with blanks", " 1H30S ", 3630},
                                           StartTimeCase{"zero", "0", std::nullopt},
                                           StartTimeCase{"other letters", "1x", std::nullopt},
                                           StartTimeCase{"units out of order", "3s2m", std::nullopt},
                                           StartTimeCase{"empty", "", std::nullopt},
                                           StartTimeCase{"absurdly long", "99999999999999999999h", std::nullopt}),
                         belmiq::testing::NamedCase{});

class YouTubeStartTest : public ::testing::TestWithParam<StartTimeCase> {};

TEST_P(YouTubeStartTest, FindsTheStartOfTheLink) {
    EXPECT_EQ(LinkPreviewService::extractYouTubeStartSeconds(QString::fromUtf8(GetParam().text)), GetParam().seconds);
}

// The presence of t decides, not its content: with "t=&start=30" the empty t is taken and yields
// nothing, and start is not tried. The fragment is used when the query names no start.
INSTANTIATE_TEST_SUITE_P(
    Table, YouTubeStartTest,
    ::testing::Values(StartTimeCase{"t in the query", "https://youtu.be/abcdefghijk?t=1m30s", 90},
                      StartTimeCase{"start in the query", "https://www.youtube.com/watch?v=abcdefghijk&start=30", 30},
                      StartTimeCase{"t only in the fragment", "https://youtu.be/abcdefghijk#t=45", 45},
                      StartTimeCase{"an empty t wins over start", "https://youtu.be/abcdefghijk?t=&start=30",
                                    std::nullopt},
                      StartTimeCase{"no start", "https://youtu.be/abcdefghijk", std::nullopt},
                      StartTimeCase{"not a youtube link", "https://example.com/?t=45", std::nullopt}),
    belmiq::testing::NamedCase{});

// The labels depend on the order in which the paths are tried, so watch/photos is a Video although
// it also contains photos. Matching respects case: /PHOTOS/ is not seen as a photo and falls back
// to Post.
TEST(LinkKindTest, LabelsFacebookAndInstagramLinks) {
    const std::pair<const char*, const char*> facebook[] = {
        {"https://fb.watch/abc", "Video"},
        {"https://www.facebook.com/watch/?v=1", "Video"},
        {"https://www.facebook.com/ada/photos/a.1/2", "Photo"},
        {"https://www.facebook.com/watch/photos/1", "Video"},
        {"https://www.facebook.com/events/1", "Event"},
        {"https://www.facebook.com/groups/1", "Group"},
        {"https://www.facebook.com/ada/posts/1", "Post"},
        {"https://www.facebook.com/ADA/PHOTOS/1", "Post"},
    };
    for (const auto& [link, label] : facebook)
        EXPECT_EQ(LinkPreviewService::extractFacebookType(QString::fromLatin1(link)), QLatin1String(label)) << link;

    // Instagram has no fallback label, so a profile gives none, and neither does a host with a
    // capital letter. The labels are wider than the recogniser: /reels/ is labelled Reel here,
    // though isInstagramUrl turns it down in the table above.
    const std::pair<const char*, std::optional<QString>> instagram[] = {
        {"https://www.instagram.com/reels/Cx1/", QStringLiteral("Reel")},
        {"https://www.instagram.com/reel/Cx1/", QStringLiteral("Reel")},
        {"https://www.instagram.com/tv/Cx1/", QStringLiteral("IGTV")},
        {"https://www.instagram.com/p/Cx1/", QStringLiteral("Post")},
        {"https://www.instagram.com/ada/", std::nullopt},
        {"https://www.Instagram.com/p/Cx1/", std::nullopt},
    };
    for (const auto& [link, label] : instagram)
        EXPECT_EQ(LinkPreviewService::extractInstagramType(QString::fromLatin1(link)), label) << link;
}

struct StripCase {
    const char* name;
    const char* html;
    const char* text;
};

class StripHtmlTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripHtmlTest, GivesThePlainText) {
    EXPECT_EQ(LinkPreviewService::stripHtmlTags(QString::fromUtf8(GetParam().html)), QString::fromUtf8(GetParam().text));
}

// A closing p becomes a line break, and the trim at the end then removes it if nothing follows, so
// "a<br/>b</p>" ends as two lines without a trailing one. Decoding the ampersand first turns
// "&amp;lt;" into "&lt;" and then into "<". Upper-case breaks, and those with a blank before the
// bracket, vanish without a line break.
INSTANTIATE_TEST_SUITE_P(
    Table, StripHtmlTest,
    ::testing::Values(StripCase{"breaks and paragraph ends", "a<br/>b</p>", "a\nb"},
                      StripCase{"ampersand decoded first", "&amp;lt;", "<"},
                      StripCase{"tags and entities", "<p>Tom &amp; Jerry</p> &mdash; <b>&quot;ok&quot;</b>&ndash;&#39;",
                                "Tom & Jerry\n \xE2\x80\x94 \"ok\"\xE2\x80\x93'"},
                      StripCase{"upper-case break is a plain tag", "  <br >x<BR/>y  ", "xy"},
                      StripCase{"surrounding blanks", " \n<div> hi </div>\t", "hi"}),
    belmiq::testing::NamedCase{});

// The fixture's devserver is the core server and stands in for the four oEmbed endpoints.
class LinkPreviewFetchTest : public belmiq::testing::EndpointsTest {
protected:
    // The base set-up comes first because baseUrl() is needed to point the endpoints at the
    // server. The cache is a singleton, so an entry left by another test would answer in place of
    // the server.
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn();
        pointOEmbedAt(baseUrl());
        CacheManager::instance().linkPreviews.clear();
    }
    // The core address stays on the development server whatever origin is given, so a test can
    // move the four oEmbed endpoints alone. The Facebook one ends in a slash on purpose of
    // coverage: the path joined to it must not get a second slash, which a later check on the
    // request path shows.
    void pointOEmbedAt(const QString& origin) {
        Env::instance().loadFromText(QStringLiteral("CORE_SERVER_URL=%1\nYOUTUBE_OEMBED_URL=%2\nTWITTER_OEMBED_URL=%2\n"
                                                    "FACEBOOK_OEMBED_URL=%2/\nINSTAGRAM_OEMBED_URL=%2\n")
                                         .arg(baseUrl(), origin));
    }
    void TearDown() override {
        CacheManager::instance().linkPreviews.clear();
        EndpointsTest::TearDown();
    }

    devserver::LinkPreviewState& previews() { return server->account().linkPreviews; }
    // Counts the links the core server was asked to summarise. The oEmbed requests are logged
    // separately, so each kind of fetch can be counted alone.
    qsizetype unfurled() { return previews().unfurled.size(); }
    qsizetype oEmbedRequests() const { return qsizetype(server->account().linkPreviews.oEmbedRequests.size()); }
    // Needs at least one logged request, since back() on an empty array is undefined. The
    // reference points into the server's live log, so it should be read at once and not kept
    // across a fetch.
    const Json& lastOEmbedRequest() const { return server->account().linkPreviews.oEmbedRequests.back(); }

    static constexpr const char* kPage = "https://blog.example/post?id=1&lang=en";
    LinkPreviewService service{LinkPreviewService::clientsOf(config)};
};

TEST_F(LinkPreviewFetchTest, AnOpenGraphSummaryIsAskedOnceAnHour) {
    previews().pages[kPage] = {{"title", " A post "}, {"site_name", "Blog"}};
    const std::optional<Json> first = awaitTask(service.fetchOgPreview(kPage, true));
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["site_name"], "Blog");
    // The page data above holds no url, so the link in the summary is filled in on the way.
    EXPECT_EQ((*first)["url"], kPage);

    previews().pages[kPage]["title"] = "Changed";
    // An entry is still good at exactly 3,600,000 ms, so the changed title stays unseen; one
    // millisecond more makes it stale and causes the second request. The call with false gets the
    // entry stored by the call with true.
    clock.advance(3600 * 1000);
    EXPECT_EQ(awaitTask(service.fetchOgPreview(kPage, false)), first);
    EXPECT_EQ(unfurled(), 1);

    clock.advance(1);
    EXPECT_EQ((*awaitTask(service.fetchOgPreview(kPage, true)))["title"], "Changed");
    EXPECT_EQ(unfurled(), 2);
}

TEST_F(LinkPreviewFetchTest, AnEmptySummaryIsNothingThenARememberedEmptyObject) {
    previews().pages[kPage] = {{"title", "  "}, {"description", "\n"}, {"image", ""}};
    // The first call reports nothing, while the second returns the remembered empty object without
    // asking again. Code that shows previews therefore has to treat an empty object like no value.
    // Text made of blanks alone counts as empty.
    EXPECT_EQ(awaitTask(service.fetchOgPreview(kPage, true)), std::nullopt);
    EXPECT_EQ(awaitTask(service.fetchOgPreview(kPage, true)), Json::object());
    EXPECT_EQ(unfurled(), 1);

    // A summary of the wrong shape is a failure, logged, and remembered as empty too.
    const QString other = QStringLiteral("https://odd.example/");
    previews().pages[other.toStdString()] = {{"title", 5}};
    DebugPrintCapture log;
    EXPECT_EQ(awaitTask(service.fetchOgPreview(other, true)), std::nullopt);
    EXPECT_TRUE(log.contains("[LinkPreview] OG unfurl fetch failed: "));
}

TEST_F(LinkPreviewFetchTest, OnlyWebLinksAreUnfurled) {
    // The last link has an allowed scheme but no host. Each is turned down before the core server
    // is asked, and no entry is stored for it.
    for (const char* link : {"ftp://files.example/a", "javascript:alert(1)", "file:///etc/passwd", "https://"})
        EXPECT_EQ(awaitTask(service.fetchOgPreview(QString::fromLatin1(link), true)), std::nullopt) << link;
    EXPECT_EQ(unfurled(), 0);
    EXPECT_EQ(CacheManager::instance().linkPreviews.length(), 0);
}

TEST_F(LinkPreviewFetchTest, TwoCardsOfOneLinkShareOneRequest) {
    const QString link = QStringLiteral("https://www.instagram.com/p/Cx1/");
    // A QCoro task starts running when it is created, so both fetches are under way before either
    // is awaited. The second has to join the request in flight, because the cache has nothing to
    // offer yet.
    QCoro::Task<std::optional<Json>> first = service.fetchInstagramEmbed(link);
    QCoro::Task<std::optional<Json>> second = service.fetchInstagramEmbed(link);
    const std::optional<Json> a = awaitTask(std::move(first));
    const std::optional<Json> b = awaitTask(std::move(second));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(oEmbedRequests(), 1);
    EXPECT_EQ(lastOEmbedRequest()["path"], "/oembed/");
    EXPECT_EQ(QUrlQuery(jsonToQString(lastOEmbedRequest()["query"])).queryItemValue("omitscript"), "true");
    // The outside site never sees the app's token.
    EXPECT_EQ(lastOEmbedRequest()["authorized"], false);
    // The request is finished by now, so this third call is answered from the cache and the count
    // stays at 1.
    EXPECT_EQ(awaitTask(service.fetchInstagramEmbed(link)), a);
    EXPECT_EQ(oEmbedRequests(), 1);
}

TEST_F(LinkPreviewFetchTest, EachSiteIsAskedAboutTheRightLink) {
    // This fetch takes a bare video id, not a link; the full watch link is built for the request,
    // and the cache key is the id with a "yt:" prefix.
    ASSERT_TRUE(awaitTask(service.fetchYouTubeEmbed("dQw4w9WgXcQ")));
    EXPECT_EQ(lastOEmbedRequest()["path"], "/oembed");
    EXPECT_EQ(lastOEmbedRequest()["url"], "https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    EXPECT_EQ(QUrlQuery(jsonToQString(lastOEmbedRequest()["query"])).queryItemValue("format"), "json");
    EXPECT_TRUE(CacheManager::instance().linkPreviews.containsKey("yt:dQw4w9WgXcQ"));

    // A post's photo is described as the post, but cached under the link as shown.
    const QString photo = QStringLiteral("https://x.com/ada/status/7/photo/1");
    ASSERT_TRUE(awaitTask(service.fetchTwitterEmbed(photo)));
    EXPECT_EQ(lastOEmbedRequest()["url"], "https://x.com/ada/status/7");
    EXPECT_TRUE(CacheManager::instance().linkPreviews.containsKey(photo));

    // A link with its own query and fragment reaches the site whole.
    const QString post = QStringLiteral("https://www.facebook.com/ada/posts/1?a=1&b=2#c");
    const std::optional<Json> facebook = awaitTask(service.fetchFacebookEmbed(post));
    ASSERT_TRUE(facebook);
    EXPECT_EQ(lastOEmbedRequest()["path"], "/plugins/post/oembed.json/");
    EXPECT_EQ(jsonToQString(lastOEmbedRequest()["url"]), post);
    // The ampersand in the query must survive both the trip to the site and the way back through
    // the returned HTML.
    EXPECT_EQ(LinkPreviewService::stripHtmlTags(jsonToQString((*facebook)["html"])), post);
}

TEST_F(LinkPreviewFetchTest, AMissingDescriptionIsAskedAgainWithoutALogLine) {
    const QString link = QStringLiteral("https://twitter.com/ada/status/9");
    // Scripts are kept per link, so this failure touches no other link, and removing the entry
    // brings back the normal answer.
    previews().oEmbedScripts[link].status = 404;
    DebugPrintCapture log;
    EXPECT_EQ(awaitTask(service.fetchTwitterEmbed(link)), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty());
    previews().oEmbedScripts.remove(link);
    // The 404 was not cached, so the same link is asked for again and succeeds, which makes two
    // requests.
    EXPECT_TRUE(awaitTask(service.fetchTwitterEmbed(link)));
    EXPECT_EQ(oEmbedRequests(), 2);
}

TEST_F(LinkPreviewFetchTest, ARedirectWithinTheWebIsFollowed) {
    const QString link = QStringLiteral("https://www.instagram.com/p/Moved/");
    const QString target = QStringLiteral("https://www.instagram.com/p/Here/");
    // The target is percent-encoded so that it arrives as a single query value. The redirect stays
    // on the configured origin, which is what allows it although that origin is on this machine.
    previews().oEmbedScripts[link].redirectTo =
        baseUrl() + QStringLiteral("/oembed/?url=") + QString::fromLatin1(QUrl::toPercentEncoding(target));
    const std::optional<Json> embed = awaitTask(service.fetchInstagramEmbed(link));
    ASSERT_TRUE(embed);
    // The title is made from the link the server was asked about, so it proves that the answer
    // came from the second address.
    EXPECT_EQ((*embed)["title"], "About " + target.toStdString());
}

// The configured endpoint is trusted where it is, on this machine in these tests; an answer
// that sends the fetch on to another origin on this machine (another name for it included) is
// refused, although the devserver there would answer.
TEST_F(LinkPreviewFetchTest, ARedirectToThisMachineIsRefused) {
    const QString link = QStringLiteral("https://www.instagram.com/p/Moved/");
    // Uses the server's own port, so the three targets differ from the configured endpoint in the
    // host alone.
    const QString rest = QStringLiteral(":%1/oembed/?url=").arg(server->port()) +
                         QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("https://www.instagram.com/p/Here/")));
    // A name, the unspecified address and an IPv4 address mapped into IPv6, since a comparison
    // with the usual loopback text alone would miss them.
    for (const char* host : {"http://localhost", "http://0.0.0.0", "http://[::ffff:127.0.0.1]"}) {
        CacheManager::instance().linkPreviews.clear();
        previews().oEmbedScripts[link].redirectTo = QString::fromLatin1(host) + rest;
        DebugPrintCapture log;
        EXPECT_EQ(awaitTask(service.fetchInstagramEmbed(link)), std::nullopt) << host;
        EXPECT_TRUE(log.contains("refused a redirect")) << host << ": " << log.lines().join(QLatin1Char(10)).toStdString();
    }
}

// Names of the test's own, each with its addresses, in place of the system's resolver; counts
// the lookups.
class NamedHosts {
public:
    // The installed lookup captures this object, so it must stay in place and outlive the fetches
    // that use it.
    explicit NamedHosts(QHash<QString, QList<QHostAddress>> addresses) : _addresses(std::move(addresses)) {
        setHostLookup([this](const QString& host, QObject*, std::function<void(QList<QHostAddress>)> found) {
            ++_lookups[host];
            // Answers at once, within the call. A name that is not in the table yields an empty
            // list, which stands for a name without an address.
            found(_addresses.value(host));
        });
    }
    // Takes the hook away before the captured pointer goes stale.
    ~NamedHosts() { setHostLookup({}); }
    int lookups(const QString& host) const { return _lookups.value(host); }

private:
    QHash<QString, QList<QHostAddress>> _addresses;
    QHash<QString, int> _lookups;
};

QHostAddress address(const char* text) {
    return QHostAddress(QString::fromLatin1(text));
}

// The fetch connects to the address it looked the name up as, under the name: the configured
// endpoint on a name that no system resolver knows (".invalid") is reached, and so is the
// endpoint's own redirect, which is resolved against the name, not the address.
TEST_F(LinkPreviewFetchTest, TheFetchConnectsToTheAddressItLookedUp) {
    const NamedHosts hosts({{QStringLiteral("oembed.invalid"), {address("127.0.0.1")}}});
    // A Host header carries the port when it is not the scheme's default, so the comparison below
    // uses name and port together.
    const QString authority = QStringLiteral("oembed.invalid:%1").arg(server->port());
    pointOEmbedAt(QStringLiteral("http://") + authority);
    const QString link = QStringLiteral("https://www.instagram.com/p/Moved/");
    previews().oEmbedScripts[link].redirectTo =
        QStringLiteral("/oembed/?url=") + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("https://www.instagram.com/p/Here/")));

    ASSERT_TRUE(awaitTask(service.fetchInstagramEmbed(link)));
    // The first request gets the redirect and the second gets the description; both are logged and
    // must name the host, not 127.0.0.1.
    ASSERT_EQ(oEmbedRequests(), 2);
    for (const Json& request : server->account().linkPreviews.oEmbedRequests)
        EXPECT_EQ(jsonToQString(request["host"]), authority);
    EXPECT_EQ(lastOEmbedRequest()["url"], "https://www.instagram.com/p/Here/");
    EXPECT_EQ(hosts.lookups(QStringLiteral("oembed.invalid")), 2); // once for each request
}

// An oEmbed endpoint over HTTPS on loopback whose certificate names `certifiedName`, trusted by
// the process while it lives; it keeps the Host header of each request.
class TlsOEmbedSite {
public:
    // The default configuration is saved in the initialiser list, before the body changes it, so
    // the destructor can restore exactly what was there.
    explicit TlsOEmbedSite(const QByteArray& certifiedName)
        : _identity(devserver::TlsIdentity::generate(certifiedName)), _saved(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration trusting = _saved;
        // Trusting the generated certificate leaves its name as the one thing that can make the
        // check fail.
        trusting.addCaCertificate(_identity.certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        _http.sslSetup(_identity.certificate, _identity.privateKey);
        // With no port given the system picks a free one, so tests have to read it from port().
        _port = _http.listen(QHostAddress::LocalHost);
        // The handler captures this object, so the site must not be moved. It serves /oembed
        // without a closing slash, the path that the YouTube fetch asks for.
        _http.route("/oembed", [this](const QHttpServerRequest& request) {
            hosts << QString::fromLatin1(devserver::headerValue(request, "Host").value_or(QByteArray()));
            return QHttpServerResponse("application/json", R"({"type":"video","title":"Over TLS"})");
        });
    }
    ~TlsOEmbedSite() { QSslConfiguration::setDefaultConfiguration(_saved); }
    quint16 port() const { return _port; }

    // Declared before the HTTP server and therefore destroyed after it, so the handler never
    // writes to a list that is gone.
    QStringList hosts;

private:
    devserver::TlsIdentity _identity;
    QSslConfiguration _saved;
    QHttpServer _http;
    quint16 _port = 0;
};

// Over TLS the address is connected to under the name too: the certificate is checked for the
// name, so a certificate for the name passes and one for another name does not.
TEST_F(LinkPreviewFetchTest, OverTlsTheCertificateIsCheckedForTheName) {
    const NamedHosts hosts({{QStringLiteral("oembed.invalid"), {address("127.0.0.1")}}});
    // Both rounds use the same name, address and trust; the certified name is the only difference
    // that matters.
    for (const bool certifiedForTheName : {true, false}) {
        const TlsOEmbedSite site(certifiedForTheName ? "oembed.invalid" : "elsewhere.invalid");
        const QString authority = QStringLiteral("oembed.invalid:%1").arg(site.port());
        pointOEmbedAt(QStringLiteral("https://") + authority);
        // Both rounds ask for the same video, so without this the second would be answered from
        // the first one's cache entry.
        CacheManager::instance().linkPreviews.clear();
        DebugPrintCapture log;
        const std::optional<Json> embed = awaitTask(service.fetchYouTubeEmbed(QStringLiteral("abcdefghijk")));
        if (certifiedForTheName) {
            ASSERT_TRUE(embed) << log.lines().join(QLatin1Char(10)).toStdString();
            EXPECT_EQ((*embed)["title"], "Over TLS");
            EXPECT_EQ(site.hosts, QStringList{authority});
        } else {
            EXPECT_EQ(embed, std::nullopt);
            // The handshake fails before any HTTP is sent, so the handler never ran.
            EXPECT_TRUE(site.hosts.isEmpty());
        }
    }
}

// A redirect off the configured endpoint to a name that looks up as this machine or a private
// network is refused before any connection, although the server there would answer; so is a
// name with no address.
TEST_F(LinkPreviewFetchTest, ARedirectToANameOfAnInternalAddressIsRefused) {
    // One internal address is enough to refuse a name, even when a public one stands before it in
    // the list. The case without addresses ends with a different log line because there is nothing
    // to judge.
    const struct {
        const char* name;
        QList<QHostAddress> addresses;
        const char* log;
    } cases[] = {
        {"loopback", {address("127.0.0.1")}, "refused a redirect"},
        {"loopback of IPv6", {address("::1")}, "refused a redirect"},
        {"a private one among public ones", {address("93.184.216.34"), address("10.0.0.7")}, "refused a redirect"},
        {"IPv4-mapped loopback", {address("::ffff:127.0.0.1")}, "refused a redirect"},
        {"no address", {}, "no address for rebound.invalid"},
    };
    const QString link = QStringLiteral("https://www.instagram.com/p/Moved/");
    for (const auto& c : cases) {
        const NamedHosts hosts({{QStringLiteral("rebound.invalid"), c.addresses}});
        CacheManager::instance().linkPreviews.clear();
        // The request log is emptied so that the count below belongs to this round alone.
        previews().oEmbedRequests = Json::array();
        previews().oEmbedScripts[link].redirectTo =
            QStringLiteral("http://rebound.invalid:%1/oembed/?url=x").arg(server->port());
        DebugPrintCapture log;
        EXPECT_EQ(awaitTask(service.fetchInstagramEmbed(link)), std::nullopt) << c.name;
        EXPECT_TRUE(log.contains(c.log)) << c.name << ": " << log.lines().join(QLatin1Char(10)).toStdString();
        // The single request is the one to the configured endpoint, which answered with the
        // redirect; the target itself got none.
        EXPECT_EQ(oEmbedRequests(), 1) << c.name;
        // Exactly one lookup, so no second answer for the name could differ from the one that was
        // judged.
        EXPECT_EQ(hosts.lookups(QStringLiteral("rebound.invalid")), 1) << c.name;
    }
}

TEST(InternalNetworkAddress, CoversThisMachineAndPrivateNetworks) {
    const struct {
        const char* address;
        bool internal;
    } cases[] = {
        {"127.0.0.1", true},   {"127.255.0.9", true},   {"0.0.0.0", true},        {"10.1.2.3", true},
        {"172.16.0.1", true},  {"172.31.255.255", true}, {"192.168.1.1", true},   {"169.254.169.254", true},
        {"100.64.0.1", true},  {"::1", true},           {"::", true},             {"fd00::1", true},
        {"fe80::1", true},     {"::ffff:10.0.0.1", true}, {"172.32.0.1", false},  {"8.8.8.8", false},
        {"100.128.0.1", false}, {"2001:db8::1", false}, {"::ffff:8.8.8.8", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInternalNetworkAddress(QHostAddress(QString::fromLatin1(c.address))), c.internal) << c.address;
}

// Answers that a preview must not take: each yields nothing and a log line, and is not cached.
struct BoundCase {
    const char* name;
    devserver::OEmbedScript script;
    // Set for an answer that never comes; the test must then move the clock itself, or the fetch
    // would stay pending.
    bool waitsForTheTimeLimit;
};

class LinkPreviewBoundTest : public LinkPreviewFetchTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(LinkPreviewBoundTest, TheFetchGivesUp) {
    // The case that redirects to itself spells out this same link in encoded form, so the two have
    // to change together.
    const QString link = QStringLiteral("https://www.facebook.com/ada/posts/2");
    previews().oEmbedScripts[link] = GetParam().script;
    DebugPrintCapture log;
    QCoro::Task<std::optional<Json>> fetch = service.fetchFacebookEmbed(link);
    if (GetParam().waitsForTheTimeLimit) {
        // The request must have reached the server before the clock moves, or the time limit would
        // not be tested against a held answer.
        ASSERT_TRUE(waitUntil([&] { return oEmbedRequests() == 1; }));
        // One millisecond short of the limit the answer is still held and nothing is logged; the
        // next millisecond ends the fetch. This pins the limit from both sides.
        clock.advance(LinkPreviewService::kFetchTimeoutMs - 1);
        EXPECT_TRUE(previews().held.size() == 1 && log.lines().isEmpty());
        clock.advance(1);
    }
    EXPECT_EQ(awaitTask(std::move(fetch)), std::nullopt);
    EXPECT_TRUE(log.contains("[LinkPreview] Facebook oEmbed fetch failed: ")) << log.lines().join(QLatin1Char(10)).toStdString();
    // A failed fetch leaves no entry, so the link can be asked for again later.
    EXPECT_FALSE(CacheManager::instance().linkPreviews.containsKey(link));
    // Once a later request is answered, the network thread has also freed what the given-up
    // fetch held, before the process ends.
    EXPECT_EQ(awaitTask(plainHttpGet(QUrl(baseUrl() + "/health"), 4096)).status, 200);
}

// The server keeps the request open in its held list instead of answering.
devserver::OEmbedScript heldAnswer() {
    devserver::OEmbedScript script;
    script.hold = true;
    return script;
}

// Makes the answer larger by the given number of bytes, so a size above the limit is reached
// whatever the rest of the answer weighs.
devserver::OEmbedScript paddedAnswer(qint64 bytes) {
    devserver::OEmbedScript script;
    script.paddingBytes = bytes;
    return script;
}

// The target may be relative, in which case it is resolved against the address that was asked.
devserver::OEmbedScript redirectTo(const QString& target) {
    devserver::OEmbedScript script;
    script.redirectTo = target;
    return script;
}

// Padding of one byte more than kMaxOEmbedBytes is already too much. The ftp and file targets are
// refused for their scheme. The redirect to itself asks about the same link again, so the server
// would answer with the same redirect without end, and the fetch has to stop on its own.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkPreviewBoundTest,
    ::testing::Values(BoundCase{"no answer within the time limit", heldAnswer(), true},
                      BoundCase{"an answer larger than the limit", paddedAnswer(LinkPreviewService::kMaxOEmbedBytes + 1),
                                false},
                      BoundCase{"a redirect to ftp", redirectTo(QStringLiteral("ftp://127.0.0.1/x")), false},
                      BoundCase{"a redirect to a file", redirectTo(QStringLiteral("file:///etc/passwd")), false},
                      BoundCase{"a redirect to itself",
                                redirectTo(QStringLiteral("/plugins/post/oembed.json/"
                                                          "?url=https%3A%2F%2Fwww.facebook.com%2Fada%2Fposts%2F2")),
                                false}),
    belmiq::testing::NamedCase{});

} // namespace
