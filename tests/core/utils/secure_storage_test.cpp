/*
 * Tests the stores for secrets: the one in memory, the one backed by the system keychain, the
 * limit on waiting for a keyring that doesn't answer, and the replaceable global instance. The
 * storage calls are coroutines, and QCoro::waitFor runs an event loop until each has its result.
 * Failures come back as a Status and not as exceptions. Tests that replace the global clock or
 * storage have to put it back before their local object is destroyed.
 */
#include "core/utils/secure_storage.h"
#include "core/utils/completion.h"
#include "core/utils/clock.h"

#include "core/utils/debug_print.h"
#include "tests/support/sealed_environment.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace belmiq;
using Status = SecureStorage::Status;

TEST(MemorySecureStorage, StoresReadsAndRemoves) {
    MemorySecureStorage storage;
    EXPECT_EQ(QCoro::waitFor(storage.read("token")).status, Status::NotFound);
    EXPECT_EQ(QCoro::waitFor(storage.write("token", "s3cret")), Status::Ok);
    const auto read = QCoro::waitFor(storage.read("token"));
    EXPECT_EQ(read.status, Status::Ok);
    EXPECT_EQ(read.value, "s3cret");
    EXPECT_EQ(QCoro::waitFor(storage.remove("token")), Status::Ok);
    // Removing a key that is already gone also counts as success.
    EXPECT_EQ(QCoro::waitFor(storage.remove("token")), Status::Ok);
    EXPECT_EQ(QCoro::waitFor(storage.read("token")).status, Status::NotFound);
}

TEST(MemorySecureStorage, UnavailableKeepsNothing) {
    MemorySecureStorage storage;
    storage.setAvailable(false);
    EXPECT_EQ(QCoro::waitFor(storage.write("token", "s3cret")), Status::Unavailable);
    // Switched on again to show that the refused write was not kept for later.
    storage.setAvailable(true);
    EXPECT_FALSE(storage.contains("token"));
}

// This machine has no keyring daemon: the keychain backend must say so plainly, never
// fall back to a clear-text file, and never print the secret.
TEST(KeychainSecureStorage, WithoutAKeyringAnswersUnavailableAndLeaksNothing) {
    // Created before the storage, so that whatever the storage prints is captured from the start.
    DebugPrintCapture debug;
    KeychainSecureStorage storage;
    const QString secret = "do-not-print-me-7d1f";
    const Status written = QCoro::waitFor(storage.write("belmiq_test_key", secret));
    if (written == Status::Ok) {
        // A real keyring answered (a developer machine): the value must come back and go away.
        EXPECT_EQ(QCoro::waitFor(storage.read("belmiq_test_key")).value, secret);
        EXPECT_EQ(QCoro::waitFor(storage.remove("belmiq_test_key")), Status::Ok);
        GTEST_SKIP() << "a keyring is available here";
    }
    EXPECT_EQ(written, Status::Unavailable);
    const auto read = QCoro::waitFor(storage.read("belmiq_test_key"));
    EXPECT_EQ(read.status, Status::Unavailable);
    EXPECT_TRUE(read.value.isEmpty());
    EXPECT_FALSE(debug.contains(secret));
}

// A keyring that hangs: three secrets read one after another cost one time-out, not three.
TEST(KeyringWaits, AHungKeyringHoldsItsCallersForOneTimeOutInAll) {
    ManualClock clock;
    Clock::setInstance(&clock);
    KeyringWaits waits(5000);
    std::optional<bool> first, second, third;
    Completion hung, next;
    // The waits object is captured in the closure, not in the coroutine frame, so the closure must
    // outlive the calls it starts; as a local of the test it does.
    auto wait = [&waits](Completion answer, std::optional<bool>* result) -> QCoro::Task<> {
        *result = co_await waits.waitFor(answer);
    };
    wait(hung, &first);
    clock.advance(4999);
    EXPECT_FALSE(first);
    clock.advance(1);
    EXPECT_EQ(first, false);
    EXPECT_TRUE(waits.isOverdue());
    // Answered at once, without moving the clock, because the first wait has already used up the
    // time-out.
    wait(next, &second);
    EXPECT_EQ(second, false) << "an overdue keyring is not waited for again";

    hung.complete(); // the late answer: the keyring is asked again
    EXPECT_FALSE(waits.isOverdue());
    // The same answer can be waited for again, and this time the wait is real: third stays empty
    // until next completes, 100 ms into the 5000.
    wait(next, &third);
    EXPECT_FALSE(third);
    clock.advance(100);
    next.complete();
    EXPECT_EQ(third, true);
    // An answer that comes in time must also take its time-out timer away.
    EXPECT_EQ(clock.pendingTimers(), 0);
    Clock::setInstance(nullptr);
}

TEST(SecureStorageInstance, CanBeReplacedByATestStorage) {
    MemorySecureStorage memory;
    SecureStorage::setInstance(&memory);
    EXPECT_EQ(&SecureStorage::instance(), &memory);
    // Null does not leave the instance empty but brings back the keychain storage. The instance is
    // shared by the whole process, so it must not stay that way for later tests.
    SecureStorage::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<KeychainSecureStorage*>(&SecureStorage::instance()), nullptr);
    belmiq::testing::SealedEnvironment::restoreSecureStorage();
}
