#include "core/l10n/translations.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/widgets/dm_header.h"
#include "features/direct_messages/widgets/dm_strips.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "shared/widgets/e2ee_dialog_seams.h"
#include "tests/features/direct_messages/dm_fixture.h"
#include "tests/features/e2ee/e2ee_screens_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::DmUser;
using belmiq::testing::waitUntil;

namespace {

// Alice's view of her conversation with Bob, with her own encryption objects.
class DmViewStripsTest : public belmiq::testing::DmPairTest {
protected:
    // The view goes first because it was given raw pointers to the message service, the encryption
    // service and the key store of a user. The seams have to be emptied as well: their lambdas
    // capture locals of the test body by reference, and those are gone by now.
    void TearDown() override {
        view.reset();
        E2eeDialogSeams::instance() = {};
        DmMessagesCache::instance().clearAll();
        DmPairTest::TearDown();
    }
    // Comes back once the view has reported a finished load. The spy is attached after show(), so
    // it counts a load that ends while waitUntil runs, not one that ended inside the constructor.
    // A failed ASSERT leaves only this function; the calling test goes on.
    void open(DmUser& user, const Conversation& shown, Json partner) {
        user.device->use();
        DmViewParams params;
        params.conversation = shown;
        params.partner = std::move(partner);
        params.service = user.dms.get();
        params.myId = user.id();
        params.e2ee = &user.device->service;
        params.keyStore = &user.device->convKeys;
        view = std::make_unique<DmView>(std::move(params));
        view->setCallState(true, std::nullopt, nullptr); // as the shell does where calls are offered
        view->resize(720, 640);
        view->show();
        QSignalSpy loaded(view.get(), &DmView::loaded);
        ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
    }
    void openWithBob() {
        alice.device->use();
        open(alice, *awaitTask(alice.dms->getConversation(conversation)),
             Json{{"id", bob.id().toStdString()}, {"username", "bob"}});
    }
    // Empty when nothing stands in for the composer, so comparing with QString() asks whether the
    // real composer is back.
    QString standIn() const { return view->composerStandIn() ? view->composerStandIn()->objectName() : QString(); }
    // A strip that was never created counts the same as a hidden one. isVisible() is true only
    // while the view itself is shown, which open() sees to.
    bool shows(const char* name) const {
        const QWidget* strip = view->findChild<QWidget*>(QString::fromLatin1(name));
        return strip && strip->isVisible();
    }

    std::unique_ptr<DmView> view;
};

} // namespace

TEST_F(DmViewStripsTest, ANewKeyOfThePartnerPausesSendingUntilTheKeyChangeDialogAcceptsIt) {
    ASSERT_TRUE(send(alice, "hello bob").ok());
    int asked = 0;
    // Answers true, the acceptance, and counts its calls, so the test can tell that the dialog was
    // asked for once and not on every reload.
    E2eeDialogSeams::instance().keyChange = [&](QWidget*, std::optional<QString> name,
                                                QString partnerId) -> QCoro::Task<std::optional<bool>> {
        ++asked;
        EXPECT_EQ(name, std::optional<QString>("bob"));
        EXPECT_EQ(partnerId, bob.id());
        co_return true;
    };
    // Bob starts over with a new identity; Alice's pin still holds the old key, and her
    // service hears of the change on the core socket, as it does from the app's start.
    alice.device->use();
    awaitTask(alice.device->service.bootstrap());
    auto bobsNewDevice = device("bob@example.com");
    enrol(*bobsNewDevice, true);
    ASSERT_TRUE(waitUntil([&] { return alice.device->pins.hasUnacknowledgedChange(bob.id()); }));
    openWithBob();
    ASSERT_TRUE(view->keyState() && std::holds_alternative<ConvKeyPeerChanged>(*view->keyState()));
    EXPECT_TRUE(shows("dm_keychange_banner"));
    EXPECT_EQ(standIn(), "dm_keychange_composer");
    EXPECT_FALSE(view->composer()->isVisible());

    // A key accepted behind the view's back does not lift the pause: only the dialog does.
    const QString newKey = server.keys().identities.value(bob.id()).identityPub;
    alice.device->use();
    alice.device->pins.acknowledge(newKey, alice.id(), bob.id());
    // Drops the key state held for the conversation. Otherwise the pause after the reload could
    // come from an old answer and would prove nothing about the newly acknowledged pin.
    alice.device->convKeys.invalidate(conversation);
    awaitTask(view->reload());
    EXPECT_EQ(standIn(), "dm_keychange_composer");

    auto* verify = view->composerStandIn()->action();
    ASSERT_TRUE(verify->isVisible());
    // Made after the reload above, so the count starts at zero and a load seen here follows the
    // click.
    QSignalSpy loaded(view.get(), &DmView::loaded);
    QTest::mouseClick(verify, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(standIn(), QString());
    EXPECT_TRUE(view->composer()->isVisible());
    EXPECT_FALSE(shows("dm_keychange_banner"));
}

TEST_F(DmViewStripsTest, ALockedIdentityShowsTheBannerAndTheRestoreComposer) {
    ASSERT_TRUE(send(alice, "sealed words").ok());
    alice.device->use();
    awaitTask(alice.device->service.forgetOnThisDevice());
    ASSERT_EQ(alice.device->service.status(), E2eeStatus::needsRestore);
    int asked = 0;
    // An empty optional is the answer of a dialog closed without a result, unlike true or false.
    E2eeDialogSeams::instance().restore = [&](QWidget*) -> QCoro::Task<std::optional<bool>> {
        ++asked;
        co_return std::nullopt;
    };
    openWithBob();
    EXPECT_TRUE(shows("dm_locked_banner"));
    ASSERT_EQ(standIn(), "dm_key_blocked_composer");
    EXPECT_EQ(view->composerStandIn()->text(), l10n::tr("e2ee_send_locked"));
    QTest::mouseClick(view->composerStandIn()->action(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
    EXPECT_EQ(standIn(), "dm_key_blocked_composer") << "a cancelled restore changes nothing";
}

TEST_F(DmViewStripsTest, TheHeaderOfANotesToSelfConversationOffersNoCallsNorSafetyNumber) {
    alice.device->use();
    const std::optional<Conversation> notes = awaitTask(alice.dms->getOrCreateSelfConversation());
    ASSERT_TRUE(notes.has_value());
    // open() offers calls for this view too, so hidden buttons come from the conversation being
    // with oneself and not from calls being off.
    open(alice, *notes, Json{{"id", alice.id().toStdString()}});
    DmHeader* header = view->header();
    EXPECT_EQ(header->subtitle(), l10n::tr("share_self_subtitle"));
    EXPECT_FALSE(header->findChild<QToolButton*>("dm_call_voice")->isVisible());
    EXPECT_FALSE(header->findChild<QToolButton*>("dm_call_video")->isVisible());
    EXPECT_FALSE(header->findChild<QToolButton*>("e2ee_verify_open")->isVisible());
    // Without this, open() would construct the new view while the old one still lives, since the
    // assignment frees the old one last.
    view.reset();

    openWithBob();
    // The counterpart: the same setup with a real partner shows the button, so the checks above do
    // not pass merely because buttons are never shown.
    EXPECT_TRUE(view->header()->findChild<QToolButton*>("dm_call_voice")->isVisible());
    EXPECT_EQ(view->header()->findChild<QToolButton*>("dm_call_voice")->toolTip(), l10n::tr("dm_call_start"));
    EXPECT_EQ(view->header()->subtitle(), l10n::tr("status_offline"));
}

TEST_F(DmViewStripsTest, PicturesOfTheHeaderBannersAndComposerStates) {
    if (qEnvironmentVariable("BELMIQ_SHOTS_DIR").isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    E2eeDialogSeams::instance().keyChange = [](QWidget*, std::optional<QString>,
                                               QString) -> QCoro::Task<std::optional<bool>> { co_return false; };
    ASSERT_TRUE(send(alice, "hello bob").ok());
    ASSERT_TRUE(send(bob, "hi alice, new laptop here").ok());
    alice.device->use();
    awaitTask(alice.device->service.bootstrap());
    auto bobsNewDevice = device("bob@example.com");
    enrol(*bobsNewDevice, true);
    ASSERT_TRUE(waitUntil([&] { return alice.device->pins.hasUnacknowledgedChange(bob.id()); }));
    // Each call builds a fresh view. The returned pointer stays owned by the fixture and is good
    // until the next call or TearDown.
    belmiq::testing::saveInBothThemes("dm_view_key_changed", [&]() -> QWidget* {
        view.reset();
        openWithBob();
        return view.get();
    });
}
