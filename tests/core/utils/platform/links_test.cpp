/*
 * Checks how link text is recognised, parsed and built, and where a link then leads: to a pending
 * join, a page inside the app, or the browser. The parsing tests are tables of inputs and expected
 * parts, while the later ones push pages on a Navigator and watch what ends up on top. Much of the
 * state is global: the environment's APP_URL, the pending join and referral, the link launcher and
 * the service instances. The fixtures set what they need and undo it, so a new test must do the
 * same or it leaks into the next.
 */
#include "core/api/api_client.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/l10n/translations.h"
#include "core/services/pending_join.h"
#include "core/services/pending_referral.h"
#include "core/services/server_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/navigator.h"
#include "core/utils/platform/deep_link_handler.h"
#include "core/utils/platform/internal_links.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/platform/share_links.h"
#include "core/utils/platform/unsupported_image_message.h"
#include "core/utils/preferences.h"
#include "core/utils/transient_notice.h"
#include "engine/plugin_registrar.h"
#include "features/auth/screens/auth_gate.h"
#include "features/servers/screens/join_preview_screen.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/wait.h"
#include "tests/core/utils/platform/warning_link_handler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QTemporaryDir>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class LinksTest : public ::testing::Test {
protected:
    // The links counted as the app's own depend on this address, so it is loaded before each test
    // body. A test that needs another address loads its own text over it.
    LinksTest() { Env::instance().loadFromText("APP_URL=https://app.belmiq.app/\n"); }
    ~LinksTest() override {
        Env::instance().clear();
        PendingJoin::clear();
        PendingReferral::clear();
    }
};

TEST_F(LinksTest, JoinLinksAreFoundAndParsed) {
    // The link is cut out of the surrounding words and returned as it was written, with its query
    // and its letter case.
    EXPECT_EQ(findJoinLink("come to https://example.org/j/lounge?code=AB12 now"),
              "https://example.org/j/lounge?code=AB12");
    EXPECT_EQ(findJoinLink("BELMIQ://JOIN/cave"), "BELMIQ://JOIN/cave");
    EXPECT_FALSE(findJoinLink("https://example.org/x/lounge"));
    // Letters match in either ASCII case only: no Unicode folding of "\u017F" (long s) to "s".
    EXPECT_EQ(findJoinLink("HTTPS://EXAMPLE.ORG/J/lounge"), "HTTPS://EXAMPLE.ORG/J/lounge");
    EXPECT_FALSE(findJoinLink(QStringLiteral("http\u017F://example.org/j/lounge")));
    EXPECT_FALSE(findServerSubdomainLink(QStringLiteral("http\u017F://dragons.belmiq.app")));

    struct Case {
        QString link;
        // The slug also says whether the link parses at all: without one, no result is expected.
        // For the others, nullopt means the key is absent and an empty text means it is there
        // without a value, as with "code=". In "/j/a/b" the last segment, "b", is the slug, and a
        // trailing slash leaves none.
        std::optional<QString> slug, code, channel, channelName;
    };
    const Case cases[] = {
        {"https://app.belmiq.app/j/lounge?code=AB12&channel=c9&channel_name=general", "lounge", "AB12", "c9", "general"},
        {"belmiq://join/cave", "cave", std::nullopt, std::nullopt, std::nullopt},
        {"belmiq://j/cave?code=", "cave", "", std::nullopt, std::nullopt},
        {"https://example.org/j/a/b", "b", std::nullopt, std::nullopt, std::nullopt},
        {"https://example.org/j/lounge/", std::nullopt, {}, {}, {}},
        {"not a link", std::nullopt, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        const auto parts = parseJoinLink(c.link);
        // Asserted, not expected, because the lines below read the result and the expected slug
        // without checking again.
        ASSERT_EQ(parts.has_value(), c.slug.has_value());
        if (!parts)
            continue;
        EXPECT_EQ(parts->slug, *c.slug);
        EXPECT_EQ(parts->code, c.code);
        EXPECT_EQ(parts->channel, c.channel);
        EXPECT_EQ(parts->channelName, c.channelName);
    }
}

TEST_F(LinksTest, ServerSubdomainLinks) {
    // The longest label accepted: 32 letters pass and one more "a" is refused. At the short end,
    // the two letters of "ab" are too few.
    const QString label32(32, 'a');
    struct Case {
        QString url;
        bool accepted;
        // A code is read from the path alone. "/ABC123" is taken but the five characters of
        // "/ABC12" are not, and "settings" counts as a code only behind "invite/". A path that is
        // neither empty nor a code refuses the whole link, even when the host is good.
        std::optional<QString> code;
    };
    const Case cases[] = {
        {"https://dragons.belmiq.app", true, std::nullopt},
        {"https://Dragons.Belmiq.App/", true, std::nullopt},
        {"http://dragons.belmiq.app/ABC123", true, "ABC123"},
        {"https://dragons.belmiq.app/invite/settings", true, "settings"},
        {"https://dragons.belmiq.app/settings", false, {}},
        {"https://dragons.belmiq.app/ABC12", false, {}},
        {"https://dragons.belmiq.app/ABC123/", false, {}},
        {"https://dragons.belmiq.app/a/b", false, {}},
        {"https://" + label32 + ".belmiq.app", true, std::nullopt},
        {"https://" + label32 + "a.belmiq.app", false, {}},
        {"https://ab.belmiq.app", false, {}},
        {"https://belmiq.belmiq.app", false, {}},
        {"https://api.belmiq.app", false, {}},
        {"https://community-7.belmiq.app", false, {}},
        {"https://livekit-eu.belmiq.app", false, {}},
        {"https://12345.belmiq.app", false, {}},
        {"https://my--club.belmiq.app", false, {}},
        {"https://dragons.elsewhere.app", false, {}},
        {"https://dragons.belmiq.app:8443", false, {}},
        {"https://dragons.belmiq.app:443/ABC123", true, "ABC123"}, // the scheme's own port
        {"http://dragons.belmiq.app:80", true, std::nullopt},
        {"http://dragons.belmiq.app:443", false, {}},
        {"ftp://dragons.belmiq.app", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const auto link = parseServerSubdomainLink(c.url);
        ASSERT_EQ(link.has_value(), c.accepted);
        if (link) {
            EXPECT_EQ(link->code, c.code);
            // Checked on every accepted link, but it bites on "Dragons.Belmiq.App", whose host
            // must come back in lower case.
            EXPECT_EQ(link->host, link->host.toLower());
        }
    }
}

TEST_F(LinksTest, TheWebAppsParentDomainIsABaseDomainToo) {
    // The first label of the web app's host is dropped: app.example.net makes example.net a base
    // domain, so dragons.example.net is accepted. The built-in belmiq.app stays valid beside it.
    Env::instance().loadFromText("APP_URL=https://app.example.net\n");
    EXPECT_TRUE(parseServerSubdomainLink("https://dragons.example.net"));
    EXPECT_TRUE(parseServerSubdomainLink("https://dragons.belmiq.app"));
}

TEST_F(LinksTest, SubdomainLinksInTextLoseTrailingPunctuation) {
    // Both the bracket and the full stop are dropped from the end, while the code in the path is
    // kept.
    EXPECT_EQ(findServerSubdomainLink("see (https://dragons.belmiq.app/ABC123)."), "https://dragons.belmiq.app/ABC123");
    // The search does not stop at the first web address: the one on another host is passed over
    // for the later match.
    EXPECT_EQ(findServerSubdomainLink("https://other.test/x and https://dragons.belmiq.app!"),
              "https://dragons.belmiq.app");
    // A name the parser refuses is not found in text either.
    EXPECT_FALSE(findServerSubdomainLink("https://api.belmiq.app"));
}

TEST_F(LinksTest, BuiltLinks) {
    // Escaping differs by place: a space becomes %20 in the path but + in the query, and an
    // ampersand in the code becomes %26 so that it cannot start another parameter.
    EXPECT_EQ(buildJoinLink("my lounge", QString()), "https://app.belmiq.app/j/my%20lounge");
    EXPECT_EQ(buildJoinLink("lounge", QString("A B&C")), "https://app.belmiq.app/j/lounge?code=A+B%26C");
    // Spaces around the address and its closing slash are trimmed, and https is left out as the
    // default. Plain http stays in the text, as the next check shows, because dropping it would
    // change where the link leads.
    EXPECT_EQ(buildRivovurInviteLink(" https://chat.home.test/ ", "XY12"), "chat.home.test/XY12");
    EXPECT_EQ(buildRivovurInviteLink("http://chat.home.test", "XY12"), "http://chat.home.test/XY12");
    // An empty code adds no slash after the host.
    EXPECT_EQ(buildRivovurInviteLink("https://chat.home.test", ""), "chat.home.test");
    // The slash inside the code is escaped, so the code remains a single path segment.
    EXPECT_EQ(buildVanityInviteLink("club.host.test", QString("a/b")), "https://club.host.test/a%2Fb");
    EXPECT_EQ(buildVanityInviteLink("club.host.test", std::nullopt), "https://club.host.test");
}

TEST_F(LinksTest, VanityHosts) {
    // The one accepted form: https, plan "hosted", and a host below a domain. The result is the
    // bare host in lower case. Each check below changes one thing and gets nothing: the plan, a
    // missing address, a host of only two labels, a .local name, a path, a port, or the scheme.
    EXPECT_EQ(vanityInviteHost(QString("https://Club.Host.Test/"), "hosted"), "club.host.test");
    EXPECT_FALSE(vanityInviteHost(QString("https://club.host.test"), "free"));
    EXPECT_FALSE(vanityInviteHost(std::nullopt, "hosted"));
    EXPECT_FALSE(vanityInviteHost(QString("https://host.test"), "hosted"));
    EXPECT_FALSE(vanityInviteHost(QString("https://club.host.local"), "hosted"));
    EXPECT_FALSE(vanityInviteHost(QString("https://club.host.test/api"), "hosted"));
    EXPECT_FALSE(vanityInviteHost(QString("https://club.host.test:444"), "hosted"));
    EXPECT_FALSE(vanityInviteHost(QString("http://club.host.test"), "hosted"));
}

TEST_F(LinksTest, TypedInviteCodes) {
    struct Case {
        QString input;
        // What the user's text comes down to. Plain text is trimmed and taken as the code, and a
        // link gives its "code" parameter or its last segment. A join link without a code gives
        // nothing, so that its slug is not mistaken for one. A path too deep to understand, such
        // as "/a/b/c", comes back whole.
        std::optional<QString> code;
    };
    const Case cases[] = {
        {"  x ", "x"},
        {"", std::nullopt},
        {"club.host.test/invite/ab12", "ab12"},
        {"https://club.host.test/ABCD1234", "ABCD1234"},
        {"https://club.host.test/x?code=QQ77", "QQ77"},
        {"https://app.belmiq.app/j/lounge", std::nullopt},
        {"https://club.host.test/a/b/c", "https://club.host.test/a/b/c"},
        {"https://club.host.test/", std::nullopt},
        {"club.host.test/abc", std::nullopt},
        // Hosts that Qt refuses still give the code after the last slash.
        {"-abc.example/AbCd", "AbCd"},
        {"https://-abc.example/invite/AbCd", "AbCd"},
        {"-abc.example/x?code=QQ77", "QQ77"},
        {"https://club.host.test/x?code=AAAA&code=BBBB", "BBBB"}, // a repeated key: the last value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(inviteCodeFromInput(c.input), c.code);
    }
}

TEST_F(LinksTest, OwnLinks) {
    EXPECT_TRUE(isOwnLink("belmiq://join/x"));
    EXPECT_TRUE(isOwnLink("https://app.belmiq.app/j/x"));
    EXPECT_FALSE(isOwnLink("https://evil.test/j/x"));
    // With a path in APP_URL, a web link under that address is not counted as the app's own. The
    // app's own scheme does not depend on APP_URL and still is.
    Env::instance().loadFromText("APP_URL=https://site.test/app\n");
    EXPECT_FALSE(isOwnLink("https://site.test/app/j/x"));
    EXPECT_TRUE(isOwnLink("belmiq://j/x"));
}

TEST_F(LinksTest, IncomingLinksBecomeAPendingJoin) {
    struct Case {
        QString uri;
        bool applied;
        // The values left in PendingJoin. An empty "channel=" is stored as no channel, a repeated
        // "code" keeps its last value, and a refused link leaves all three unset. On the web form
        // "j" must be the first segment, so "/x/j/lounge" is refused.
        std::optional<QString> slug, code, channel;
    };
    const Case cases[] = {
        {"belmiq://join", false, {}, {}, {}},
        {"belmiq://join/cave", true, "cave", std::nullopt, std::nullopt},
        {"belmiq://j/cave?code=K1&channel=c2", true, "cave", "K1", "c2"},
        {"https://any.host/j/lounge?code=ZZ&channel=", true, "lounge", "ZZ", std::nullopt},
        {"https://any.host/x/j/lounge", false, {}, {}, {}},
        {"belmiq://j/cave?code=OLD&code=K1", true, "cave", "K1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        // Cleared for each case, otherwise a refused link would seem to have stored the values of
        // the case before.
        PendingJoin::clear();
        EXPECT_EQ(DeepLinkHandler::applyUri(c.uri), c.applied);
        EXPECT_EQ(PendingJoin::slug(), c.slug);
        EXPECT_EQ(PendingJoin::inviteCode(), c.code);
        EXPECT_EQ(PendingJoin::channelId(), c.channel);
    }
}

TEST_F(LinksTest, AReferralAloneIsKeptButNavigatesNowhere) {
    // False means only that there is nothing to join. The code is stored all the same, decoded
    // from the query and stripped of its outer spaces.
    EXPECT_FALSE(DeepLinkHandler::applyUri("belmiq://welcome?ref=%20FRIEND1%20"));
    EXPECT_EQ(PendingReferral::code(), "FRIEND1");
    EXPECT_TRUE(DeepLinkHandler::applyUri("belmiq://j/cave"));
    EXPECT_EQ(PendingReferral::code(), "FRIEND1"); // no "ref": the earlier one stays
}

TEST_F(LinksTest, SelfHostedModeIgnoresIncomingLinks) {
    QTemporaryDir dir;
    // Uses a file in a temporary folder, so the mode switch cannot touch real settings.
    Preferences preferences(dir.filePath("p.json"));
    Preferences::setInstance(&preferences);
    AppModeController::enterRivovur();
    // The link carries both a join and a referral, and in this mode neither is kept.
    EXPECT_FALSE(DeepLinkHandler::applyUri("belmiq://j/cave?ref=R1"));
    EXPECT_FALSE(PendingJoin::slug());
    EXPECT_FALSE(PendingReferral::code());
    // The mode is global, so it is left again, and this happens while the local preferences are
    // still installed.
    AppModeController::exitToCore();
    Preferences::setInstance(nullptr);
}

TEST_F(LinksTest, TheLaunchLinkIsAppliedAtColdStart) {
    // The link is picked out from among the launch arguments, past the flag before it. With flags
    // alone, launchLink finds nothing.
    QCoro::waitFor(DeepLinkHandler::captureColdStart({"--autostart", "belmiq://j/cave?code=K1"}));
    EXPECT_EQ(PendingJoin::slug(), "cave");
    EXPECT_EQ(DeepLinkHandler::launchLink({"--after-update"}), std::nullopt);
}

TEST_F(LinksTest, AForwardedJoinLinkRestartsThePagesAtTheSignInGate) {
    // Stands in for the platform side of the channel: the handler keeps the sink it is given, and
    // the test sends links through it. It is optional because it is filled only once listening has
    // begun, which the test waits for.
    std::optional<engine::EventSink> sink;
    engine::PluginRegistrar::instance().setStreamHandler(
        DeepLinkHandler::kDeepLinkChannel, {[&](const QVariant&, engine::EventSink s) { sink = s; }, {}});
    Navigator navigator;
    navigator.makeRoot();
    navigator.push(new QWidget);
    navigator.push(new QWidget);
    DeepLinkHandler::listen();
    DeepLinkHandler::listen(); // replaces, does not double
    ASSERT_TRUE(waitUntil([&] { return sink.has_value(); }));

    sink->success(QString("belmiq://welcome?ref=R2"));
    // Lets a wrongly triggered navigation run before the depth is read. The referral must leave
    // both pages where they are.
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator.depth(), 2);

    sink->success(QString("belmiq://join/cave"));
    // The two pages give way to one, so nothing opened before the link can be returned to.
    ASSERT_TRUE(waitUntil([&] { return navigator.depth() == 1; }));
    EXPECT_NE(qobject_cast<AuthGate*>(navigator.top()), nullptr);
    EXPECT_EQ(PendingJoin::slug(), "cave");
    // The handler holds a reference to the local sink, so it must not outlive this test.
    engine::PluginRegistrar::instance().removeChannel(DeepLinkHandler::kDeepLinkChannel);
}

// Records the links opened outside the app; "broken.test" has no browser.
class RecordingLauncher {
public:
    RecordingLauncher() {
        setExternalLinkLauncher([this](QUrl url) -> QCoro::Task<bool> {
            // Noted before the host check, so a launch that fails is in the list too.
            launched << url.toString();
            if (url.host() == "broken.test")
                throw std::runtime_error("no browser");
            co_return true;
        });
    }
    // The installed launcher points to this object and has to go with it.
    ~RecordingLauncher() { setExternalLinkLauncher(nullptr); }

    QStringList launched;
};

class OpenLinkTest : public LinksTest {
protected:
    RecordingLauncher launcher;
    // Bound to the launcher's list, which is why the launcher is declared first.
    QStringList& launched = launcher.launched;
};

TEST_F(OpenLinkTest, WebLinksOpenOutside) {
    EXPECT_TRUE(QCoro::waitFor(openExternalLink(nullptr, "https://example.org/page")));
    EXPECT_EQ(launched, QStringList{"https://example.org/page"});
}

TEST_F(OpenLinkTest, OtherLinksAreCopiedWithANotice) {
    QWidget window;
    TransientNoticeHost host(&window);
    window.show();
    DebugPrintCapture capture;
    for (const QString& url : {QString("not a url"), QString("file:///etc/passwd"), QString("javascript:alert(1)"),
                               QString("https://broken.test/x")}) {
        SCOPED_TRACE(url.toStdString());
        // Removes the notice of the previous link, so the text read below must come from this one.
        host.dismiss();
        EXPECT_FALSE(QCoro::waitFor(openExternalLink(&window, url)));
        EXPECT_EQ(QApplication::clipboard()->text(), url);
        EXPECT_EQ(host.text(), l10n::tr("link_open_failed_copied"));
    }
    // Of the four links only the web address was handed to the launcher. The others were turned
    // down before that, although the user sees the same notice for all of them.
    EXPECT_EQ(launched, QStringList{"https://broken.test/x"});
    EXPECT_TRUE(capture.contains("[link] could not open https://broken.test/x: no browser"));
}

TEST_F(OpenLinkTest, AnOwnJoinLinkOpensTheJoinPreview) {
    Navigator navigator;
    auto* page = new QWidget;
    navigator.push(page);
    // The preview is on top as soon as the call returns, since the slug is in the link itself and
    // no server has to be asked.
    EXPECT_TRUE(tryOpenInternalLink(page, "https://app.belmiq.app/j/lounge?code=AB12&channel=c3"));
    auto* preview = qobject_cast<JoinPreviewScreen*>(navigator.top());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->slug(), "lounge");
    EXPECT_EQ(preview->inviteCode(), "AB12");
    EXPECT_EQ(preview->channelId(), "c3");
    // The same path on another host is not the app's own. False leaves it to the caller to open
    // the link elsewhere.
    EXPECT_FALSE(tryOpenInternalLink(page, "https://example.org/j/lounge"));
}

// Subdomain links go through the server service; the devserver plays the core server and every
// community, and its demo server says it lives at dragons.belmiq.app.
class SubdomainLinkTest : public belmiq::testing::TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        signIn();
        Env::instance().loadFromText("APP_URL=https://app.belmiq.app/\n");
        // A reference into the server's state, so the edits below change what the devserver
        // answers.
        Json& demo = server->state().servers[0];
        demo["api_url"] = "https://dragons.belmiq.app";
        demo["slug"] = "dragons";
        ServerService::setInstance(&service);
    }
    void TearDown() override {
        // Uninstalled before the service member it points to is destroyed.
        ServerService::setInstance(nullptr);
        Env::instance().clear();
        TransportTest::TearDown();
    }

    RecordingLauncher launcher;
    // Both kinds of client lead to the devserver. The address is asked for inside the lambdas,
    // because this member is built before SetUp has run.
    ServerService service{{
        [this](const QString&) { return std::make_shared<ApiClient>(baseUrl()); },
        [this] { return std::make_shared<ApiClient>(baseUrl()); },
    }};
};

TEST_F(SubdomainLinkTest, AServerFoundForTheHostOpensItsJoinPreviewAndAnyOtherTheBrowser) {
    Navigator navigator;
    auto* page = new QWidget;
    navigator.push(page);
    // True says that the link was taken on, not that a page is open: the host is looked up first,
    // so the preview comes later and has to be waited for. Its slug is the one in the server's
    // record, and its code comes from the link.
    EXPECT_TRUE(tryOpenInternalLink(page, "https://dragons.belmiq.app/ABC123"));
    ASSERT_TRUE(waitUntil([&] { return navigator.depth() == 2; }));
    auto* preview = qobject_cast<JoinPreviewScreen*>(navigator.top());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->slug(), "dragons");
    EXPECT_EQ(preview->inviteCode(), "ABC123");

    // Also true, although no server has this host. The lookup ends in the browser instead, and the
    // preview opened before stays the top page.
    EXPECT_TRUE(tryOpenInternalLink(page, "https://unknown.belmiq.app"));
    ASSERT_TRUE(waitUntil([&] { return !launcher.launched.isEmpty(); }));
    EXPECT_EQ(launcher.launched, QStringList{"https://unknown.belmiq.app"});
    EXPECT_EQ(navigator.depth(), 2);
}

TEST(UnsupportedImageMessage, NamesTheSniffedFormat) {
    // The usual opening of an ISO media file: a size, "ftyp" and the brand. The size 0x18 is 24,
    // matching 4 + 8 + 12 bytes. The next sample differs only in its brand, so that alone decides
    // between their messages.
    const QByteArray heic = QByteArray::fromHex("00000018") + "ftypheic" + QByteArray(12, 0);
    const QByteArray mp4 = QByteArray::fromHex("00000018") + "ftypisom" + QByteArray(12, 0);
    EXPECT_EQ(unsupportedImageMessage(heic), l10n::tr("unsupported_image_format"));
    EXPECT_EQ(unsupportedImageMessage("plain"), l10n::tr("unsupported_image_format_unknown"));
    EXPECT_EQ(unsupportedImageMessage(mp4),
              "This image format cannot be sent (MP4). Convert it to JPEG or PNG first.");
}

} // namespace

// The platform's own launcher, handing https links to a handler that warns as Qt does when it
// finds no browser.
class BrowserlessLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt calls the handler's "open" for https links in place of a browser.
        QDesktopServices::setUrlHandler("https", &handler, "open");
        // Qt takes a plain function here, so the lambda cannot capture the fixture and writes to a
        // static list.
        handlerBefore = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { printed() << message; });
    }
    void TearDown() override {
        qInstallMessageHandler(handlerBefore);
        QDesktopServices::unsetUrlHandler("https");
        // The static list outlives the fixture and would carry its lines into the next test.
        printed().clear();
    }
    static QStringList& printed() {
        static QStringList lines;
        return lines;
    }

    belmiq::testing::WarningLinkHandler handler;
    QtMessageHandler handlerBefore = nullptr;
};

TEST_F(BrowserlessLaunchTest, TheWarningKeepsTheAddressButNotItsQuery) {
    const QString link = "https://accounts.example/o/authorize?scope=openid%20email&code_challenge=c0de&state=5ec7e7#end";
    QCoro::waitFor(openExternalLink(nullptr, link));
    ASSERT_EQ(printed().size(), 1) << printed().join(u'\n').toStdString();
    // Everything after the question mark, the fragment included, gives way to an ellipsis. The
    // host and path stay, which still tells which link failed.
    EXPECT_EQ(printed().first(), "Unable to detect a web browser to launch 'https://accounts.example/o/authorize?…'");
    // A query in a message printed after the launch must come through whole.
    qWarning("after the launch %s", "https://other.example/?left=as-is");
    EXPECT_TRUE(printed().last().contains("left=as-is")) << "only the launch's own messages are elided";
}
