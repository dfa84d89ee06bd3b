#pragma once

#include "core/cache/cache_manager.h"
#include "core/services/bot_service.h"
#include "core/services/channel_service.h"
#include "core/services/message_service.h"
#include "core/services/profile_service.h"
#include "core/services/read_state_service.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "features/chat/providers/message_provider.h"
#include "features/chat/services/member_tables.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/composer/composer_emoji_warm_up.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/route_context.h"

#include <QStringList>

#include <memory>

namespace belmiq::testing {

// The composer's emoji warm-up reaches for servers these tests do not run.
class IdleEmojiWarmUp : public ComposerEmojiWarmUp {
public:
    QCoro::Task<> run(bool) override { co_return; }
};

// Chat views of the devserver community's channels "c1" and "c2", over the test's own services,
// with the app-wide caches emptied around each test.
class ChatViewFixture : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        forgetCaches();
        ComposerEmojiWarmUp::setInstance(&warmUp);
        addTextChannel("c1");
        addTextChannel("c2");
    }
    void TearDown() override {
        waitUntil([] { return false; }, 20); // deferred cache writes and deleteLater
        forgetCaches();
        ComposerEmojiWarmUp::setInstance(nullptr);
        CommunityTest::TearDown();
    }

    static Json textChannel(const QString& id) { return {{"id", id}, {"name", id}, {"type", "text"}}; }

    // A view on the community's server, shown at `size`, with `composer` when given.
    std::unique_ptr<ChatView> showView(ChatViewParams params, QSize size = {1000, 700}, QWidget* composer = nullptr) {
        params.serverId = "s1";
        auto view = std::make_unique<ChatView>(std::move(params), viewServices());
        view->resize(size);
        if (composer)
            view->setComposer(composer);
        view->show();
        return view;
    }
    ChatViewServices viewServices() {
        return {.messages = &messages,
                .channels = &channels,
                .readState = &readState,
                .profiles = &profiles,
                .servers = &servers,
                .roles = &roles,
                .endpoints = &config,
                .playNewMessageSound = [this] { ++sounds; }};
    }

    // `count` messages stored straight into the community, oldest first, by ada and bob in
    // turns of two and one; their ids.
    QStringList seed(int count, const QString& channelId = QStringLiteral("c1")) {
        QStringList ids;
        devserver::MessageState& stored = state().messages;
        for (int i = 0; i < count; ++i) {
            const qint64 seq = stored.nextSeq++;
            const QString id = QStringLiteral("m-%1").arg(seq);
            stored.messages.push_back({seq,
                                       {{"id", id},
                                        {"channel_id", channelId},
                                        {"author_id", i % 3 ? "u-ada" : "u-bob"},
                                        {"content", QStringLiteral("%1 message %2").arg(channelId).arg(i)},
                                        {"created_at", devserver::nextTimestamp()}}});
            ids << id;
        }
        return ids;
    }
    // A message in "c1" stored straight into the community; its id.
    QString store(const QString& authorId, const QString& content) {
        devserver::MessageState& stored = state().messages;
        const qint64 seq = stored.nextSeq++;
        const QString id = QStringLiteral("m-%1").arg(seq);
        stored.messages.push_back({seq,
                                   {{"id", id},
                                    {"channel_id", "c1"},
                                    {"author_id", authorId},
                                    {"content", content},
                                    {"created_at", devserver::nextTimestamp()}}});
        return id;
    }
    // A view of "c1" without a composer, once its messages loaded.
    std::unique_ptr<ChatView> openLoaded(QSize size = {1000, 700}) {
        ChatViewParams params;
        params.channel = textChannel("c1");
        auto view = showView(std::move(params), size);
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        return view;
    }
    int pageRequests(const QString& channelId = QStringLiteral("c1")) {
        return requests("GET /channels/" + channelId + "/messages");
    }
    static QStringList idsOf(const QList<ChatMessage>& list) {
        QStringList ids;
        for (const ChatMessage& message : list)
            ids << message.id;
        return ids;
    }

    MessageService messages{config};
    ChannelService channels{config};
    ReadStateService readState{config};
    ProfileService profiles{config};
    BotService bots{BotService::clientsOf(config)};
    ServerService servers{serverClients()};
    RoleService roles{config};
    IdleEmojiWarmUp warmUp;
    int sounds = 0;

private:
    ServerService::Clients serverClients() {
        ServerService::Clients made = ServerService::clientsOf(config);
        made.profiles = &profiles;
        made.bots = &bots;
        return made;
    }
    static void forgetCaches() {
        ChannelMessagesCache::instance().reset();
        CacheManager::instance().clearAll();
        ChatMemberTables::forgetAll();
    }
};

} // namespace belmiq::testing
