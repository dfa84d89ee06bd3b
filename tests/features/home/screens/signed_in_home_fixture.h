#pragma once

#include "core/api/api_config.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/services/draft_store.h"
#include "core/services/pending_share_inbox.h"
#include "core/utils/pending_network_work.h"
#include "features/auth/screens/auth_gate.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/home/models/home_state.h"
#include "features/home/screens/home_screen.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/left_panel_actions.h"
#include "features/home/widgets/centre/centre_pane.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/wait.h"
#include "tools/devserver/route_context.h"

#include <QApplication>
#include <memory>

namespace belmiq::testing {

// The app as a signed-in user meets it: the sign-in gate shows the home screen over the
// process's own services, on a devserver that serves the demo community "s1" itself, with the
// text channels "c1" and "c3".
class SignedInHomeTest : public ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // Before the app's sound service is made: it keeps the sink it was made with.
        SoundSink::setInstance(&sounds);
        coreServer().openDemoCommunity();
        Json& channels = coreServer().community().channels.channels;
        if (!coreServer().community().channels.find("c3"))
            channels.push_back({{"id", "c3"},
                                {"server_id", "s1"},
                                {"name", "random"},
                                {"type", "text"},
                                {"visibility", "public"},
                                {"position", 2},
                                {"category_id", nullptr},
                                {"topic", ""}});
        keptServers = coreServer().state().servers;
        keptChannels = channels;
        keptCommunityServerId = coreServer().state().communityServerId;
        static int accounts = 0;
        userId = signIn(QStringLiteral("home.%1@example.com").arg(++accounts));
        preferences.setString(QStringLiteral("selectedServerId"), QStringLiteral("s1"));
        // As the boot does once the endpoints are made: the community is served by the core
        // server itself, so the selection keeps this socket.
        for (WsClient* socket : sockets())
            QCoro::waitFor(socket->connect());
    }
    void TearDown() override {
        gate.reset();
        for (WsClient* socket : sockets())
            socket->disconnect();
        // The home's own work still out (unread counts, profile reads) goes on with this case's
        // session and preferences when its answer comes, so the case ends once it has.
        EXPECT_TRUE(waitUntil([] { return PendingNetworkWork::count() == 0; }));
        waitUntil([] { return false; }, 50); // deferred cache writes and deleteLater
        DraftStore::instance().clearAll();
        PendingShareInbox::instance().clear();
        SoundSink::setInstance(nullptr);
        // The next suites meet the servers and channels this case found, whatever it deleted, and
        // the community served as the server it served.
        coreServer().state().servers = keptServers;
        coreServer().community().channels.channels = keptChannels;
        coreServer().state().communityServerId = keptCommunityServerId;
        ProcessCoreTest::TearDown();
    }

    // Shows the gate and waits until the chat of `channelId` has loaded.
    ChatView* showHome(const QString& channelId = QStringLiteral("c1")) {
        gate = std::make_unique<AuthGate>();
        gate->resize(1280, 800);
        gate->show();
        return chatOf(channelId);
    }
    // The visible window of type D, named `name` when one is given.
    template <typename D> static D* shownWindow(const QString& name = QString()) {
        D* found = nullptr;
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<D*>(widget);
                    dialog && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name))
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
    static QList<WsClient*> sockets() {
        return {ApiConfig::instance().coreWs(), ApiConfig::instance().communityWs()};
    }
    HomeScreen& home() const { return *gate->findChild<HomeScreen*>(); }
    CentrePane& centre() const { return *gate->findChild<CentrePane*>(); }
    // The shown chat view once it is the one of `channelId` and has loaded.
    ChatView* chatOf(const QString& channelId) const {
        ChatView* chat = nullptr;
        waitUntil([&] {
            chat = gate->findChild<CentrePane*>() ? centre().chatView() : nullptr;
            return chat && chat->channelId() == channelId && !chat->isLoading();
        });
        return chat && chat->channelId() == channelId ? chat : nullptr;
    }
    static ComposerField* composerOf(ChatView* chat) {
        return chat->findChild<MessageInput*>("channel_composer")->field();
    }
    // Selects a channel of the open server as its row in the channel column does.
    void selectChannel(const QString& channelId) {
        const std::optional<Channel> channel = channelOfServer(channelId);
        ASSERT_TRUE(channel) << channelId.toStdString();
        QCoro::waitFor(home().leftPanelActions().selectChannel(*channel));
    }
    std::optional<Channel> channelOfServer(const QString& channelId) const {
        const Json* stored = coreServer().community().channels.find(channelId);
        if (!stored)
            return std::nullopt;
        return Channel::fromJson(*stored);
    }
    // A message stored straight into the community; its id.
    static QString seedMessage(const QString& channelId, const QString& content, const Json& extra = Json::object()) {
        devserver::MessageState& stored = coreServer().community().messages;
        const qint64 seq = stored.nextSeq++;
        const QString id = QStringLiteral("seed-%1").arg(seq);
        Json message = {{"id", id},
                        {"channel_id", channelId},
                        {"author_id", "u-ada"},
                        {"content", content},
                        {"created_at", devserver::nextTimestamp()}};
        message.update(extra);
        stored.messages.push_back({seq, message});
        return id;
    }

    QString userId;
    Json keptServers;
    Json keptChannels;
    QString keptCommunityServerId;
    CountingSoundSink sounds;
    std::unique_ptr<AuthGate> gate;
};

} // namespace belmiq::testing
