/*
 * Gives the tabletop tests a base class that builds the services and providers on the community
 * fixture's configuration and makes its message service the shared instance for the length of a
 * test. The helpers work directly on the dev server's state, so a test can set up channels and
 * characters, or look at stored messages, without sending requests.
 */
#pragma once

#include "core/models/channel.h"
#include "core/services/message_service.h"
#include "core/services/profile_service.h"
#include "features/dnd/providers/tabletop_providers.h"
#include "features/dnd/services/character_service.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/community_state.h"

namespace belmiq::testing {

// A community with the game channel "g1", whose game master is `gmId` (the app's user unless
// the test says otherwise), and the tabletop's services over the test's endpoints.
class TabletopTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        MessageService::setInstance(&messages);
    }
    void TearDown() override {
        // The member dies with the test, so the shared pointer is cleared first; otherwise it
        // would be left dangling.
        MessageService::setInstance(nullptr);
        CommunityTest::TearDown();
    }

    void addGameChannel(const QString& id, const QString& gmId) {
        Json channel = {{"id", id},      {"name", id}, {"type", "game"}, {"visibility", "public"},
                        {"position", 6}, {"topic", ""}};
        // An empty gmId leaves the key out, which gives a game channel without a game master.
        if (!gmId.isEmpty())
            channel["game_dm_user_id"] = gmId;
        state().channels.channels.push_back(channel);
    }
    // An unknown id gives a default Channel, not a failure.
    Channel gameChannel(const QString& id) {
        for (const Json& channel : state().channels.channels)
            if (channel.value("id", std::string()) == id.toStdString())
                return Channel::fromJson(channel);
        return {};
    }
    // A character straight into the server's state.
    QString seedCharacter(const QString& channelId, const QString& owner, const QString& name,
                          const Json& data) {
        // Taking the number from the server's own counter keeps seeded ids distinct from each
        // other.
        const QString id = QStringLiteral("chr-seed-%1").arg(state().tabletop.nextId++);
        state().tabletop.characters.push_back({{"id", id},
                                               {"channel_id", channelId},
                                               {"owner_user_id", owner},
                                               {"name", name},
                                               {"avatar_url", ""},
                                               {"data", data},
                                               {"schema_version", 1},
                                               {"updated_at", "2026-01-01T00:00:00.000Z"}});
        return id;
    }
    QList<Json> messagesIn(const QString& channelId) {
        QList<Json> found;
        for (const auto& stored : state().messages.messages)
            if (stored.message.value("channel_id", std::string()) == channelId.toStdString())
                found << stored.message;
        return found;
    }

    // Members are built in this order, and later ones take earlier ones as arguments, so the order
    // must stay.
    ProfileService profiles{config};
    MessageService messages{config};
    CharacterService characterService{config, profiles};
    EncounterService encounterService{config};
    // The socket is looked up when the function is called, not when the providers are built.
    TabletopProviders providers{characterService, encounterService, [this] { return config.communityWs(); }};
};

} // namespace belmiq::testing
