/*
 * Tests the safety number dialog and the key change dialog with two enrolled accounts on one test
 * server. Numbers load asynchronously, so each test waits until the view has settled before
 * reading its result or pressing a button that depends on it. Because requests follow the session
 * in use, the tests switch devices explicitly before one side acts. The key change test also
 * compares the server's published identity with the key pinned on Alice's device.
 */
#include "core/crypto/safety_number.h"
#include "core/l10n/translations.h"
#include "features/e2ee/widgets/key_change_dialog.h"
#include "features/e2ee/widgets/safety_number_dialog.h"
#include "features/e2ee/widgets/safety_number_view.h"
#include "tests/features/e2ee/e2ee_screens_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::E2eeDevice;
using belmiq::testing::ShownDialog;
using belmiq::testing::waitUntil;

namespace {

class SafetyNumberScreensTest : public belmiq::testing::E2eeDevicesTest {
protected:
    // Both accounts need published keys before a number can be worked out. Bob is enrolled last,
    // so tests put the device they need in use themselves.
    void SetUp() override {
        E2eeDevicesTest::SetUp();
        alice = device("alice@example.com");
        enrol(*alice);
        bob = device("bob@example.com");
        enrol(*bob);
    }
    // Opens the dialog as seen from d, with the other person's id as partner. The name is fixed to
    // Bob even when the partner is someone else, as the checks don't read it.
    std::unique_ptr<SafetyNumberDialog> dialogOn(E2eeDevice& d, const QString& partnerId) {
        d.use();
        auto dialog = std::make_unique<SafetyNumberDialog>(QStringLiteral("Bob"), partnerId, d.service);
        dialog->show();
        return dialog;
    }
    // True for success and failure alike, so a failed load ends the wait at once and the following
    // check reports the actual state.
    static bool settled(const SafetyNumberView& view) { return view.load() != SafetyNumberLoad::loading; }

    std::unique_ptr<E2eeDevice> alice;
    std::unique_ptr<E2eeDevice> bob;
};

} // namespace

TEST_F(SafetyNumberScreensTest, BothSidesSeeTheSameNumberInGroupsOfFive) {
    auto aliceSide = dialogOn(*alice, bob->id());
    ASSERT_TRUE(waitUntil([&] { return settled(*aliceSide->view()); }));
    ASSERT_EQ(aliceSide->view()->load(), SafetyNumberLoad::ready);
    // Opened only after Alice's side has settled, since this call moves the session in use to Bob.
    auto bobSide = dialogOn(*bob, alice->id());
    ASSERT_TRUE(waitUntil([&] { return settled(*bobSide->view()); }));
    ASSERT_EQ(bobSide->view()->load(), SafetyNumberLoad::ready);
    EXPECT_EQ(aliceSide->view()->result()->number, bobSide->view()->result()->number);
    EXPECT_EQ(aliceSide->view()->result()->qrPayload, bobSide->view()->result()->qrPayload);
    EXPECT_EQ(aliceSide->view()->result()->partnerIdentityKey, server.keys().identities.value(bob->id()).identityPub);

    const QString grouped = formatSafetyNumber(aliceSide->view()->result()->number);
    // Twelve groups separated by single spaces. The accessible name and the clipboard must hold
    // this same spaced text, not the bare number.
    EXPECT_EQ(grouped.split(u' ').size(), 12);
    EXPECT_EQ(aliceSide->findChild<QLabel*>("e2ee_safety_digits")->accessibleName(), grouped);
    QTest::mouseClick(aliceSide->findChild<QPushButton*>("e2ee_safety_copy"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), grouped);
    EXPECT_NE(aliceSide->findChild<QWidget*>("e2ee_safety_qr"), nullptr);
}

TEST_F(SafetyNumberScreensTest, APartnerWithoutKeysIsUnavailableAndRetryLoadsAgain) {
    // Carol has an account but has not enrolled, so there is no identity key to compare with.
    auto carol = device("carol@example.com");
    auto dialog = dialogOn(*alice, carol->id());
    ASSERT_TRUE(waitUntil([&] { return settled(*dialog->view()); }));
    EXPECT_EQ(dialog->view()->load(), SafetyNumberLoad::unavailable);
    // Connected after the first load has ended, so the list holds just the steps of the retry:
    // loading, then ready.
    QList<SafetyNumberLoad> seen;
    QObject::connect(dialog->view(), &SafetyNumberView::loadChanged, dialog.get(),
                     [&](SafetyNumberLoad load) { seen << load; });
    enrol(*carol);
    // The retry has to run as Alice again after Carol's enrollment.
    alice->use();
    auto* retry = dialog->findChild<QPushButton*>("e2ee_retry");
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QList<SafetyNumberLoad>{SafetyNumberLoad::loading, SafetyNumberLoad::ready}));
}

TEST_F(SafetyNumberScreensTest, TheKeyChangeDialogPinsExactlyTheKeyItShowed) {
    const QString oldKey = server.keys().identities.value(bob->id()).identityPub;
    // The first key seen for a contact is pinned without a question; this gives the later change
    // something to differ from.
    alice->pins.observe(oldKey, alice->id(), bob->id());
    // Bob starts over on a new device: a new identity replaces the published one.
    auto bobsNewDevice = device("bob@example.com");
    enrol(*bobsNewDevice, true);
    const QString newKey = server.keys().identities.value(bob->id()).identityPub;
    ASSERT_NE(newKey, oldKey);
    alice->use();
    // Observing a different key reports the change but leaves the old pin in place until the user
    // accepts.
    EXPECT_EQ(alice->pins.observe(newKey, alice->id(), bob->id()), PinVerdict::changed);

    // Set when the shell builds its content. The shell owns the dialog, so the pointer is good
    // only while that ShownDialog lives.
    KeyChangeDialog* shown = nullptr;
    auto later = std::make_unique<ShownDialog>(
        [&] { return shown = new KeyChangeDialog(std::nullopt, bob->id(), alice->service); });
    // Without a name the headline falls back to the wording for an unnamed contact.
    EXPECT_NE(later->find<QLabel>("e2ee_keychange_headline")->text().indexOf(l10n::tr("e2ee_keychange_this_contact")),
              -1);
    ASSERT_TRUE(waitUntil([&] { return settled(*shown->view()); }));
    ASSERT_TRUE(later->click("e2ee_keychange_not_now"));
    ASSERT_TRUE(waitUntil([&] { return later->closed(); }));
    // A definite false, which differs from no answer at all. Declining keeps the old pin and
    // leaves the change open, so it can be raised again.
    EXPECT_EQ(later->answer(), std::optional<bool>(false));
    EXPECT_EQ(alice->pins.pinnedKey(bob->id()), oldKey);
    EXPECT_TRUE(alice->pins.hasUnacknowledgedChange(bob->id()));

    ShownDialog accepting([&] { return shown = new KeyChangeDialog(QStringLiteral("Bob"), bob->id(), alice->service); });
    ASSERT_TRUE(waitUntil([&] { return settled(*shown->view()); }));
    ASSERT_EQ(shown->view()->result()->partnerIdentityKey, newKey);
    // Bob's key moves on again after the number was shown: the key shown is the one pinned.
    auto bobsThirdDevice = device("bob@example.com");
    // The server now publishes a third key, so newKey is no longer the current one. Accepting must
    // pin the key from the loaded result; fetching again at the click would pin a key the user
    // never compared, and the check on pinnedKey would fail.
    enrol(*bobsThirdDevice, true);
    alice->use();
    ASSERT_TRUE(accepting.click("e2ee_keychange_accept"));
    ASSERT_TRUE(waitUntil([&] { return accepting.closed(); }));
    EXPECT_EQ(accepting.answer(), std::optional<bool>(true));
    EXPECT_EQ(alice->pins.pinnedKey(bob->id()), newKey);
    EXPECT_FALSE(alice->pins.hasUnacknowledgedChange(bob->id()));
}

TEST_F(SafetyNumberScreensTest, PicturesOfTheSafetyNumberAndTheKeyChange) {
    if (qEnvironmentVariable("BELMIQ_SHOTS_DIR").isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    std::unique_ptr<SafetyNumberDialog> dialog;
    belmiq::testing::saveInBothThemes("safety_number", [&]() -> QWidget* {
        dialog = dialogOn(*alice, bob->id());
        waitUntil([&] { return settled(*dialog->view()); });
        return dialog.get();
    });
    // Kept outside the callback so that the shell is still alive when its picture is taken.
    std::unique_ptr<ShownDialog> change;
    belmiq::testing::saveInBothThemes("key_change", [&]() -> QWidget* {
        KeyChangeDialog* shown = nullptr;
        change = std::make_unique<ShownDialog>(
            [&] { return shown = new KeyChangeDialog(QStringLiteral("Bob"), bob->id(), alice->service); });
        // Waits for the number, so the picture doesn't catch the loading state.
        waitUntil([&] { return settled(*shown->view()); });
        return &change->shell();
    });
}
