#include "core/services/storage_service.h"
#include "core/utils/clock.h"
#include "features/chat/widgets/composer/composer_send_request.h"
#include "features/direct_messages/services/dm_messages_cache.h"
#include "features/direct_messages/widgets/dm_view.h"
#include "tests/features/direct_messages/dm_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::DmUser;
using belmiq::testing::waitUntil;

namespace {

// Two users, each with their own session, keys, socket and conversation view, talk through
// the devserver; the server sees only sealed bodies and sealed files.
class e2eDirectMessagesTest : public belmiq::testing::DmPairTest {
protected:
    void TearDown() override {
        views.clear();
        DmMessagesCache::instance().clearAll();
        DmPairTest::TearDown();
    }
    DmView& open(DmUser& user, DmUser& other, StorageService& storage) {
        user.device->use();
        const std::optional<Conversation> found = awaitTask(user.dms->getConversation(conversation));
        EXPECT_TRUE(found.has_value());
        DmViewParams params;
        params.conversation = found.value_or(Conversation{});
        params.partner = Json{{"id", other.id().toStdString()}};
        params.service = user.dms.get();
        params.profiles = user.profiles.get();
        params.storage = &storage;
        params.clock = &clock;
        params.myId = user.id();
        views.push_back(std::make_unique<DmView>(std::move(params)));
        QSignalSpy loaded(views.back().get(), &DmView::loaded);
        EXPECT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
        return *views.back();
    }
    static bool hasText(const DmView& view, const QString& text) {
        return std::any_of(view.messages().begin(), view.messages().end(),
                           [&](const DmMessage& m) { return m.content == text && !m.isPending; });
    }
    QByteArray everythingStored() {
        QByteArray all;
        for (const Json& message : server.account().dm.messages.value(conversation))
            all += QByteArray::fromStdString(message.dump());
        for (const auto& object : server.account().objects.objects)
            all += object.bytes;
        for (const Json& conversationCopy : server.account().dmConversations.value(alice.id()))
            all += QByteArray::fromStdString(conversationCopy.dump());
        return all;
    }

    ManualClock clock;
    std::vector<std::unique_ptr<DmView>> views;
};

} // namespace

TEST_F(e2eDirectMessagesTest, TwoClientsExchangeSealedMessagesAndAFileTheServerCannotRead) {
    StorageService aliceStorage(alice.device->config);
    StorageService bobStorage(bob.device->config);
    DmView& aliceView = open(alice, bob, aliceStorage);
    DmView& bobView = open(bob, alice, bobStorage);

    alice.device->use();
    aliceView.send(ComposerSendRequest{QStringLiteral("meet at the north gate"), std::nullopt, false});
    ASSERT_TRUE(waitUntil([&] { return hasText(bobView, "meet at the north gate"); }));

    const QByteArray secretFile = "the treasure map: twelve paces from the old oak\n";
    PendingAttachment::Options asFile;
    asFile.isFile = true;
    ASSERT_TRUE(aliceView.stageAttachment(PendingAttachment(secretFile, "map.txt", "text/plain", asFile)));
    ASSERT_TRUE(waitUntil([&] { return !aliceView.uploading() && aliceView.attachments().size() == 1; }));
    EXPECT_EQ(aliceView.attachments()[0].encState, PendingEncState::sealed);
    aliceView.send(ComposerSendRequest{QString(), std::nullopt, false});
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(bobView.messages().begin(), bobView.messages().end(),
                           [](const DmMessage& m) { return m.attachment.has_value(); });
    }));
    const DmMessage withFile = *std::find_if(bobView.messages().begin(), bobView.messages().end(),
                                             [](const DmMessage& m) { return m.attachment.has_value(); });
    EXPECT_EQ(withFile.attachment->n, "map.txt");
    EXPECT_EQ(withFile.encState, EncState::ok);

    // Bob's device fetches the sealed file and opens it with the key inside the message.
    bob.device->use();
    const QByteArray opened = awaitTask(bob.device->attachments.load(*withFile.attachment, QString()));
    EXPECT_EQ(opened, secretFile);

    bobView.send(ComposerSendRequest{QStringLiteral("on my way"), std::nullopt, false});
    ASSERT_TRUE(waitUntil([&] { return hasText(aliceView, "on my way"); }));

    // A text over the limit, sent as a file, goes out as the sealed "message.txt" once uploaded.
    alice.device->use();
    const QString longText = QStringLiteral("the long route: ") + QString(4100, u'x');
    EXPECT_EQ(aliceView.send(ComposerSendRequest{longText, std::nullopt, true}), ComposerSendVerdict::taken);
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(bobView.messages().begin(), bobView.messages().end(), [](const DmMessage& m) {
            return m.attachment && m.attachment->n == u"message.txt";
        });
    }));
    EXPECT_TRUE(aliceView.attachments().isEmpty());

    const QByteArray stored = everythingStored();
    for (const char* plain : {"north gate", "treasure map", "twelve paces", "on my way", "the long route"})
        EXPECT_FALSE(stored.contains(plain)) << "the server holds \"" << plain << "\" in the clear";
    EXPECT_TRUE(stored.contains("content_enc"));
}
