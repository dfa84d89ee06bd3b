/*
 * Pins down how server bookmarks are normalised, merged, ordered and saved as JSON in preferences.
 * The store finds its file through the shared Preferences instance, so the fixture installs one in
 * a temporary directory before any test uses the store. Many tests write through one store and
 * read through a new one, which shows that a value was saved and not just remembered; others write
 * raw text and list it. The normalised address identifies a bookmark, so callers may pass any
 * spelling of it.
 */
#include "core/services/rivovur_server_store.h"
#include "core/utils/preferences.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace belmiq;

namespace {

// Spelled out here because the tests read and write the raw preferences; a renamed key would lose
// bookmarks already saved.
const QString kServersKey = QStringLiteral("rivovur_servers");
const QString kLastSelectedKey = QStringLiteral("rivovur_last_selected");

// A fresh store over its own preferences file.
class RivovurServerStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        preferences = std::make_unique<Preferences>(dir.filePath("preferences.json"));
        Preferences::setInstance(preferences.get());
    }
    // The shared instance is a plain pointer, so it is cleared before the fixture destroys the
    // Preferences it points to.
    void TearDown() override { Preferences::setInstance(nullptr); }

    static RivovurBookmark bookmark(const QString& url, const QString& name = {}) {
        RivovurBookmark b;
        b.url = url;
        b.name = name;
        return b;
    }
    Json storedArray() const { return parseJson(preferences->getString(kServersKey).value_or("").toUtf8()); }
    // A store that reads the preferences anew, as the next run would.
    RivovurServerStore reread() const { return RivovurServerStore(); }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    // Built with the fixture, before SetUp() installs the preferences, so the store's constructor
    // must not depend on them.
    RivovurServerStore store;
};

struct NormalizeCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* address;
    const char* normalized;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter in its output.
void PrintTo(const NormalizeCase& c, std::ostream* out) {
    *out << c.name;
}

class NormalizeUrlTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeUrlTest, GivesTheCanonicalAddress) {
    EXPECT_EQ(RivovurServerStore::normalizeUrl(QString::fromUtf8(GetParam().address)),
              QString::fromUtf8(GetParam().normalized));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, NormalizeUrlTest,
    ::testing::Values(NormalizeCase{"PathAndSpaces", "  192.168.1.20:444/chat  ", "https://192.168.1.20:444"},
                      NormalizeCase{"HttpDefaultPort", "http://10.0.0.2:80/", "http://10.0.0.2"},
                      NormalizeCase{"HttpsDefaultPort", "https://10.0.0.2:443", "https://10.0.0.2"},
                      NormalizeCase{"NoScheme", "localhost:300", "https://localhost:300"},
                      NormalizeCase{"SchemeOnly", "https://", ""},
                      NormalizeCase{"Blank", "   ", ""},
                      NormalizeCase{"UpperCaseHost", "Chat.Example.ORG", "https://chat.example.org"},
                      NormalizeCase{"QueryFragmentUser", "https://ann@chat.example:8443/x?y=1#z",
                                    "https://chat.example:8443"},
                      NormalizeCase{"Http443KeepsPort", "http://10.0.0.2:443", "http://10.0.0.2:443"},
                      NormalizeCase{"Ipv6", "https://[::1]:8443/", "https://[::1]:8443"},
                      NormalizeCase{"NotAUrl", "https://exa mple", ""}),
    [](const ::testing::TestParamInfo<NormalizeCase>& info) { return std::string(info.param.name); });

} // namespace

TEST_F(RivovurServerStoreTest, StoresOneBookmarkPerNormalisedAddress) {
    store.upsert(bookmark("10.0.0.5/x", "Lab"));
    store.upsert(bookmark("https://10.0.0.5/"));
    store.upsert(bookmark("https://10.0.0.5:443"));
    const QList<RivovurBookmark> listed = reread().list();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].url, "https://10.0.0.5");
    EXPECT_EQ(listed[0].name, "Lab");

    // Normalises to an empty address, so nothing is added.
    store.upsert(bookmark("https://"));
    EXPECT_EQ(store.list().size(), 1);
}

TEST_F(RivovurServerStoreTest, MergesNonEmptyIdsAndGivenOptionalFields) {
    RivovurBookmark first = bookmark("https://a.example", "Alpha");
    first.serverId = "s1";
    first.iconUrl = "/icon.png";
    first.userId = "u1";
    first.username = "ann";
    store.upsert(first);

    // For names and ids an empty string means not given; for the optional fields only nullopt
    // does.
    store.upsert(bookmark("a.example")); // empty name, absent icon and user name
    RivovurBookmark kept = *store.byUrl("https://a.example/");
    EXPECT_EQ(kept.name, "Alpha");
    EXPECT_EQ(kept.serverId, "s1");
    EXPECT_EQ(kept.iconUrl, "/icon.png");
    EXPECT_EQ(kept.username, "ann");

    RivovurBookmark emptyIcon = bookmark("a.example");
    // An empty icon is a given value and replaces the old one, unlike an empty name.
    emptyIcon.iconUrl = "";
    emptyIcon.position = 7; // ignored
    store.upsert(emptyIcon);
    kept = *reread().byUrl("a.example");
    EXPECT_EQ(kept.iconUrl, "");
    EXPECT_EQ(kept.position, 0);
}

TEST_F(RivovurServerStoreTest, ClosesPositionGapsAndWritesEveryKey) {
    store.upsert(bookmark("one.example"));
    store.upsert(bookmark("two.example"));
    store.upsert(bookmark("three.example"));
    // Positions were 0, 1 and 2; with the middle one gone, the third server moves from 2 to 1.
    store.remove("https://two.example/path");

    const Json stored = storedArray();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["url"], "https://three.example");
    EXPECT_TRUE(stored[1]["position"].is_number_integer());
    EXPECT_EQ(stored[1]["position"], 1);
    std::vector<std::string> keys;
    for (const auto& [key, value] : stored[1].items())
        keys.push_back(key);
    // Comparing vectors checks the order of the keys as well as their presence.
    EXPECT_EQ(keys, (std::vector<std::string>{"url", "server_id", "name", "owner_id", "icon_url", "user_id",
                                              "username", "position", "last_channel_id"}));
    // An absent optional is written as null, so the key is still there.
    EXPECT_TRUE(stored[1]["icon_url"].is_null());
}

TEST_F(RivovurServerStoreTest, RemovingTheSelectedServerFallsBackToTheFirst) {
    store.upsert(bookmark("one.example"));
    store.upsert(bookmark("two.example"));
    store.setLastSelected("two.example/");
    EXPECT_EQ(preferences->getString(kLastSelectedKey), "https://two.example");

    store.remove("two.example");
    // The stored choice is deleted, not pointed at another server; lastSelectedUrl() then falls
    // back to the first bookmark, or to nullopt once the list is empty.
    EXPECT_FALSE(preferences->contains(kLastSelectedKey));
    EXPECT_EQ(store.lastSelectedUrl(), "https://one.example");

    store.remove("one.example");
    EXPECT_EQ(store.lastSelectedUrl(), std::nullopt);
}

TEST_F(RivovurServerStoreTest, LoadsOnlyReadableObjectsInPositionOrder) {
    // The bare 5 and the object without a url are skipped, and the rest is sorted by position, so
    // a.example comes first though it is stored last.
    preferences->setString(kServersKey, R"([{"url":"https://b.example","position":1}, 5, {"name":"no url"},
        {"url":"https://a.example","position":0,"icon_url":null}])");
    const QList<RivovurBookmark> listed = store.list();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].url, "https://a.example");
    EXPECT_EQ(listed[1].url, "https://b.example");
}

TEST_F(RivovurServerStoreTest, AnUnreadableStoredListReadsAsEmpty) {
    // In turn: no JSON at all, an object in place of the array, a fractional position, and a url
    // that is a number.
    for (const char* stored : {"not json", R"({"url":"https://a.example"})",
                               R"([{"url":"https://a.example","position":1.5}])", R"([{"url":7}])"}) {
        preferences->setString(kServersKey, stored);
        EXPECT_TRUE(reread().list().isEmpty()) << stored;
    }
}

TEST_F(RivovurServerStoreTest, ClearsTheAccountButKeepsTheServer) {
    RivovurBookmark used = bookmark("a.example", "Alpha");
    used.serverId = "s1";
    used.userId = "u1";
    used.username = "ann";
    used.lastChannelId = "c9";
    store.upsert(used);
    // An upsert could not do this, because it takes an empty user id as not given and keeps the
    // old one. The server id stays, so byServerId() still finds the bookmark.
    store.clearAccountState("https://a.example/");
    const RivovurBookmark cleared = *reread().byServerId("s1");
    EXPECT_EQ(cleared.name, "Alpha");
    EXPECT_EQ(cleared.userId, "");
    EXPECT_EQ(cleared.username, std::nullopt);
    EXPECT_EQ(cleared.lastChannelId, std::nullopt);
}

TEST_F(RivovurServerStoreTest, LooksUpByServerIdOnlyForANonEmptyId) {
    store.upsert(bookmark("a.example"));
    // The bookmark just stored has an empty server id itself, so a plain comparison would match
    // it.
    EXPECT_EQ(store.byServerId(""), std::nullopt);
}

TEST_F(RivovurServerStoreTest, ListsABookmarkWithoutNameUnderItsHost) {
    RivovurBookmark unnamed = bookmark("chat.example:8443");
    unnamed.iconUrl = "/i.png";
    unnamed.lastChannelId = "c1";
    store.upsert(unnamed);
    const QList<Server> servers = store.servers();
    ASSERT_EQ(servers.size(), 1);
    // The host alone stands in for the missing name; the port stays in apiUrl.
    EXPECT_EQ(servers[0].name, "chat.example");
    EXPECT_EQ(servers[0].apiUrl, "https://chat.example:8443");
    EXPECT_EQ(servers[0].iconUrl, "/i.png");
    EXPECT_EQ(servers[0].lastChannelId, "c1");
    // Both flags are true although the bookmark holds nothing about either.
    EXPECT_TRUE(servers[0].online);
    EXPECT_TRUE(servers[0].isPublic);
    EXPECT_EQ(store.list()[0].displayHost(), "chat.example");
}
