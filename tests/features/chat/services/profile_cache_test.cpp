/*
 * Checks how ChatProfiles gives messages the profile map of their author, first from cached data
 * and then over HTTP. The merge tests fill the shared CacheManager with a user, a member overlay
 * or neither, run patch on one message and compare the resulting map. The fetch tests run against
 * a devserver: resolve asks for what the caches lack, and patch afterwards writes the result into
 * the messages. A manually advanced clock drives the retries for profiles that were not found.
 * CacheManager is a singleton, so both fixtures clear it before and after each test.
 */
#include "core/cache/cache_manager.h"
#include "core/models/channel_profile.h"
#include "core/services/profile_service.h"
#include "features/chat/services/profile_cache.h"
#include "shared/hats/hat_tip_text.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::NamedCase;
using belmiq::testing::waitUntil;

namespace {

// Without a profile argument the message has no map at all, which differs from a map that is
// present but provisional or marked deleted. Channel and time are the same for each message made
// here, so the tests differ by id, author, map and content.
ChatMessage profileMessage(const QString& id, const QString& authorId, std::optional<Json> profile = std::nullopt,
                           const QString& content = QStringLiteral("hello")) {
    ChatMessage message(id, QStringLiteral("c1"), authorId, content, QStringLiteral("2025-05-02T12:00:00Z"));
    message.profiles = std::move(profile);
    return message;
}

// A missing map and a map without display_name both give an empty string, so a failed lookup shows
// up as a mismatch in the comparison and not as a bad access.
QString displayNameOf(const ChatMessage& message) {
    if (!message.profiles || !message.profiles->contains("display_name"))
        return {};
    return jsonToQString((*message.profiles)["display_name"]);
}

void cacheUser(const QString& id, const QString& username, const QString& displayName) {
    User user;
    user.id = id;
    user.username = username;
    user.displayName = displayName;
    CacheManager::instance().users.put(id, user);
}

// A nickname of std::nullopt means the overlay exists but names nobody, as in the bot case, where
// the shown name has to come from the bot flag.
void putOverlay(const QString& id, std::optional<QString> nickname, bool isBot = false) {
    CacheManager::instance().memberOverlays.put(communityMemberOverlayKey(id),
                                                CommunityMemberOverlay{std::move(nickname), std::nullopt, isBot, false});
}

// One row of the merge table. The caches are filled by a function and not by data, because the
// table is built before SetUp clears them; the function runs inside the test body.
struct MergeCase {
    const char* name;
    std::optional<Json> shown;     // the map the message has
    std::function<void()> known;   // what the caches hold
    std::optional<Json> expected;  // the map after patching; only the keys given are compared
};

class ProfileMergeTest : public ::testing::TestWithParam<MergeCase> {
protected:
    void SetUp() override { CacheManager::instance().clearAll(); }
    void TearDown() override { CacheManager::instance().clearAll(); }
};

TEST_P(ProfileMergeTest, PatchesTheAuthorMapFromProfileAndOverlay) {
    const MergeCase& c = GetParam();
    // An empty std::function throws when called, and the case with nothing known leaves it empty.
    if (c.known)
        c.known();
    ApiConfig endpoints;
    ProfileService service(endpoints);
    ChatProfiles profiles(service);
    // The author is u1 in each case, the same id that the cases use in cacheUser and putOverlay.
    QList<ChatMessage> messages{profileMessage("m1", "u1", c.shown)};
    profiles.patch(messages);
    const ChatMessage& patched = messages.first();
    if (!c.expected) {
        // The streamed text is evaluated only when the expectation fails, which is when the map
        // exists, so the dereference is valid there.
        EXPECT_FALSE(patched.profiles.has_value()) << patched.profiles->dump();
        return;
    }
    ASSERT_TRUE(patched.profiles.has_value());
    // An absent key reads as null through the default value. An expected nullptr therefore means
    // that the key is gone or null: for {"_partial", nullptr} the mark must have been lifted. Keys
    // of the patched map that the case does not list are ignored.
    for (auto it = c.expected->begin(); it != c.expected->end(); ++it)
        EXPECT_EQ(patched.profiles->value(it.key(), Json()), it.value()) << it.key() << " in " << patched.profiles->dump();
}

// It has neither _partial nor _deleted, so it stands for a map from a real profile, which an
// overlay without a cached profile must leave as it is.
const Json kFullMap = {{"display_name", "Shown"}, {"username", "shown"}};

// The cases fix the precedence. With user "Ada" and nickname "Countess" cached, display_name
// becomes "Countess" while username stays "ada". With the overlay alone, a message without a map
// gets "Countess" plus _partial, but a full map or a deleted mark stays. Only a cached profile
// lifts _partial or _deleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileMergeTest,
    ::testing::Values(
        MergeCase{"the nickname goes over the cached profile", std::nullopt,
                  [] {
                      cacheUser("u1", "ada", "Ada");
                      putOverlay("u1", "Countess");
                  },
                  Json{{"display_name", "Countess"}, {"username", "ada"}}},
        MergeCase{"a cached profile replaces a provisional map", Json{{"display_name", "Countess"}, {"_partial", true}},
                  [] { cacheUser("u1", "ada", "Ada"); }, Json{{"display_name", "Ada"}, {"_partial", nullptr}}},
        MergeCase{"an overlay alone gives a provisional map", std::nullopt, [] { putOverlay("u1", "Countess"); },
                  Json{{"display_name", "Countess"}, {"_partial", true}}},
        MergeCase{"a bot overlay gives a bot map", std::nullopt, [] { putOverlay("u1", std::nullopt, true); },
                  Json{{"display_name", "Bot"}, {"is_bot", true}}},
        MergeCase{"an overlay alone does not replace a full map", kFullMap, [] { putOverlay("u1", "Countess"); }, kFullMap},
        MergeCase{"a found profile lifts the deleted mark", Json{{"_deleted", true}}, [] { cacheUser("u1", "ada", "Ada"); },
                  Json{{"display_name", "Ada"}, {"_deleted", nullptr}}},
        MergeCase{"an overlay alone keeps the deleted mark", Json{{"_deleted", true}}, [] { putOverlay("u1", "Countess"); },
                  Json{{"_deleted", true}}},
        MergeCase{"nothing known leaves no map", std::nullopt, {}, std::nullopt}),
    NamedCase());

// Against the devserver's profile routes.
class ChatProfilesFetchTest : public belmiq::testing::EndpointsTest {
protected:
    // The base fixture is set up first and torn down last, so the caches are cleared while the
    // test server and the rest of the fixture still exist.
    void SetUp() override {
        EndpointsTest::SetUp();
        CacheManager::instance().clearAll();
        initEndpoints();
        signIn();
    }
    void TearDown() override {
        CacheManager::instance().clearAll();
        EndpointsTest::TearDown();
    }
    // Writes straight into the server's state, so a test can call it midway to let an id that had
    // no profile be found by the next request.
    void known(const char* id, const char* displayName) {
        server->state().profiles[id] = {{"username", id}, {"display_name", displayName}};
    }
    // Counts requests that reached the server, whether or not a profile was found, so it shows
    // both repeated fetches and fetches that were spared.
    int reads(const QString& id) const { return server->api().requestCount("GET /profiles/" + id); }

    // Members are built in order of declaration and destroyed in reverse, so the service has to
    // stand before the ChatProfiles that is constructed from it.
    ProfileService service{config};
    ChatProfiles profiles{service};
};

// Four messages name three distinct users. u-ada and u-bob each write twice, and u-tip occurs only
// inside the marker text of m4, so one read for each id shows both the merging of duplicates and
// the look into the content.
TEST_F(ChatProfilesFetchTest, FetchesAuthorsAndTipTargetsOnceEach) {
    known("u-ada", "Ada");
    known("u-bob", "Bob");
    known("u-tip", "Tipped");
    HatTipMarker marker;
    marker.hatId = QStringLiteral("h1");
    marker.targetUserId = QStringLiteral("u-tip");
    QList<ChatMessage> messages = {profileMessage("m1", "u-ada"), profileMessage("m2", "u-bob"), profileMessage("m3", "u-ada"),
                                   profileMessage("m4", "u-bob", std::nullopt, marker.encode())};
    QSignalSpy changed(&profiles, &ChatProfiles::changed);
    awaitTask(profiles.resolve(messages));
    EXPECT_EQ(changed.count(), 1) << "one redraw for the whole batch";
    EXPECT_EQ(reads("u-ada"), 1);
    EXPECT_EQ(reads("u-bob"), 1);
    EXPECT_EQ(reads("u-tip"), 1) << "the tip's target is fetched with the authors";
    // Resolving alone does not put names into this list; patch has to follow it.
    profiles.patch(messages);
    EXPECT_EQ(displayNameOf(messages[0]), QStringLiteral("Ada"));
    EXPECT_EQ(displayNameOf(messages[3]), QStringLiteral("Bob"));

    awaitTask(profiles.resolve(messages));
    // The sum stays at the three reads of the first round, one per user.
    EXPECT_EQ(reads("u-ada") + reads("u-bob") + reads("u-tip"), 3) << "cached profiles are not asked for again";
}

// Goes through the whole life of a missing author: provisional nickname, failed fetch, deleted
// mark, then a timed retry that finds the profile. The server has no entry for u-gone until known
// is called.
TEST_F(ChatProfilesFetchTest, AnAuthorWhoseFetchGaveNothingIsDeletedOnlyUntilARetryFindsThem) {
    putOverlay("u-gone", "Nick");
    QList<ChatMessage> messages = {profileMessage("m1", "u-gone", ChatProfiles::profileJsonForAuthor("u-gone"))};
    ASSERT_EQ(displayNameOf(messages[0]), QStringLiteral("Nick")) << "shown provisionally";

    awaitTask(profiles.resolve(messages));
    profiles.patch(messages);
    // The nickname is still in the overlay cache, yet once the fetch found nothing the author
    // counts as deleted.
    EXPECT_TRUE(messages[0].isDeletedUser());
    EXPECT_EQ(reads("u-gone"), 1);

    known("u-gone", "Back"); // the profile service answers again
    awaitTask(profiles.resolve(messages));
    EXPECT_EQ(reads("u-gone"), 1) << "later pages leave the retry to its timer";

    // The spy starts after both resolves, so the one signal it waits for comes from the timed
    // retry.
    QSignalSpy changed(&profiles, &ChatProfiles::changed);
    // Stopping one millisecond short and then adding it pins the delay to exactly kFirstRetryMs.
    clock.advance(ChatProfiles::kFirstRetryMs - 1);
    EXPECT_EQ(reads("u-gone"), 1);
    clock.advance(1);
    // Advancing the clock only starts the request; its answer arrives later, so the test has to
    // wait for the signal before it counts reads.
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(reads("u-gone"), 2);
    profiles.patch(messages);
    EXPECT_FALSE(messages[0].isDeletedUser());
    // The server's name is "Back", but the overlay's nickname still goes over it, as in the merge
    // cases.
    EXPECT_EQ(displayNameOf(messages[0]), QStringLiteral("Nick")) << "the profile with the community nickname";
    EXPECT_FALSE(profiles.isMissing("u-gone"));
}

// The server never learns u-none, so each retry fails. With T for kFirstRetryMs the reads happen
// at 0, T and 3T. The changed signal comes after a fruitless retry too, which is what lets the
// test wait for it.
TEST_F(ChatProfilesFetchTest, RetriesComeLessOftenWhileTheProfileStaysMissing) {
    awaitTask(profiles.resolve({profileMessage("m1", "u-none")}));
    QSignalSpy changed(&profiles, &ChatProfiles::changed);
    clock.advance(ChatProfiles::kFirstRetryMs);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(reads("u-none"), 2);
    // The doubled delay runs from the first retry and not from the first fetch.
    clock.advance(2 * ChatProfiles::kFirstRetryMs - 1);
    EXPECT_EQ(reads("u-none"), 2) << "the second retry waits twice as long";
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(reads("u-none"), 3);
    EXPECT_TRUE(profiles.isMissing("u-none"));
}

} // namespace
