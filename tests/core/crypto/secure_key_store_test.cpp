/*
 * Exercises the two stores that keep keys between runs: one for the user's own seed and one for
 * the keys seen from other people. A seed goes into secure storage, while a breadcrumb in the
 * preferences records that it exists, so a vanished seed can be told from one that was never
 * stored. Pins live in a preferences file and change only when the user accepts a new key.
 * Building a second store over the same backing objects plays the part of a program restart.
 */
#include "core/crypto/crypto_errors.h"
#include "core/crypto/e2ee_storage_keys.h"
#include "core/crypto/identity_pin_store.h"
#include "core/crypto/secure_key_store.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "tests/core/api/await_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

const QString kAda = QStringLiteral("0b9f5a52-5c3e-4f7a-9d3b-1f2e3d4c5b6a");
const QString kBob = QStringLiteral("1c8e4b63-6d4f-4a8b-8e4c-2a3b4c5d6e7f");

QByteArray seedOf(char fill) {
    return QByteArray(32, fill);
}

class SecureKeyStoreTest : public ::testing::Test {
protected:
    // Names the raw entry behind the store, so tests can remove or damage it without going through
    // the store.
    QString seedEntry(const QString& user) const { return e2eeUserKey("e2ee_seed", user); }

    // The order of these members matters. The store holds pointers to the preferences and the
    // secure storage, so they are built before it and destroyed after it.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
    MemorySecureStorage secure;
    SecureKeyStore store{E2eeEnvironment{nullptr, nullptr, &preferences, &secure}};
};

} // namespace

TEST_F(SecureKeyStoreTest, StoresAndLoadsPerUserWithABreadcrumb) {
    // Finding the mode involves a trial entry in secure storage, which must be gone afterwards.
    EXPECT_EQ(awaitTask(store.ensureReady()), VaultMode::device);
    EXPECT_FALSE(secure.contains("e2ee_probe")) << "the probe cleans up";
    EXPECT_TRUE(std::holds_alternative<SeedAbsent>(awaitTask(store.loadSeed(kAda))));

    EXPECT_EQ(awaitTask(store.storeSeed(kAda, seedOf('a'), "00112233aabbccdd")), SeedStore::stored);
    EXPECT_EQ(preferences.getString(e2eeUserKey("e2ee_seed_fp", kAda)), "00112233aabbccdd");
    EXPECT_TRUE(std::holds_alternative<SeedAbsent>(awaitTask(store.loadSeed(kBob)))) << "never another user's seed";

    // A new store has nothing in memory, so the seed it finds must have come from secure storage.
    SecureKeyStore restarted(E2eeEnvironment{nullptr, nullptr, &preferences, &secure});
    const SeedLoad loaded = awaitTask(restarted.loadSeed(kAda));
    ASSERT_TRUE(std::holds_alternative<SeedFound>(loaded));
    EXPECT_EQ(std::get<SeedFound>(loaded).seed, seedOf('a'));

    awaitTask(restarted.forgetSeed(kAda));
    // Absent and not lost: forgetting removes the breadcrumb along with the seed. If the
    // breadcrumb stayed behind, a deliberate removal would look like damage.
    EXPECT_TRUE(std::holds_alternative<SeedAbsent>(awaitTask(restarted.loadSeed(kAda))));
    EXPECT_THROW(awaitTask(store.storeSeed(kAda, QByteArray(31, 'x'), "fp")), EnvelopeException);
}

TEST_F(SecureKeyStoreTest, ALostOrDamagedSeedIsReportedNotReplaced) {
    ASSERT_EQ(awaitTask(store.storeSeed(kAda, seedOf('a'), "00112233aabbccdd")), SeedStore::stored);
    // Goes round the store, so the breadcrumb in the preferences stays behind.
    awaitTask(secure.remove(seedEntry(kAda))); // cleared outside the program
    SecureKeyStore lost(E2eeEnvironment{nullptr, nullptr, &preferences, &secure});
    const SeedLoad load = awaitTask(lost.loadSeed(kAda));
    ASSERT_TRUE(std::holds_alternative<SeedLost>(load));
    // The fingerprint comes from the breadcrumb and still tells which identity is missing after
    // the seed itself has gone.
    EXPECT_EQ(std::get<SeedLost>(load).fingerprint, "00112233aabbccdd");

    // Valid base64 of the wrong length, so decoding succeeds and the length check has to catch it.
    awaitTask(secure.write(seedEntry(kAda), QString::fromLatin1(QByteArray(31, 'z').toBase64())));
    const SeedLoad shortSeed = awaitTask(lost.loadSeed(kAda));
    ASSERT_TRUE(std::holds_alternative<SeedFault>(shortSeed));
    EXPECT_EQ(std::get<SeedFault>(shortSeed).reason, "stored seed is 31 bytes");
    awaitTask(secure.write(seedEntry(kAda), "not base64 !"));
    EXPECT_EQ(std::get<SeedFault>(awaitTask(lost.loadSeed(kAda))).reason, "stored seed is not base64");
    EXPECT_TRUE(secure.contains(seedEntry(kAda))) << "a failed read deletes nothing";
}

TEST_F(SecureKeyStoreTest, WithoutAKeyringTheSeedLivesInMemoryOnly) {
    // Switched off before the first use, so the store settles on memory mode when it looks for a
    // keyring.
    secure.setAvailable(false);
    EXPECT_EQ(awaitTask(store.ensureReady()), VaultMode::memory);
    EXPECT_EQ(awaitTask(store.storeSeed(kAda, seedOf('m'), "fp")), SeedStore::memoryOnly);
    ASSERT_TRUE(std::holds_alternative<SeedFound>(awaitTask(store.loadSeed(kAda))));
    store.lock();
    // Locking drops the only copy. As no breadcrumb was written, the result is absent and not
    // lost, and the next start is not told of a seed that was never stored.
    EXPECT_TRUE(std::holds_alternative<SeedAbsent>(awaitTask(store.loadSeed(kAda))));
    EXPECT_FALSE(preferences.contains(e2eeUserKey("e2ee_seed_present", kAda))) << "no breadcrumb for a memory seed";
    // Turned back on before looking, so the check does not depend on how an unavailable storage
    // answers.
    secure.setAvailable(true);
    EXPECT_FALSE(secure.contains(seedEntry(kAda))) << "nothing written anywhere";
}

TEST_F(SecureKeyStoreTest, AReadErrorIsAStorageFault) {
    // The mode is settled as device before the storage goes away. A later outage is then reported
    // as a fault: falling back to memory or answering absent could lead a caller to create a new
    // identity over an existing one.
    ASSERT_EQ(awaitTask(store.ensureReady()), VaultMode::device);
    secure.setAvailable(false);
    EXPECT_TRUE(std::holds_alternative<SeedFault>(awaitTask(store.loadSeed(kAda))));
}

TEST(IdentityPinStoreTest, PinsOnFirstSightAndFlagsChangesUntilAccepted) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("preferences.json"));
    {
        IdentityPinStore pins(E2eeEnvironment{nullptr, nullptr, &preferences, nullptr});
        EXPECT_EQ(pins.observe("key-1", kAda, kBob), PinVerdict::firstSighting);
        EXPECT_EQ(pins.observe("key-1", kAda, kBob), PinVerdict::unchanged);
        // Reports the change without moving the pin, so key-2 is not taken on merely by being seen
        // again.
        EXPECT_EQ(pins.observe("key-2", kAda, kBob), PinVerdict::changed);
        EXPECT_TRUE(pins.hasUnacknowledgedChange(kBob));
        EXPECT_EQ(pins.pinnedKey(kBob), "key-1") << "the old pin stays";
        // Going back to the old key matches the pin but does not clear the mark; that is left to
        // acknowledge.
        EXPECT_EQ(pins.observe("key-1", kAda, kBob), PinVerdict::unchanged);
        EXPECT_TRUE(pins.hasUnacknowledgedChange(kBob)) << "the mark stays";
    }
    IdentityPinStore restarted(E2eeEnvironment{nullptr, nullptr, &preferences, nullptr});
    // hasUnacknowledgedChange and pinnedKey take no owner, so the owner's pins have to be loaded
    // first.
    restarted.load(kAda);
    EXPECT_TRUE(restarted.hasUnacknowledgedChange(kBob));
    // Accepting moves the pin to key-2 and clears the mark, and the third store below shows that
    // both were saved.
    restarted.acknowledge("key-2", kAda, kBob);
    EXPECT_EQ(restarted.observe("key-2", kAda, kBob), PinVerdict::unchanged);

    IdentityPinStore again(E2eeEnvironment{nullptr, nullptr, &preferences, nullptr});
    again.load(kAda);
    EXPECT_FALSE(again.hasUnacknowledgedChange(kBob));
    EXPECT_EQ(again.pinnedKey(kBob), "key-2");
    // Loading for another owner replaces the pins in view.
    again.load(kBob);
    EXPECT_FALSE(again.pinnedKey(kBob).has_value()) << "another user's pins are not visible";
    EXPECT_EQ(again.observe("key-9", kBob, kAda), PinVerdict::firstSighting);
}

// Pins live apart from the general preferences: whatever makes that file unreadable (a
// server filling it past the read limit, a damaged disk) does not turn a swapped key into a
// first sighting.
TEST(IdentityPinStoreTest, PinsOutliveAnUnreadablePreferencesFile) {
    QTemporaryDir dir;
    const QString general = dir.filePath("preferences.json");
    const QString pinPath = dir.filePath("identity_pins.json");
    {
        // The inner scope destroys both files' objects before the damage is done, so neither can
        // write over it later.
        Preferences preferences(general);
        Preferences pinFile(pinPath);
        IdentityPinStore pins(E2eeEnvironment{nullptr, nullptr, &preferences, nullptr, &pinFile});
        EXPECT_EQ(pins.observe("key-1", kAda, kBob), PinVerdict::firstSighting);
        preferences.setString("theme", "dark");
    }
    QFile damaged(general);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // JSON cut off in the middle of a string, so the general file can no longer be parsed.
    damaged.write("{\"theme\": \"da");
    damaged.close();

    Preferences preferences(general);
    Preferences pinFile(pinPath);
    IdentityPinStore restarted(E2eeEnvironment{nullptr, nullptr, &preferences, nullptr, &pinFile});
    // Confirms that the damage took effect: the theme set earlier is gone.
    EXPECT_FALSE(preferences.contains("theme"));
    // Had the pin been lost with the general file, key-2 would be a firstSighting and would be
    // pinned without any warning.
    EXPECT_EQ(restarted.observe("key-2", kAda, kBob), PinVerdict::changed);
    EXPECT_EQ(restarted.pinnedKey(kBob), "key-1");
}
