#include "tests/features/direct_messages/e2e/dm_clients.h"

#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DmClients;
using belmiq::testing::DriverProcess;

namespace {

// Dana and Eve are friends and turned encryption on; Dana writes to Eve. Later Dana signs in on a
// second computer, gets her key back with the recovery phrase through the conversation's own
// banner and reads what she wrote; then Eve starts over with a new key on a second computer.
class TwoClientEncryptionRecoveryTest : public DmClients {
protected:
    static constexpr const char* kVaultCode = "the vault code is 4471";
    static bool readsVaultCode(const Json& state) { return !rowReading(state, kVaultCode).empty(); }
};

} // namespace

TEST_F(TwoClientEncryptionRecoveryTest,
       ASecondComputerRestoresWithThePhraseReadsTheHistoryAndPausesWhenThePartnerStartsOver) {
    std::unique_ptr<DriverProcess> dana = client(QStringLiteral("dana"), QStringLiteral("Dana"));
    std::unique_ptr<DriverProcess> eve = client(QStringLiteral("eve"), QStringLiteral("Eve"));
    ASSERT_FALSE(HasFailure());
    const QString phrase = enrol(*dana);
    enrol(*eve);
    ASSERT_FALSE(HasFailure());
    openConversation(*dana, eve->userId());
    openConversation(*eve, dana->userId());
    ASSERT_FALSE(HasFailure());
    say(*dana, QString::fromLatin1(kVaultCode));
    ASSERT_TRUE(eve->waitForState(readsVaultCode)) << eve->state().dump() << errorsOf(*eve);

    // Dana's second computer: signed in, but her key is not on it.
    std::unique_ptr<DriverProcess> laptop = client(QStringLiteral("dana"), QStringLiteral("Dana"));
    ASSERT_FALSE(HasFailure());
    openConversation(*laptop, eve->userId());
    ASSERT_TRUE(laptop->waitForState([](const Json& state) { return showsStrip(state, "dm_locked_banner"); }))
        << laptop->state().dump() << errorsOf(*laptop);
    EXPECT_FALSE(readsVaultCode(laptop->state())) << laptop->state().dump();

    // The banner's button opens the restore flow; the phrase typed in unlocks the computer and the
    // conversation reads again.
    laptop->command(QStringLiteral("click dm_locked_banner_action"));
    ASSERT_TRUE(laptop->waitForState(asksForPhrase)) << laptop->state().dump() << errorsOf(*laptop);
    laptop->command(QStringLiteral("type e2ee_restore_phrase ") + phrase);
    laptop->command(QStringLiteral("click e2ee_restore_submit"));
    ASSERT_TRUE(laptop->waitForState([](const Json& state) {
        return state["e2ee"].is_null() && readsVaultCode(state) && state["dm"]["composer"] == true &&
               state["dm"]["strips"].empty();
    })) << laptop->state().dump()
        << errorsOf(*laptop);

    // Eve starts over with a new key on a second computer: Dana's laptop sends nothing to the new
    // key before she has seen it, and says why.
    std::unique_ptr<DriverProcess> evesNewComputer = client(QStringLiteral("eve"), QStringLiteral("Eve"));
    ASSERT_FALSE(HasFailure());
    startOver(*evesNewComputer);
    ASSERT_FALSE(HasFailure());
    const auto storedMessages = [&] {
        qsizetype count = 0;
        for (const QList<Json>& messages : std::as_const(server.account().dm.messages))
            count += messages.size();
        return count;
    };
    ASSERT_EQ(storedMessages(), 1);
    say(*laptop, QStringLiteral("are you still there?"));
    ASSERT_TRUE(laptop->waitForState([](const Json& state) {
        return showsStrip(state, "dm_keychange_banner") && showsStrip(state, "dm_keychange_composer") &&
               state["dm"]["composer"] == false;
    })) << laptop->state().dump()
        << errorsOf(*laptop);
    EXPECT_EQ(storedMessages(), 1) << "a message went to the new key unseen";
    const QByteArray stored = everythingStored();
    for (const char* plain : {"vault code", "are you still there"})
        EXPECT_FALSE(stored.contains(plain)) << "the server holds \"" << plain << "\" in the clear";
    for (DriverProcess* user : {dana.get(), eve.get(), laptop.get(), evesNewComputer.get()})
        EXPECT_EQ(errorsOf(*user), "");
}
