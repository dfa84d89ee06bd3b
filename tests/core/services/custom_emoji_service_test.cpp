/*
 * Exercises CustomEmojiService against two servers: a community server that owns the server emojis
 * and a core server that lists it as s1 and keeps personal emojis. Lookups asked for within one
 * turn of the hand-driven clock are collected into one batch, so a test has to advance the clock
 * before it awaits them. The answers fill a bounded cache, which the shortcode, policy and upload
 * tests then read. The server side records the size of each lookup request, which shows what was
 * really asked for and what came from memory.
 */
#include "core/config/app_mode_controller.h"
#include "core/services/custom_emoji_service.h"
#include "tests/support/community_fixture.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;

namespace {

// The JSON holds no source server, so the id is added afterwards through copyWith.
CustomEmoji emojiNamed(const QString& id, const QString& name, std::optional<QString> serverId = std::nullopt) {
    return CustomEmoji::fromJson({{"id", id}, {"name", name}, {"url", "https://img/" + id.toStdString()}}).copyWith(
        {.sourceServerId = serverId});
}

// The address is relative, as the server stores it; the service has to complete it with the
// address of the server it came from.
Json storedEmoji(const std::string& id, const std::string& name) {
    return {{"id", id}, {"name", name}, {"url", "/files/emojis/" + id}};
}

// Pads to twelve hex digits, so ids have one width: 7 becomes 000000000007 and 250 becomes
// 0000000000fa.
QString hexId(int n) {
    return QStringLiteral("%1").arg(n, 12, 16, QLatin1Char('0'));
}

// The fixture's community owns the server emojis; the core server lists s1 at its address.
class CustomEmojiTest : public CommunityTest {
protected:
    // The base set-up comes first, because the extra line edits the server state and reads the
    // community address it provides.
    void SetUp() override {
        CommunityTest::SetUp();
        server->state().servers[0]["api_url"] = communityUrl().toStdString();
    }
    // Starts the resolution, lets the turn end (the batch flushes), and waits for it.
    QList<CustomEmoji> resolveNow(QCoro::Task<QList<CustomEmoji>> task) {
        clock.advance(0);
        return awaitTask(std::move(task));
    }
    // One entry per lookup request, in the order sent, holding the number of ids in it.
    QList<int>& resolveSizes() { return state().emojis.resolveSizes; }

    CustomEmojiService service{CustomEmojiService::clientsOf(config)};
};

TEST_F(CustomEmojiTest, IdsAskedInOneTurnGoOutTogetherInChunksOfAHundred) {
    QStringList ids;
    for (int i = 0; i < 250; ++i)
        ids << hexId(i);
    state().emojis.serverEmojis.push_back(storedEmoji(hexId(7).toStdString(), "seven"));

    // The two calls overlap in ids 100 to 119: 120 and 150 ids are asked for, 250 of them
    // distinct, which gives requests of 100, 100 and 50. Only the first call includes id 7, so the
    // second ends up empty although both share the batch.
    auto first = service.resolveFromServer("s1", ids.mid(0, 120));
    auto second = service.resolveFromServer("s1", ids.mid(100));
    clock.advance(0);
    const QList<CustomEmoji> found = awaitTask(std::move(first));
    EXPECT_TRUE(awaitTask(std::move(second)).isEmpty());
    EXPECT_EQ(resolveSizes(), (QList<int>{100, 100, 50}));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].url, communityUrl() + "/files/emojis/" + hexId(7)) << "made absolute on its server";
    EXPECT_EQ(service.fromCache(hexId(7))->name, "seven");
    EXPECT_TRUE(service.isMissing(hexId(8)));

    // The result lists only what a request brought in. Id 7 is in the cache and still does not
    // appear, so callers have to read known emojis through fromCache.
    EXPECT_TRUE(awaitTask(service.resolveFromServer("s1", {hexId(8), hexId(7)})).isEmpty());
    EXPECT_EQ(resolveSizes().size(), 3) << "cached and missing ids are not asked again";
}

TEST_F(CustomEmojiTest, AnIdAskedAfterTheFlushStartedGoesInTheNextRequest) {
    for (int i = 1; i <= 3; ++i)
        state().emojis.serverEmojis.push_back(storedEmoji(hexId(i).toStdString(), "e" + std::to_string(i)));
    QSignalSpy changes(&service, &CustomEmojiService::cacheChanged);
    auto a = service.resolveFromServer("s1", {hexId(1)});
    auto b = service.resolveFromServer("s1", {hexId(2)});
    clock.advance(0);
    // The batch with ids 1 and 2 has already left, so this id needs a flush of its own; resolveNow
    // below advances the clock a second time for it.
    auto c = service.resolveFromServer("s1", {hexId(3)});
    EXPECT_EQ(awaitTask(std::move(a)).value(0).id, hexId(1));
    EXPECT_EQ(awaitTask(std::move(b)).value(0).id, hexId(2));
    EXPECT_EQ(resolveNow(std::move(c)).value(0).id, hexId(3));
    EXPECT_EQ(resolveSizes(), (QList<int>{2, 1}));
    // One change per request, not per emoji. The wait allows for a notification that arrives after
    // the tasks have finished.
    EXPECT_TRUE(belmiq::testing::waitUntil([&] { return changes.count() == 2; }));
}

TEST_F(CustomEmojiTest, AServerWithoutAddressHasNoneOfTheAskedEmojis) {
    // With no address there is nobody to ask, so the ids are marked missing at once and no request
    // goes out.
    server->state().servers[0].erase("api_url");
    EXPECT_TRUE(resolveNow(service.resolveFromServer("s1", {hexId(1), hexId(2)})).isEmpty());
    EXPECT_TRUE(service.isMissing(hexId(1)) && service.isMissing(hexId(2)));
    EXPECT_TRUE(resolveSizes().isEmpty());
}

TEST_F(CustomEmojiTest, PersonalEmojisResolveOnTheCoreServer) {
    // The emoji is put on the core server only and the community's personal list is emptied, so a
    // hit can come from nowhere else.
    state().emojis.personal.clear();
    server->community().emojis.personal["someone"] = Json::array({storedEmoji(hexId(5).toStdString(), "wave")});
    const QList<CustomEmoji> found = resolveNow(service.resolve({hexId(5)}));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, "wave");
}

TEST_F(CustomEmojiTest, TheCacheKeepsOwnedEmojisPastItsBound) {
    service.addToOwned({emojiNamed(hexId(0), "owned")});
    QList<CustomEmoji> seen;
    for (int i = 1; i <= 800; ++i)
        seen << emojiNamed(hexId(i), "e");
    // One owned and 800 seen emojis make 801, one more than the cache holds. The oldest entry is
    // the owned id 0, which is passed over, so id 1 goes instead.
    service.primeCache(seen);
    EXPECT_EQ(service.cacheSize(), 800);
    EXPECT_TRUE(service.fromCache(hexId(0))) << "owned";
    EXPECT_FALSE(service.fromCache(hexId(1))) << "the oldest not owned";
    EXPECT_TRUE(service.fromCache(hexId(800)));

    QList<CustomEmoji> owned;
    for (int i = 1000; i < 1805; ++i)
        owned << emojiNamed(hexId(i), "o");
    // Adds 805 owned emojis to the one already there. All 800 others are evicted and the 806 owned
    // ones stay, so the size can exceed the bound of 800.
    service.addToOwned(owned);
    EXPECT_EQ(service.cacheSize(), 806) << "owned emojis are never evicted";
}

TEST_F(CustomEmojiTest, ShortcodesBecomeTokensOfOfferedEmojis) {
    // The typed code is matched as if lower-cased, while the stored name is taken as it is:
    // :PARTY: finds party, but :shout: does not find Shout. The part after the @ in the token is
    // the source server id given here.
    service.addToOwned({emojiNamed("abcdef012345", "party", "0123456789ab"), emojiNamed("abcdef999999", "Shout")});
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"no colon here", "no colon here"},
        {"lets :party: now", "lets <:party:abcdef012345@0123456789ab> now"},
        {"lets :PARTY:", "lets <:party:abcdef012345@0123456789ab>"},
        {":nosuchname: stays", ":nosuchname: stays"},
        {":shout: is stored upper-case", ":shout: is stored upper-case"},
        {"kept <:party:abcdef999999> and :party:", "kept <:party:abcdef999999> and <:party:abcdef012345@0123456789ab>"},
        {"half :party", "half :party"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(service.resolveShortcodes(c.text), c.expected) << c.text;
}

TEST_F(CustomEmojiTest, TheServersPolicyDecidesWhatIsOffered) {
    // Rights, settings and limit are put in place before listServer, because the policy fields
    // checked below are read after that call.
    grant(0x10000 | 0x800);
    state().emojis.serverEmojis.push_back(storedEmoji("aaaaaaaa0001", "home"));
    state().membership.settings["allow_external_emojis"] = false;
    community.community().emojis.limit = 20;
    service.addToOwned({emojiNamed("bbbbbbbb0001", "elsewhere", "ffffffff0001")});

    const QList<CustomEmoji> listed = awaitTask(service.listServer());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].sourceServerId, "s1");
    EXPECT_FALSE(service.allowExternalEmojis);
    EXPECT_TRUE(service.allowPersonalEmojis);
    EXPECT_EQ(service.serverEmojiLimit, 20);
    EXPECT_TRUE(service.canManageServerEmojis);

    EXPECT_EQ(service.resolveShortcodes(":elsewhere:"), ":elsewhere:");
    // The second argument lets emojis of other servers through in spite of the policy that blocked
    // the same text one line earlier.
    EXPECT_EQ(service.resolveShortcodes(":elsewhere:", true), "<:elsewhere:bbbbbbbb0001@ffffffff0001>");
    EXPECT_EQ(service.cachedEmojis(false).size(), 1);
}

TEST_F(CustomEmojiTest, UploadsNeedTheRightAndPersonalOnesAnAccount) {
    const EmojiUpload image{"party", QByteArray("GIF89a"), "party.gif", "image/gif"};
    EXPECT_THROW(awaitTask(service.uploadServer(image)), ApiException) << "without the manage-emojis right";
    grant(0x10000);
    const CustomEmoji uploaded = awaitTask(service.uploadServer(image));
    EXPECT_TRUE(uploaded.animated);
    EXPECT_EQ(service.fromCache(uploaded.id)->name, "party");
    // Deleting on the server also has to drop the emoji from the cache, or it would still be
    // offered.
    awaitTask(service.deleteServer(uploaded.id));
    EXPECT_FALSE(service.fromCache(uploaded.id));

    const CustomEmoji personal = awaitTask(service.uploadPersonal({"wave", QByteArray("\x89PNG"), "wave.png", "image/png"}));
    EXPECT_EQ(awaitTask(service.listPersonal()).value(0).id, personal.id);

    AppModeController::enterRivovur();
    // Taken after the switch of mode, so an equal count at the end proves that the upload was
    // refused locally. The upload throws, while listing just gives an empty list.
    const int before = server->api().requestCount("POST /emojis");
    EXPECT_THROW(awaitTask(service.uploadPersonal(image)), std::logic_error);
    EXPECT_TRUE(awaitTask(service.listPersonal()).isEmpty());
    EXPECT_EQ(server->api().requestCount("POST /emojis"), before);
}

TEST_F(CustomEmojiTest, OtherServersAreLoadedOneByOneAndFailuresSkipped) {
    state().emojis.serverEmojis.push_back(storedEmoji("cccccccc0001", "far"));
    const belmiq::testing::ClosedPort closed;
    // The dead address comes first: the emoji can only be found if its failure does not end the
    // loop.
    awaitTask(service.loadAllServers({closed.url(), communityUrl()}));
    const std::optional<CustomEmoji> far = service.fromCache("cccccccc0001");
    ASSERT_TRUE(far);
    // The call received nothing but addresses, yet the emoji carries the id of the server behind
    // its address.
    EXPECT_EQ(far->sourceServerId, "s1");
    EXPECT_EQ(service.cachedEmojis(true).size(), 1);
}

} // namespace
