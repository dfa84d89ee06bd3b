/*
 * Drives the encryption service, the key stores and message sealing end to end against an
 * in-process devserver. A test makes and enrols devices, then edits the server's directory state
 * directly to produce a missing, conflicting, withdrawn or malformed answer, and checks the
 * device's status, stored entries or request counts. Conversation tests go through `prepare`,
 * whose result is a variant: a key that is ready, or a reason for having none. After such an edit
 * they call `invalidate`, so that an answer remembered from an earlier `prepare` cannot hide the
 * change.
 */
#include "core/api/ws_client.h"
#include "core/crypto/e2ee_storage_keys.h"
#include "core/crypto/message_crypto.h"
#include "core/utils/platform/media_source_folder.h"
#include "tests/core/crypto/e2ee_devices.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <memory>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class E2eeServiceTest : public belmiq::testing::E2eeDevicesTest {
protected:
    struct Pair {
        std::unique_ptr<belmiq::testing::E2eeDevice> alice;
        std::unique_ptr<belmiq::testing::E2eeDevice> bob;
    };
    // Alice and Bob, both enrolled and in `conversation`; Alice's device is in use.
    Pair enrolledPair(const QString& conversation) {
        // Bob starts as null because making his device would switch the process to it before Alice
        // is enrolled. Enrolling him leaves his device in effect, hence the `use` at the end.
        Pair pair{device("alice@example.com"), nullptr};
        enrol(*pair.alice);
        pair.bob = device("bob@example.com");
        enrol(*pair.bob);
        server.keys().conversations.insert(conversation, {pair.alice->id(), pair.bob->id()});
        pair.alice->use();
        return pair;
    }
};

} // namespace

TEST_F(E2eeServiceTest, EnrolsAndASecondDeviceRestoresFromThePhrase) {
    auto alice = device("alice@example.com");
    awaitTask(alice->service.bootstrap());
    EXPECT_EQ(alice->service.status(), E2eeStatus::needsEnrollment);
    const QString phrase = enrol(*alice);
    EXPECT_EQ(alice->service.status(), E2eeStatus::ready);
    EXPECT_EQ(phrase.split(u' ').size(), 12);
    ASSERT_TRUE(server.keys().identities.contains(alice->id()));
    EXPECT_EQ(server.keys().identities[alice->id()].identityPub, alice->service.identity()->publicKeyBase64());
    EXPECT_TRUE(server.keys().backups.contains(alice->id()));
    // Polled, because the device registration may reach the server after the enrolment itself has
    // been answered.
    EXPECT_TRUE(waitUntil([&] { return !server.keys().devices.value(alice->id()).isEmpty(); })) << "device registered";

    // The same user on a device with an empty keyring: the directory has an identity but there is
    // no seed here to match it, so the status is needsRestore and not needsEnrollment.
    auto laptop = device("alice@example.com");
    awaitTask(laptop->service.evaluate());
    EXPECT_EQ(laptop->service.status(), E2eeStatus::needsRestore);
    const int lookups = requests("GET /keys/identity");
    // `section` counts from 0 and includes both ends, so 0 to 10 keeps eleven of the twelve words.
    // The length check must reject that before any lookup, which the count taken above proves.
    const RestoreResult shortPhrase = awaitTask(laptop->service.restore(phrase.section(u' ', 0, 10)));
    EXPECT_EQ(int(shortPhrase.outcome), int(RestoreOutcome::badPhrase));
    EXPECT_EQ(shortPhrase.phraseError, PhraseError::wrongLength);
    EXPECT_EQ(requests("GET /keys/identity"), lookups) << "a bad phrase asks nothing";

    const RestoreResult restored = awaitTask(laptop->service.restore(phrase));
    EXPECT_EQ(int(restored.outcome), int(RestoreOutcome::ok));
    EXPECT_EQ(laptop->service.status(), E2eeStatus::ready);
    EXPECT_EQ(laptop->service.identity()->publicKeyBase64(), server.keys().identities[alice->id()].identityPub);

    // An enrolment on top of a published identity is refused and leaves no seed behind.
    auto tablet = device("alice@example.com");
    // The tablet goes straight to enrolling without evaluating first, so the refusal comes from
    // completing the enrolment. `rotate` is left at its default; passing true is how the other
    // tests replace a published identity.
    std::optional<PendingEnrollment> pending = tablet->service.beginEnrollment();
    const EnrollResult again = awaitTask(tablet->service.completeEnrollment(*pending));
    EXPECT_EQ(int(again.outcome), int(EnrollOutcome::alreadyEnrolled));
    EXPECT_EQ(tablet->service.status(), E2eeStatus::needsRestore);
    EXPECT_FALSE(tablet->secure.contains(e2eeUserKey("e2ee_seed", alice->id())));
}

TEST_F(E2eeServiceTest, ALostSeedNeedsARestoreAndNamesTheLostIdentity) {
    auto alice = device("alice@example.com");
    const QString phrase = enrol(*alice);
    // Taken while the identity is still loaded, as it cannot be computed from the service once the
    // seed is gone.
    const QString fingerprint = identityFingerprint(alice->service.identity()->publicKeyBlob());
    // The keyring entry goes first and the lock follows, so the evaluation finds a seed neither in
    // storage nor in memory.
    awaitTask(alice->secure.remove(e2eeUserKey("e2ee_seed", alice->id())));
    alice->service.lock();
    awaitTask(alice->service.evaluate());
    EXPECT_EQ(alice->service.status(), E2eeStatus::needsRestore);
    EXPECT_EQ(alice->service.fingerprint(), fingerprint);
    ASSERT_EQ(int(awaitTask(alice->service.restore(phrase)).outcome), int(RestoreOutcome::ok));
    // `fingerprint` names an identity only while it is lost; a successful restore has to clear it.
    EXPECT_FALSE(alice->service.fingerprint().has_value());
    EXPECT_EQ(alice->service.status(), E2eeStatus::ready);
}

// A device holding a seed of its own publishes it when the directory has none; a directory that
// keeps answering "nothing published" and then "conflict" gets three more tries, not a loop.
TEST_F(E2eeServiceTest, PublishingThatKeepsConflictingEndsInAnUnknownStatus) {
    auto alice = device("alice@example.com");
    enrol(*alice);
    auto laptop = device("alice@example.com");
    const std::optional<PendingEnrollment> own = laptop->service.beginEnrollment();
    ASSERT_TRUE(own.has_value());
    // Writing to the vault directly skips the enrolment, which would be refused here. The laptop
    // then holds a valid seed that differs from the one Alice's first device published.
    ASSERT_EQ(awaitTask(laptop->vault.storeSeed(alice->id(), own->seed,
                                                identityFingerprint(own->identity.publicKeyBlob()))),
              SeedStore::stored);
    // Lookups now report nothing for Alice while her identity stays in the directory, so a publish
    // still conflicts. That is the contradiction which could make a device retry forever.
    server.keys().lookupsMissPublished.insert(alice->id());
    // Counted after Alice's own enrolment, so that the difference below covers the laptop's
    // attempts alone.
    const int puts = requests("PUT /keys/identity");

    awaitTask(laptop->service.evaluate());
    EXPECT_EQ(laptop->service.status(), E2eeStatus::unknown);
    EXPECT_EQ(requests("PUT /keys/identity") - puts, 4) << "the first try and three more";
    EXPECT_NE(server.keys().identities[alice->id()].identityPub, own->identity.publicKeyBase64())
        << "the published identity stays";
}

TEST_F(E2eeServiceTest, EvaluationsCoalesceAndAnUnchangedStatusIsNotAnnounced) {
    auto alice = device("alice@example.com");
    QList<E2eeStatus> announced;
    QObject::connect(&alice->service, &E2eeService::statusChanged, [&](E2eeStatus s) { announced.append(s); });
    // A QCoro task starts running when it is called, not when it is awaited, so all three
    // evaluations overlap. The first does its lookup; the second and third arrive meanwhile and
    // share one follow-up run, giving 2 lookups instead of 3. The follow-up is needed because the
    // running one may have read the directory before the change that prompted the later calls.
    QCoro::Task<> first = alice->service.evaluate();
    QCoro::Task<> second = alice->service.evaluate();
    QCoro::Task<> third = alice->service.evaluate();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));
    EXPECT_EQ(requests("GET /keys/identity"), 2) << "one running, one more after it";
    // Two runs reached the same status, yet the signal fired once.
    EXPECT_EQ(announced, QList<E2eeStatus>{E2eeStatus::needsEnrollment});

    server.keys().disabled = true;
    awaitTask(alice->service.evaluate());
    EXPECT_EQ(alice->service.status(), E2eeStatus::disabled);
}

TEST_F(E2eeServiceTest, WithTheCapabilityOffNothingIsAsked) {
    // Loaded before the device is made. The text keeps the server url, so signing in still works,
    // but has no E2EE_ENABLED line.
    Env::instance().loadFromText("CORE_SERVER_URL=" + server.url().toString() + "\n");
    auto alice = device("alice@example.com");
    awaitTask(alice->service.bootstrap());
    EXPECT_EQ(alice->service.status(), E2eeStatus::unsupported);
    EXPECT_EQ(requests("GET /keys/identity"), 0);
}

TEST_F(E2eeServiceTest, OptingOutAndBackIn) {
    auto alice = device("alice@example.com");
    enrol(*alice);
    EXPECT_TRUE(awaitTask(alice->service.setOptedOut(true)));
    EXPECT_EQ(alice->service.status(), E2eeStatus::optedOut);
    // Ready again without a restore, so opting out must not discard the seed.
    EXPECT_TRUE(awaitTask(alice->service.setOptedOut(false)));
    EXPECT_EQ(alice->service.status(), E2eeStatus::ready);
}

TEST_F(E2eeServiceTest, SignOutWipesSecretsAndDecryptedMedia) {
    auto alice = device("alice@example.com");
    awaitTask(alice->service.bootstrap());
    enrol(*alice);
    const MediaSource media = createMediaSource("decrypted", "image/png");
    // Checked before signing out; otherwise the last expectation could pass on a file that was
    // never written.
    ASSERT_TRUE(QFile::exists(media.path));
    // Nothing is called on the service after this, so the wipe has to be its own reaction to the
    // end of the session.
    QCoro::waitFor(alice->tokens.clearTokens());
    EXPECT_EQ(alice->service.status(), E2eeStatus::unknown);
    EXPECT_FALSE(alice->service.identity().has_value());
    EXPECT_FALSE(alice->service.keyId().has_value());
    EXPECT_FALSE(QFile::exists(media.path)) << "decrypted media goes with the keys";
}

TEST_F(E2eeServiceTest, KeyEventsReachBothUsers) {
    auto alice = device("alice@example.com");
    awaitTask(alice->service.bootstrap());
    awaitTask(alice->config.coreWs()->connect());
    enrol(*alice);
    auto bob = device("bob@example.com");
    awaitTask(bob->service.bootstrap());
    awaitTask(bob->config.coreWs()->connect());
    enrol(*bob);
    server.keys().conversations.insert("c-1", {alice->id(), bob->id()});
    // Pins Bob's first key on Alice's device. Without a pin the rotated key would be a first
    // sighting, not a change to acknowledge.
    alice->pins.observe(server.keys().identities[bob->id()].identityPub, alice->id(), bob->id());

    enrol(*bob, /*rotate=*/true);
    EXPECT_TRUE(waitUntil([&] { return alice->pins.hasUnacknowledgedChange(bob->id()); }))
        << "Alice sees Bob's key change";
    EXPECT_EQ(alice->service.status(), E2eeStatus::ready) << "another user's change leaves Alice's status";

    alice->use();
    QStringList added;
    QObject::connect(&alice->service, &E2eeService::keyAdded, [&](const QString& id) { added.append(id); });
    // Called directly with her own id, unlike the event about Bob above. An own change means the
    // local seed no longer matches what is published, so the loaded identity is dropped and a
    // restore is asked for.
    alice->service.onIdentityChanged(alice->id());
    EXPECT_EQ(alice->service.status(), E2eeStatus::needsRestore);
    EXPECT_FALSE(alice->service.identity().has_value());
    alice->service.onKeyAdded("c-1");
    EXPECT_EQ(added, QStringList{"c-1"});
}

TEST_F(E2eeServiceTest, KeyEventsAreFollowedOnTheCoreSocketMadeAfterTheBootstrap) {
    // Built by hand, since `device` would create the endpoints and sign in before the service is
    // bootstrapped, and this test needs the reverse order.
    E2eeDevice late;
    late.use();
    awaitTask(late.service.bootstrap());
    ASSERT_EQ(late.config.coreWs(), nullptr) << "the endpoints are not made yet";
    awaitTask(late.config.initApiClients());
    const Json pair = server.auth().signIn("late@example.com");
    QCoro::waitFor(late.tokens.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    awaitTask(late.config.coreWs()->connect());
    // A push can only reach a connection the server has tied to a user, so the test waits for the
    // authentication and not just for the connect.
    ASSERT_TRUE(waitUntil([&] { return server.events().authenticatedCount() == 1; }));
    QStringList added;
    QObject::connect(&late.service, &E2eeService::keyAdded, [&](const QString& id) { added.append(id); });

    server.events().pushToUser(late.id(), {{"type", "e2ee_key_added"}, {"conversation_id", "c-9"}});
    EXPECT_TRUE(waitUntil([&] { return added == QStringList{"c-9"}; }));
}

namespace {

// A proper UUID, unlike the short ids above, because keys and messages are bound to the bytes of
// the conversation id and other text is refused there.
const QString kConversation = QStringLiteral("5d0c1f4e-2b3a-4c5d-9e8f-0a1b2c3d4e5f");

// Gives null when the state holds another alternative, so comparing with null both checks the
// outcome and guards the member access after it. The pointer refers into `state` and must not be
// kept once that is gone.
template <typename State>
const State* stateAs(const ConvKeyState& state) {
    return std::get_if<State>(&state);
}

} // namespace

TEST_F(E2eeServiceTest, TwoUsersShareAConversationKeyAcrossARotation) {
    auto alice = device("alice@example.com");
    awaitTask(alice->service.bootstrap());
    awaitTask(alice->config.coreWs()->connect());
    enrol(*alice);
    auto bob = device("bob@example.com");
    awaitTask(bob->service.bootstrap());
    enrol(*bob);
    server.keys().conversations.insert(kConversation, {alice->id(), bob->id()});

    alice->use();
    const ConvKeyState minted = awaitTask(alice->convKeys.prepare(kConversation, false, false, bob->id()));
    ASSERT_NE(stateAs<ConvKeyReady>(minted), nullptr);
    EXPECT_EQ(stateAs<ConvKeyReady>(minted)->epoch, 1);
    // Sealed under epoch 1 with Alice as the sender. Opening it takes the same conversation, key
    // and sender id.
    const QString sealed = sealMessage(kConversation, stateAs<ConvKeyReady>(minted)->key, 1, "hello bob", alice->id());

    bob->use();
    const ConvKeyState opened = awaitTask(bob->convKeys.prepare(kConversation, false, false, alice->id()));
    ASSERT_NE(stateAs<ConvKeyReady>(opened), nullptr);
    EXPECT_EQ(stateAs<ConvKeyReady>(opened)->epoch, 1) << "Bob reads the key Alice minted";
    // The epoch is read from the envelope before anything is decrypted, since it decides which of
    // the stored keys to try.
    const std::optional<QByteArray> bobsKey = bob->convKeys.keyFor(kConversation, peekEpoch(sealed));
    ASSERT_TRUE(bobsKey.has_value());
    EXPECT_EQ(openMessage(sealed, kConversation, *bobsKey, alice->id()), "hello bob");

    enrol(*bob, /*rotate=*/true);
    EXPECT_TRUE(waitUntil([&] { return alice->pins.hasUnacknowledgedChange(bob->id()); }));
    alice->use();
    // Bob's new key is known but not acknowledged, so Alice gets no key to send with. Keys she
    // already holds stay readable, because a peer's change must not hide old messages.
    const ConvKeyState changed = awaitTask(alice->convKeys.prepare(kConversation, true, false, bob->id()));
    ASSERT_NE(stateAs<ConvKeyPeerChanged>(changed), nullptr);
    EXPECT_TRUE(alice->convKeys.keyFor(kConversation, 1).has_value()) << "old epochs still open";

    // Acknowledges the key the directory publishes now, then drops the remembered state so that
    // the next `prepare` decides again.
    alice->pins.acknowledge(server.keys().identities[bob->id()].identityPub, alice->id(), bob->id());
    alice->convKeys.invalidate(kConversation);
    const ConvKeyState reopened = awaitTask(alice->convKeys.prepare(kConversation, true, false, bob->id()));
    ASSERT_NE(stateAs<ConvKeyReady>(reopened), nullptr);
    EXPECT_EQ(stateAs<ConvKeyReady>(reopened)->epoch, 1) << "Alice's own row of epoch 1 still opens";
}

TEST_F(E2eeServiceTest, AKnownEncryptedConversationIsNotDowngraded) {
    auto alice = device("alice@example.com");
    enrol(*alice);
    auto bob = device("bob@example.com");
    enrol(*bob);
    server.keys().conversations.insert(kConversation, {alice->id(), bob->id()});
    alice->use();
    // This first ready state is what makes the conversation known as encrypted; the steps below
    // rely on it having happened.
    ASSERT_NE(stateAs<ConvKeyReady>(awaitTask(alice->convKeys.prepare(kConversation, false, false, bob->id()))), nullptr);

    server.keys().optedOut.insert(bob->id());
    alice->convKeys.invalidate(kConversation);
    const ConvKeyState optedOut = awaitTask(alice->convKeys.prepare(kConversation, false, false, bob->id()));
    EXPECT_NE(stateAs<ConvKeyReady>(optedOut), nullptr) << "an opted-out answer does not make it plain";

    // With the identity gone the peer looks like one who never enrolled. Because the conversation
    // was encrypted before, the answer is a block and not ConvKeyPeerNotReady, which would let
    // messages go out plain.
    server.keys().identities.remove(bob->id());
    alice->convKeys.invalidate(kConversation);
    const ConvKeyState withdrawn = awaitTask(alice->convKeys.prepare(kConversation, false, false, bob->id()));
    ASSERT_NE(stateAs<ConvKeyBlocked>(withdrawn), nullptr);
    EXPECT_EQ(stateAs<ConvKeyBlocked>(withdrawn)->reason, "peer key withdrawn");

    // A conversation never encrypted with a peer without a key goes out plain, and is not asked again soon.
    const QString other = QStringLiteral("6e1d2f5a-3c4b-4d6e-8f90-1b2c3d4e5f60");
    // Carol signs in but never enrols, so the directory knows no key for her.
    auto carol = device("carol@example.com");
    server.keys().conversations.insert(other, {alice->id(), carol->id()});
    alice->use();
    EXPECT_NE(stateAs<ConvKeyPeerNotReady>(awaitTask(alice->convKeys.prepare(other, false, false, carol->id()))), nullptr);
    // Taken after the first answer; the second `prepare` must be served from what is remembered
    // and leave the count as it is.
    const int lookups = requests("GET /keys/users");
    EXPECT_NE(stateAs<ConvKeyPeerNotReady>(awaitTask(alice->convKeys.prepare(other, false, false, carol->id()))), nullptr);
    EXPECT_EQ(requests("GET /keys/users"), lookups);
    EXPECT_NE(stateAs<ConvKeyNotApplicable>(awaitTask(alice->convKeys.prepare(other, true, true, carol->id()))), nullptr)
        << "groups are never encrypted";
}

namespace {

QString base64Of(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// A wrap of the right form (version, algorithm, 96 bytes) that opens with no key.
QString unopenableWrap(char fill) {
    // 2 header bytes and 96 more make the 98 bytes that a wrap must have, so it passes the form
    // check and fails only when it is opened. The explicit length 2 fixes the header's size.
    return base64Of(QByteArray("\x01\x01", 2) + QByteArray(96, fill));
}

// An identity blob of the right form whose X25519 key is a low-order point nothing wraps to.
QString lowOrderIdentity() {
    // 1 + 32 + 32 gives the 65 bytes of an identity and the prefix is the accepted one, so parsing
    // succeeds and the failure comes later, when a key is to be wrapped.
    return base64Of(QByteArray(1, '\x01') + QByteArray(32, '\0') + QByteArray(32, '\x07'));
}

} // namespace

// What a key directory answers about a peer is checked before anything is pinned or wrapped
// to it; a key that is not one blocks the conversation instead of failing the caller.
TEST_F(E2eeServiceTest, APeerKeyThatIsNotOneBlocksWithoutBeingPinned) {
    auto [alice, bob] = enrolledPair(kConversation);
    const QString bobsKey = server.keys().identities.value(bob->id()).identityPub;
    // The cases fail at different checks. The first is valid base64, 1048576 characters that
    // decode to 786432 bytes, so its size must stop it; the blobs decode too, but one has 64 bytes
    // instead of 65 and the other starts with prefix 2.
    const struct {
        const char* name;
        QString identityPub;
    } cases[] = {
        {"a megabyte of base64", QString(1 << 20, u'A')},
        {"not base64", QStringLiteral("not base64 at all!")},
        {"a blob one byte short", base64Of(QByteArray(64, '\x01'))},
        {"a blob of another kind", base64Of(QByteArray(65, '\x02'))},
    };
    for (const auto& c : cases) {
        server.keys().identities[bob->id()].identityPub = c.identityPub;
        // Without this the block from the previous case could answer for the next one.
        alice->convKeys.invalidate(kConversation);
        const ConvKeyState state = awaitTask(alice->convKeys.prepare(kConversation, false, false, bob->id()));
        ASSERT_NE(stateAs<ConvKeyBlocked>(state), nullptr) << c.name;
        EXPECT_EQ(stateAs<ConvKeyBlocked>(state)->reason, "peer key malformed") << c.name;
        EXPECT_FALSE(alice->pins.pinnedKey(bob->id()).has_value()) << c.name;
        // The whole pin file is empty, so the rejected key was not stored under some other entry
        // either.
        EXPECT_TRUE(alice->pinFile.keys().isEmpty()) << c.name;
    }

    // Bob's real key is put back first, so the block that follows can only come from the
    // 4096-character conversation id.
    server.keys().identities[bob->id()].identityPub = bobsKey;
    const ConvKeyState longId = awaitTask(alice->convKeys.prepare(QString(4096, u'c'), false, false, bob->id()));
    ASSERT_NE(stateAs<ConvKeyBlocked>(longId), nullptr) << "ids that name stored entries are bounded too";

    // A well-formed key that cannot be wrapped to blocks the key's minting the same way.
    auto carol = device("carol@example.com");
    enrol(*carol);
    const QString other = QStringLiteral("7f2e3a6b-4d5c-4e7f-9a01-2c3d4e5f6071");
    server.keys().conversations.insert(other, {alice->id(), carol->id()});
    // Replaced after Carol's enrolment, so she still counts as enrolled and only the key itself is
    // unusable.
    server.keys().identities[carol->id()].identityPub = lowOrderIdentity();
    alice->use();
    const ConvKeyState lowOrder = awaitTask(alice->convKeys.prepare(other, false, false, carol->id()));
    ASSERT_NE(stateAs<ConvKeyBlocked>(lowOrder), nullptr);
    EXPECT_EQ(stateAs<ConvKeyBlocked>(lowOrder)->reason, "peer key unusable");
    // Not even Alice's own wrap may be published, or the directory would hold an epoch that Carol
    // has no row for.
    EXPECT_TRUE(server.keys().rows.value(other).isEmpty()) << "nothing was published";
}

// The directory decides what the device keeps of a conversation's rows only within bounds:
// rows it could never open are not kept, and of the rest only the newest epochs.
TEST_F(E2eeServiceTest, AFloodOfKeyRowsKeepsTheStoreSmall) {
    auto [alice, bob] = enrolledPair(kConversation);
    QList<devserver::KeyDirectoryState::KeyRow>& rows = server.keys().rows[kConversation];
    // The rows name Alice's current key id, so they cannot be dismissed as meant for another key
    // of hers.
    const QString keyId = server.keys().identities.value(alice->id()).keyId;
    // These 3000 rows have the right form and a participant as their maker, so only the limit on
    // kept rows can thin them out.
    for (qint64 epoch = 1; epoch <= 3000; ++epoch)
        rows.append({epoch, alice->id(), keyId, unopenableWrap(char(epoch)), bob->id(), {}});
    for (qint64 epoch = 3001; epoch <= 3020; ++epoch) // oversized, and made by neither participant
        rows.append({epoch, alice->id(), keyId, QString(64 * 1024, u'A'), QStringLiteral("mallory"), {}});
    const ConvKeyState state = awaitTask(alice->convKeys.prepare(kConversation, false, false, bob->id()));
    ASSERT_NE(stateAs<ConvKeyReady>(state), nullptr) << "the device mints past what it cannot open";
    // The directory's highest epoch is 3020, so the new key gets 3021. Rows that are not kept
    // still count here; taking 3001 would collide with an epoch already in use.
    EXPECT_EQ(stateAs<ConvKeyReady>(state)->epoch, 3021);
    const QList<MyConversationKey> kept = alice->convKeys.cachedRows(alice->id(), kConversation);
    // The own row of 3021 takes one place of the 64, which leaves 63 for the newest well-formed
    // rows, epochs 3000 down to 2938.
    ASSERT_EQ(kept.size(), 64);
    EXPECT_EQ(kept.first().keyEpoch, 3021) << "newest first, the own row included";
    // A well-formed wrap of 98 bytes is 132 characters in base64, under the 200 allowed here,
    // while the oversized rows have 65536.
    for (const MyConversationKey& row : kept)
        EXPECT_TRUE(row.keyEpoch <= 3021 && row.createdBy != "mallory" && row.wrappedKey.size() < 200);
    // Flushed so that the size is measured on a file holding the current entries.
    ASSERT_TRUE(alice->preferences.flush());
    EXPECT_LT(QFileInfo(alice->preferences.filePath()).size(), 64 * 1024);
}

// A near-exhausted epoch counter that the directory claims stops minting instead of wrapping around.
TEST_F(E2eeServiceTest, NoKeyIsMintedPastTheLastEpoch) {
    auto [alice, bob] = enrolledPair(kConversation);
    // Minting takes the highest epoch plus one, and that sum does not fit in a qint64 here. The
    // row counts although its wrap is unusable, and the result must be a block, not an epoch that
    // starts over.
    server.keys().rows[kConversation].append(
        {std::numeric_limits<qint64>::max(), bob->id(), QStringLiteral("k"), QStringLiteral("x"), bob->id(), {}});
    const ConvKeyState state = awaitTask(alice->convKeys.prepare(kConversation, false, false, bob->id()));
    ASSERT_NE(stateAs<ConvKeyBlocked>(state), nullptr);
    EXPECT_EQ(stateAs<ConvKeyBlocked>(state)->reason, "no key epoch left");
}
