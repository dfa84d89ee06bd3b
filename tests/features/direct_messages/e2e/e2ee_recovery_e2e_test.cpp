#include "core/services/storage_service.h"
#include "features/chat/widgets/composer/composer_send_request.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/widgets/dm_strips.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "features/e2ee/widgets/e2ee_restore_flow.h"
#include "shared/widgets/e2ee_dialog_seams.h"
#include "tests/features/direct_messages/dm_fixture.h"
#include "tests/features/e2ee/e2ee_screens_fixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::DmUser;
using belmiq::testing::waitUntil;

namespace {

// Dana enrols and writes to Eve; later she signs in on a second device folder, gets her key
// back with the recovery phrase through the conversation's own banner, and reads what she wrote.
class e2eEncryptionRecoveryTest : public belmiq::testing::DmPairTest {
protected:
    void TearDown() override {
        views.clear();
        E2eeDialogSeams::instance() = {};
        DmMessagesCache::instance().clearAll();
        DmPairTest::TearDown();
    }
    DmView& open(DmUser& user, const QString& partnerId) {
        user.device->use();
        const std::optional<Conversation> found = awaitTask(user.dms->getConversation(danaAndEve));
        EXPECT_TRUE(found.has_value());
        DmViewParams params;
        params.conversation = found.value_or(Conversation{});
        params.partner = Json{{"id", partnerId.toStdString()}, {"username", "eve"}};
        params.service = user.dms.get();
        params.myId = user.id();
        params.e2ee = &user.device->service;
        params.keyStore = &user.device->convKeys;
        views.push_back(std::make_unique<DmView>(std::move(params)));
        DmView& view = *views.back();
        view.resize(720, 640);
        view.show();
        QSignalSpy loaded(&view, &DmView::loaded);
        EXPECT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
        return view;
    }
    static bool reads(const DmView& view, const QString& text) {
        return std::any_of(view.messages().begin(), view.messages().end(), [&](const DmMessage& m) {
            return m.content == text && m.encState == EncState::ok && !m.isPending;
        });
    }
    static bool shows(const DmView& view, const char* name) {
        const QWidget* strip = view.findChild<QWidget*>(QString::fromLatin1(name));
        return strip && strip->isVisible();
    }
    static RivovurDialogShell* openDialogWith(const char* content) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shell = qobject_cast<RivovurDialogShell*>(top);
                shell && shell->isVisible() && shell->findChild<QWidget*>(QString::fromLatin1(content)))
                return shell;
        return nullptr;
    }

    QString danaAndEve;
    std::vector<std::unique_ptr<DmView>> views;
};

} // namespace

TEST_F(e2eEncryptionRecoveryTest, ASecondDeviceRestoresWithThePhraseReadsTheHistoryAndSeesThePeersNewKey) {
    DmUser dana = join("dana@example.com", false);
    const QString phrase = enrol(*dana.device);
    DmUser eve = join("eve@example.com", true);
    dana.device->use();
    const std::optional<Conversation> made = awaitTask(dana.dms->getOrCreateConversation(eve.id()));
    ASSERT_TRUE(made.has_value());
    danaAndEve = made->id;

    DmView& danaView = open(dana, eve.id());
    DmView& eveView = open(eve, dana.id());
    dana.device->use();
    danaView.send(ComposerSendRequest{QStringLiteral("the vault code is 4471"), std::nullopt, false});
    ASSERT_TRUE(waitUntil([&] { return reads(eveView, "the vault code is 4471"); }));

    // A second device folder of Dana's: signed in, but the key is not here.
    DmUser laptop = join("dana@example.com", false);
    laptop.device->use();
    // As at the app's start: the service also follows the key events of the core socket.
    awaitTask(laptop.device->service.bootstrap());
    ASSERT_EQ(laptop.device->service.status(), E2eeStatus::needsRestore);
    E2eeService* laptopService = &laptop.device->service;
    E2eeDialogSeams::instance().restore = [laptopService](QWidget* parent) {
        return showE2eeRestoreFlow(parent, laptopService->fingerprint(), *laptopService);
    };
    DmView& laptopView = open(laptop, eve.id());
    EXPECT_FALSE(reads(laptopView, "the vault code is 4471"));
    ASSERT_TRUE(shows(laptopView, "dm_locked_banner"));

    // The banner's button opens the restore flow; the phrase unlocks the device and the view reloads.
    QSignalSpy reloaded(&laptopView, &DmView::loaded);
    QTest::mouseClick(laptopView.findChild<DmStrip*>("dm_locked_banner")->action(), Qt::LeftButton);
    RivovurDialogShell* restore = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (restore = openDialogWith("e2ee_restore_flow")) != nullptr; }));
    restore->findChild<QPlainTextEdit*>("e2ee_restore_phrase")->setPlainText(phrase);
    QTest::mouseClick(restore->findChild<QPushButton*>("e2ee_restore_submit"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reloaded.count() > 0 && reads(laptopView, "the vault code is 4471"); }, 10000));
    EXPECT_EQ(laptop.device->service.status(), E2eeStatus::ready);
    EXPECT_FALSE(shows(laptopView, "dm_locked_banner"));
    EXPECT_EQ(laptopView.composerStandIn(), nullptr);

    // Eve starts over with a new key: Dana's laptop pauses sending and says why.
    auto evesNewDevice = device("eve@example.com");
    enrol(*evesNewDevice, true);
    laptop.device->use();
    ASSERT_TRUE(waitUntil([&] { return laptop.device->pins.hasUnacknowledgedChange(eve.id()); }))
        << "the identity change reached Dana's laptop";
    laptopView.send(ComposerSendRequest{QStringLiteral("are you still there?"), std::nullopt, false});
    ASSERT_TRUE(waitUntil([&] { return shows(laptopView, "dm_keychange_banner"); }));
    ASSERT_NE(laptopView.composerStandIn(), nullptr);
    EXPECT_EQ(laptopView.composerStandIn()->objectName(), "dm_keychange_composer");
    QString stored;
    for (const Json& message : server.account().dm.messages.value(danaAndEve))
        stored += QString::fromStdString(message.dump());
    EXPECT_FALSE(stored.contains("are you still there")) << "nothing went to the new key unseen";
    EXPECT_FALSE(stored.contains("vault code")) << "the server holds sealed bodies only";
}
