#pragma once

#include "core/api/api_client.h"
#include "core/services/message_service.h"
#include "core/services/read_state_service.h"
#include "core/services/role_service.h"
#include "core/services/voice_presence_service.h"
#include "features/channels/services/channel_list_controller.h"
#include "features/channels/services/channel_snapshot_cache.h"
#include "features/servers/providers/server_providers.h"
#include "tests/support/two_communities_fixture.h"
#include "tests/support/wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace belmiq::testing {

// The core server and two community servers that accept its sessions; the app's user is
// signed in with community 0 selected. A channel column runs over this test's own services.
class ChannelListTest : public TwoCommunitiesTest {
protected:
    void SetUp() override {
        TwoCommunitiesTest::SetUp();
        ServerProviders::setInstance(&providers);
        community(0).state().members[ownId()] = {{"user_id", ownId()}, {"nickname", "Captain"}};
        awaitTask(config.setCurrentCommunityBaseUrl(communityUrl(0)));
    }

    void TearDown() override {
        column.reset();
        const auto quiet = [&] {
            for (const auto& community : communities)
                if (config.apiClientFor(community->url().toString())->requestsInFlight() > 0)
                    return false;
            return config.communityApi()->requestsInFlight() == 0;
        };
        EXPECT_TRUE(waitUntil(quiet));
        ServerProviders::setInstance(nullptr);
        TwoCommunitiesTest::TearDown();
    }

    devserver::DevServer& community(int index) { return *communities[size_t(index)]; }

    ChannelListServices services() {
        return {config, channels, servers, messages, readState, presence, mentions, *tokens, cache,
                [this] { ++sounds; }};
    }
    // What the shell passes for server `id`, with nothing selected.
    static ChannelListInputs inputsFor(const QString& id, std::optional<QString> username = std::nullopt) {
        ChannelListInputs inputs;
        inputs.server.id = id;
        inputs.server.ownerId = QStringLiteral("someone-else");
        inputs.username = std::move(username);
        return inputs;
    }
    // Starts the column and waits for its first load (with the unread fetch after it).
    ChannelListController& startColumn(ChannelListInputs inputs) {
        column = std::make_unique<ChannelListController>(std::move(inputs), services());
        column->start();
        EXPECT_TRUE(waitUntil([&] { return column->loadsCompleted() == 1; }));
        EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
        return *column;
    }

    // Another user of the community, signed in on the core server; gives its access token.
    QString signInPeer(const QString& email) {
        return jsonToQString(server->auth().signIn(email)["access_token"]);
    }
    // Posts as that user and waits until the app's community socket received the message.
    void postAs(const QString& token, const QString& channelId, const QString& content,
                const QString& attachmentUrl = {}) {
        int arrived = 0;
        const QMetaObject::Connection counting = QObject::connect(
            config.communityWs()->on(QStringLiteral("new_message")), &WsEventChannel::event, [&](const Json&) { ++arrived; });
        QNetworkRequest request(QUrl(communityUrl(0) + QStringLiteral("/channels/") + channelId + QStringLiteral("/messages")));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        Json body = {{"content", content.toStdString()}};
        if (!attachmentUrl.isEmpty())
            body["attachment_url"] = attachmentUrl.toStdString();
        QNetworkReply* reply = network.post(request, serializeJson(body));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        reply->deleteLater();
        EXPECT_TRUE(waitUntil([&] { return arrived == 1; }));
        QObject::disconnect(counting);
    }

    MessageService messages{config};
    ReadStateService readState{config};
    VoicePresenceService presence{config};
    ChannelSnapshotCache cache;
    RoleService roles{config};
    // The column reads the members through these, over this test's services.
    ServerProviders providers{servers, roles};
    QNetworkAccessManager network;
    int sounds = 0;
    std::unique_ptr<ChannelListController> column;
};

} // namespace belmiq::testing
