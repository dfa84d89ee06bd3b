/*
 * Sets up three signed-in users on one test server, with a conversation between Alice and Bob
 * already made. Each has a device, services and a connected socket, and the types of the events a
 * socket receives are gathered by email in one log. Whoever acts for a user calls use() on that
 * user's device first, as send does; join leaves the user it has just made in use.
 */
#pragma once

#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/services/dm_service.h"
#include "core/services/profile_service.h"
#include "core/utils/pending_network_work.h"
#include "tests/core/crypto/e2ee_devices.h"
#include "tests/support/wait.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace belmiq::testing {

// One signed-in user with a connected core socket and a direct-message service of their own.
struct DmUser {
    // Declared first and so destroyed last: the message service below holds pointers into this
    // device. Moving a DmUser moves only the owning pointers, so those addresses stay good.
    std::unique_ptr<E2eeDevice> device;
    std::unique_ptr<DMService> dms;
    std::unique_ptr<ProfileService> profiles;
    QStringList events; // the types of every core event this user's socket received

    QString id() const { return device->id(); }
};

// Alice and Bob (both enrolled) and Carol (signed in, not in their conversation).
class DmPairTest : public belmiq::testing::E2eeDevicesTest {
protected:
    void SetUp() override {
        E2eeDevicesTest::SetUp();
        alice = join("alice@example.com", true);
        bob = join("bob@example.com", true);
        carol = join("carol@example.com", false);
        // Carol joined last and her device is in use, so Alice's has to be chosen again before the
        // request.
        alice.device->use();
        const std::optional<Conversation> made = awaitTask(alice.dms->getOrCreateConversation(bob.id()));
        ASSERT_TRUE(made.has_value());
        conversation = made->id;
    }
    void TearDown() override {
        // A request still out (a token refresh after a refusal) would resume on a gone device.
        waitUntil([] { return PendingNetworkWork::count() == 0; }, 2000);
        // The sockets are closed while the devices still exist and before the base class takes
        // down its part.
        for (DmUser* user : {&alice, &bob, &carol})
            user->device->config.coreWs()->disconnect();
        E2eeDevicesTest::TearDown();
    }
    DmUser join(const QString& email, bool enrolled) {
        DmUser user;
        user.device = device(email);
        if (enrolled)
            enrol(*user.device);
        server.state().profiles[user.id().toStdString()] = {
            {"username", email.section('@', 0, 0).toStdString()}};
        user.dms = std::make_unique<DMService>(user.device->config, &user.device->convKeys,
                                               &user.device->dmCrypto, &user.device->tokens);
        user.profiles = std::make_unique<ProfileService>(user.device->config);
        user.device->use();
        WsClient* socket = user.device->config.coreWs();
        QCoro::waitFor(socket->connect());
        // Writes to the fixture's log and not to the local user, which is moved out on return.
        // With the socket as context, the connection ends when the socket does.
        QObject::connect(socket, &WsClient::message, socket, [events = &eventLog, email](const Json& event) {
            (*events)[email] << QString::fromStdString(event.value("type", ""));
        });
        return user;
    }
    QStringList eventsOf(const char* email) const { return eventLog.value(QString::fromLatin1(email)); }
    SendOutcome send(DmUser& from, const QString& text, DmSendOptions options = {}) {
        from.device->use();
        // Each message gets a fresh id unless the test brings its own.
        if (!options.clientMsgId)
            options.clientMsgId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString partner = &from == &alice ? bob.id() : alice.id();
        return awaitTask(from.dms->sendMessage(text, conversation, partner, options));
    }
    // Joins everything the server stores for the conversation into one string, so a test can
    // search it for a text. It is empty if nothing is stored.
    QString storedCopy() {
        QString all;
        for (const Json& message : server.account().dm.messages.value(conversation))
            all += QString::fromStdString(message.dump());
        return all;
    }

    QHash<QString, QStringList> eventLog;
    DmUser alice;
    DmUser bob;
    DmUser carol;
    QString conversation;
};

} // namespace belmiq::testing
