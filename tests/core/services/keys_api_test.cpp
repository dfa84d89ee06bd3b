/*
 * Drives KeysApi against a development server whose state the tests can set and read directly, and
 * checks how server answers, a switched-off directory and calls that never reach the server turn
 * into a KeysResult. A table of calls, each reduced to its result kind, covers the mapping of
 * answers. The remaining tests cover stored state, the parsing of records, the batching of lookups
 * and the failures that carry no HTTP status. The fixture must have its endpoints set and be
 * signed in before a call is made.
 */
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/identity.h"
#include "core/services/keys_api.h"
#include "tests/core/services/endpoints_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

// The seed is random, so two calls give two different identities; the conflict and rotation checks
// below depend on that.
QString freshIdentityPub() {
    return Identity::fromSeed(randomBytes(32)).publicKeyBase64();
}

class KeysApiTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn();
    }
    // The count is a running total for the test, so later checks add to earlier ones.
    int requests(const char* label) const { return server->api().requestCount(QString::fromLatin1(label)); }

    // Built together with the fixture object, so it holds config before SetUp has set the
    // endpoints.
    KeysApi keys{config};
};

// One call with the server state it needs and the exact result it must give. An empty status means
// the result must carry no HTTP status at all.
struct MappingCase {
    const char* name;
    std::function<void(devserver::DevServer&)> arrange;
    std::function<QCoro::Task<KeysResult<bool>>(KeysApi&)> call;
    KeysResultKind kind;
    std::optional<int> status;
    const char* message;
};

// Every call reduced to its result kind, so one table covers them all.
template <typename T>
QCoro::Task<KeysResult<bool>> keysOnlyKind(QCoro::Task<KeysResult<T>> task) {
    // Taking the task by value keeps it alive in this coroutine's frame across the wait. A success
    // drops its value and becomes true, while failureAs carries kind, status and message over for
    // the table to check.
    const KeysResult<T> result = co_await std::move(task);
    co_return result.isOk() ? KeysResult<bool>::ok(true) : result.template failureAs<bool>();
}

std::vector<MappingCase> mappingCases() {
    // For cases where the server's starting state already gives the wanted answer.
    const auto none = [](devserver::DevServer&) {};
    // A 404 has two meanings here: for the own identity and the backup it is the normal answer
    // "absent" and loses its status, but for conversation keys it is a failure that keeps 404 and
    // the server's text.
    return {
        {"IdentityAbsentIs404", none, [](KeysApi& k) { return keysOnlyKind(k.getMyIdentity()); },
         KeysResultKind::absent, std::nullopt, ""},
        {"BackupAbsentIs404", none, [](KeysApi& k) { return keysOnlyKind(k.getBackup()); },
         KeysResultKind::absent, std::nullopt, ""},
        {"ConversationKeys404IsAFailure", none, [](KeysApi& k) { return keysOnlyKind(k.getConversationKeys("c-1")); },
         KeysResultKind::unavailable, 404, "conversation not found"},
        {"PutConversationKeys404IsAFailure", none,
         [](KeysApi& k) { return keysOnlyKind(k.putConversationKeys("c-1", {}, 1)); },
         KeysResultKind::unavailable, 404, "conversation not found"},
        {"ABadRequestKeepsItsStatusAndText", none, [](KeysApi& k) { return keysOnlyKind(k.putIdentity("AAAA")); },
         KeysResultKind::unavailable, 400, "identity_pub is not a 65-byte identity"},
        {"ASwitchedOffDirectoryIsDisabled", [](devserver::DevServer& s) { s.keys().disabled = true; },
         [](KeysApi& k) { return keysOnlyKind(k.listDevices()); }, KeysResultKind::disabled, std::nullopt, ""},
        {"DisabledAlsoForALookup", [](devserver::DevServer& s) { s.keys().disabled = true; },
         [](KeysApi& k) { return keysOnlyKind(k.getUserKeys({"a"})); }, KeysResultKind::disabled, std::nullopt, ""},
        {"OptingOutSucceeds", none, [](KeysApi& k) { return k.setOptedOut(true); }, KeysResultKind::ok, std::nullopt, ""},
    };
}

// WithParamInterface adds the parameter alone, because the fixture already brings the gtest Test
// base and TestWithParam would bring a second one.
class KeysApiMappingTest : public KeysApiTest, public ::testing::WithParamInterface<MappingCase> {};

} // namespace

TEST_P(KeysApiMappingTest, MapsTheAnswer) {
    const MappingCase& c = GetParam();
    c.arrange(*server);
    const KeysResult<bool> result = awaitTask(c.call(keys));
    // Compared by name so that a mismatch prints readable kinds.
    EXPECT_EQ(keysResultKindName(result.kind), keysResultKindName(c.kind));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.message, QString::fromLatin1(c.message));
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits, without blanks.
INSTANTIATE_TEST_SUITE_P(Answers, KeysApiMappingTest, ::testing::ValuesIn(mappingCases()),
                         [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

TEST_F(KeysApiTest, PublishesAnIdentityOnceAndRefusesAnotherWithoutRotation) {
    const QString first = freshIdentityPub();
    const KeysResult<IdentityKeyRecord> published = awaitTask(keys.putIdentity(first));
    ASSERT_TRUE(published.isOk());
    EXPECT_EQ(published.value->identityPub, first);
    EXPECT_FALSE(published.value->optedOut);

    // Without the rotate flag a different key is a conflict; the same kind of call with the flag
    // succeeds and gets a new key id.
    EXPECT_EQ(awaitTask(keys.putIdentity(freshIdentityPub())).kind, KeysResultKind::conflict);
    const KeysResult<IdentityKeyRecord> rotated = awaitTask(keys.putIdentity(freshIdentityPub(), /*rotate=*/true));
    ASSERT_TRUE(rotated.isOk());
    EXPECT_NE(rotated.value->keyId, published.value->keyId);

    // The setter answers with a bare bool, so the stored flag is read back through getMyIdentity,
    // in both directions.
    ASSERT_TRUE(awaitTask(keys.setOptedOut(true)).isOk());
    EXPECT_TRUE(awaitTask(keys.getMyIdentity()).value->optedOut);
    ASSERT_TRUE(awaitTask(keys.setOptedOut(false)).isOk());
    EXPECT_FALSE(awaitTask(keys.getMyIdentity()).value->optedOut);
}

TEST_F(KeysApiTest, KeepsDevicesAndTheBackup) {
    ASSERT_TRUE(awaitTask(keys.putDevice("dev-1", "linux")).isOk());
    // Registering the same id again must succeed and still leave one entry in the list.
    ASSERT_TRUE(awaitTask(keys.putDevice("dev-1", "linux")).isOk());
    const KeysResult<QList<DeviceRecord>> devices = awaitTask(keys.listDevices());
    ASSERT_TRUE(devices.isOk());
    ASSERT_EQ(devices.value->size(), 1) << "a device registers once";
    EXPECT_EQ(devices.value->first().deviceId, "dev-1");
    EXPECT_EQ(devices.value->first().label, "Windows");
    EXPECT_EQ(devices.value->first().platform, "linux");
    EXPECT_TRUE(devices.value->first().lastSeenAt.has_value());

    ASSERT_TRUE(awaitTask(keys.putBackup("blob-text")).isOk());
    EXPECT_EQ(awaitTask(keys.getBackup()).value->blob, "blob-text");
}

TEST_F(KeysApiTest, RecordsReadLeniently) {
    // These checks parse JSON directly and send no request. A number is accepted as the text "7",
    // whereas the quoted "true" does not count as a boolean.
    const IdentityKeyRecord identity = IdentityKeyRecord::fromJson(Json{{"key_id", 7}, {"opted_out", "true"}});
    EXPECT_EQ(identity.keyId, "7");
    EXPECT_EQ(identity.identityPub, "null") << "a missing text reads as null";
    EXPECT_FALSE(identity.optedOut) << "only the literal true opts out";

    const ConversationKeys rows = ConversationKeys::fromJson(
        Json::parse(R"({"mine":[{"key_epoch":"3","wrapped_key":"w","created_by":"u"},5],"peers":{"key_epoch":2}})"));
    ASSERT_EQ(rows.mine.size(), 1) << "entries that are no maps are skipped";
    EXPECT_EQ(rows.mine.first().keyEpoch, 0) << "an epoch in quotes is no integer";
    EXPECT_EQ(rows.mine.first().recipientKeyId, "null");
    EXPECT_TRUE(rows.peers.isEmpty()) << "peers that are no list give none";

    // Leniency has a limit: a number where the creation time belongs throws. A device id that is
    // explicitly null reads as empty text, unlike the missing identity text above.
    EXPECT_THROW(DeviceRecord::fromJson(Json{{"device_id", "d"}, {"created_at", 5}}), JsonFormatError);
    EXPECT_EQ(DeviceRecord::fromJson(Json{{"device_id", nullptr}}).deviceId, "");
}

TEST_F(KeysApiTest, LooksUpUsersInBatchesOfFifty) {
    // An empty list and a list of blanks both succeed with empty results, without a request.
    EXPECT_TRUE(awaitTask(keys.getUserKeys({})).isOk());
    const KeysResult<UserKeysLookup> blank = awaitTask(keys.getUserKeys({"", "  "}));
    ASSERT_TRUE(blank.isOk());
    EXPECT_TRUE(blank.value->keys.isEmpty());
    EXPECT_TRUE(blank.value->missing.isEmpty());
    EXPECT_EQ(requests("GET /keys/users"), 0) << "nothing to ask";

    const QString pub = freshIdentityPub();
    ASSERT_TRUE(awaitTask(keys.putIdentity(pub)).isOk());
    // Of the four entries the second "a" is dropped, while " a" counts as a different text, so
    // three go out in one request.
    const KeysResult<UserKeysLookup> spaced = awaitTask(keys.getUserKeys({"a", " a", "a", QString::fromStdString(ownId())}));
    ASSERT_TRUE(spaced.isOk());
    EXPECT_EQ(spaced.value->missing, (QStringList{"a", " a"})) << "repeats judged on the untrimmed text";
    EXPECT_EQ(spaced.value->keys.value(QString::fromStdString(ownId())).identityPub, pub);
    EXPECT_EQ(requests("GET /keys/users"), 1);

    QStringList many;
    for (int i = 0; i < 120; ++i)
        many.append(QStringLiteral("user-%1").arg(i));
    // 120 ids split into 50, 50 and 20, which makes three requests on top of the one above. The
    // missing ids of all batches come back joined in the order they were given.
    const KeysResult<UserKeysLookup> batched = awaitTask(keys.getUserKeys(many));
    ASSERT_TRUE(batched.isOk()) << batched.message.toStdString(); // the server refuses more than 50 at once
    EXPECT_EQ(batched.value->missing, many);
    EXPECT_EQ(requests("GET /keys/users"), 4);
}

TEST_F(KeysApiTest, SelfHostedModeAndTransportFailuresAreUnavailable) {
    // In this mode the call fails before anything is sent, as the request count of 0 shows.
    AppModeController::enterRivovur();
    const KeysResult<IdentityKeyRecord> rivovur = awaitTask(keys.getMyIdentity());
    EXPECT_EQ(rivovur.kind, KeysResultKind::unavailable);
    EXPECT_EQ(rivovur.message, "rivovur session has no Core");
    EXPECT_EQ(rivovur.status, std::nullopt);
    EXPECT_EQ(requests("GET /keys/identity"), 0);
    // The mode is switched through static calls, so it has to be put back before the next part can
    // reach the switched-off client.
    AppModeController::exitToCore();

    // The text given here comes back as the failure's message, and there is no status because no
    // server answered.
    config.coreApi()->setDisabled(true, QStringLiteral("offline for the test"));
    const KeysResult<bool> offline = awaitTask(keys.setOptedOut(true));
    EXPECT_EQ(offline.kind, KeysResultKind::unavailable);
    EXPECT_EQ(offline.message, "offline for the test");
    EXPECT_EQ(offline.status, std::nullopt);
}
