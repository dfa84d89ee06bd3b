#pragma once

#include "core/services/channel_service.h"
#include "core/services/message_service.h"
#include "core/services/profile_service.h"
#include "core/services/read_state_service.h"
#include "core/services/server_service.h"
#include "features/chat/providers/message_provider.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/route_context.h"

#include <memory>

namespace belmiq::testing {

// A chat view of a community channel with its composer, over the test's own services; the
// community's channels "c1" and "c2" exist.
class ChatViewServicesTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        ChannelMessagesCache::instance().reset();
        addTextChannel("c1");
        addTextChannel("c2");
    }
    void TearDown() override {
        waitUntil([] { return false; }, 20); // deferred cache writes and deleteLater
        ChannelMessagesCache::instance().reset();
        CommunityTest::TearDown();
    }

    // Opened and loaded, with a composer.
    std::unique_ptr<ChatView> open(const QString& channelId) {
        ChatViewParams params;
        params.channel = {{"id", channelId}, {"name", channelId}, {"type", "text"}};
        params.serverId = "s1";
        params.onToggleThreads = [] {};
        ChatViewServices services{.messages = &messages,
                                  .channels = &channels,
                                  .readState = &readState,
                                  .profiles = &profiles,
                                  .servers = &servers,
                                  .endpoints = &config,
                                  .playNewMessageSound = [this] { ++sounds; }};
        auto view = std::make_unique<ChatView>(std::move(params), services);
        view->resize(1000, 700);
        input = new MessageInput(MessageInput::Host::channel);
        view->setComposer(input);
        view->show();
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        return view;
    }

    // Types `text` and presses send.
    void type(const QString& text) {
        input->field()->setText(text);
        input->send();
    }
    QString composerText() const { return input->field()->text(); }

    // The contents the community stored for a channel, oldest first.
    QStringList storedContents(const QString& channelId) {
        QStringList contents;
        for (const devserver::MessageState::Stored& stored : state().messages.messages)
            if (stored.message.value("channel_id", "") == channelId.toStdString())
                contents << QString::fromStdString(stored.message.value("content", ""));
        return contents;
    }
    int sendRequests(const QString& channelId) { return requests("POST /channels/" + channelId + "/messages"); }

    static QStringList contentsOf(const QList<ChatMessage>& list) {
        QStringList contents;
        for (const ChatMessage& message : list)
            contents << message.content;
        return contents;
    }
    static QStringList idsOf(const QList<ChatMessage>& list) {
        QStringList ids;
        for (const ChatMessage& message : list)
            ids << message.id;
        return ids;
    }
    // "pending", "failed" or "sent" for each message.
    static QStringList statesOf(const QList<ChatMessage>& list) {
        QStringList states;
        for (const ChatMessage& message : list)
            states << (message.isPending ? "pending" : message.isFailed ? "failed" : "sent");
        return states;
    }

    MessageService messages{config};
    ChannelService channels{config};
    ReadStateService readState{config};
    ServerService servers{ServerService::clientsOf(config)};
    ProfileService profiles{config};
    MessageInput* input = nullptr;
    int sounds = 0;
};

} // namespace belmiq::testing
