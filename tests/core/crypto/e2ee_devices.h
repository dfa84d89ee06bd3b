/*
 * Gives the encryption tests an in-process devserver and devices that sign in to it as separate
 * clients. The server belongs to the fixture, while a device owns its files, keyring, session and
 * encryption objects. The process holds one set of installed instances, so the device on which
 * `use` ran last is the one in effect. Making or enrolling a device switches to it, so a test
 * calls `use` again before going back to another one.
 */
#pragma once

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/env.h"
#include "core/crypto/attachment_cache.h"
#include "core/crypto/conversation_key_store.h"
#include "core/crypto/dm_crypto.h"
#include "core/crypto/e2ee_service.h"
#include "core/crypto/identity_pin_store.h"
#include "core/services/keys_api.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "tests/core/api/await_task.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace belmiq::testing {

// One user's device: its own preferences, keyring, session, endpoints and encryption objects.
// `use` installs its preferences, keyring and session as the process's, as the transport reads them.
struct E2eeDevice {
    void use() {
        Preferences::setInstance(&preferences);
        SecureStorage::setInstance(&secure);
        TokenManager::setInstance(&tokens);
    }
    void start(devserver::DevServer& server, const QString& email) {
        use();
        awaitTask(config.initApiClients());
        const Json pair = server.auth().signIn(email);
        QCoro::waitFor(tokens.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    }
    QString id() const { return tokens.currentUserId().value_or(QString()); }

    // Members are built from top to bottom and destroyed in reverse, so their order matters: the
    // files need `dir`, `environment` holds the addresses of members above it, and the encryption
    // objects take what stands before them.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
    Preferences pinFile{dir.filePath("identity_pins.json")};
    Preferences keyRowFile{dir.filePath("conversation_keys.json")};
    MemorySecureStorage secure;
    TokenManager tokens;
    ApiConfig config;
    E2eeEnvironment environment{&config, &tokens, &preferences, &secure, &pinFile, &keyRowFile};
    KeysApi keys{config};
    SecureKeyStore vault{environment};
    IdentityPinStore pins{environment};
    E2eeService service{environment, keys, vault, pins};
    ConversationKeyStore convKeys{environment, keys, pins, service};
    DmCrypto dmCrypto{service, convKeys};
    AttachmentCache attachments{config, service};
};

// A devserver with encryption switched on, and devices of its users.
class E2eeDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to listen first, since its url goes into the environment text.
        ASSERT_TRUE(server.listen());
        Env::instance().loadFromText("CORE_SERVER_URL=" + server.url().toString() + "\nE2EE_ENABLED=true\n");
    }
    void TearDown() override {
        Env::instance().clear();
        // Devices are locals of a test body and are already destroyed here, so the installed
        // pointers must be cleared before the next test.
        TokenManager::setInstance(nullptr);
        SecureStorage::setInstance(nullptr);
        Preferences::setInstance(nullptr);
    }
    std::unique_ptr<E2eeDevice> device(const QString& email) {
        // Made on the heap because `environment` points at sibling members, whose addresses must
        // stay put when the owner is moved.
        auto made = std::make_unique<E2eeDevice>();
        made->start(server, email);
        return made;
    }
    // Enrols the device's user and answers the recovery phrase.
    QString enrol(E2eeDevice& d, bool rotate = false) {
        d.use();
        std::optional<PendingEnrollment> pending = d.service.beginEnrollment();
        EXPECT_TRUE(pending.has_value());
        const EnrollResult result = awaitTask(d.service.completeEnrollment(*pending, rotate));
        EXPECT_EQ(int(result.outcome), int(EnrollOutcome::ok));
        return result.phrase;
    }
    int requests(const QString& label) { return server.api().requestCount(label); }

    devserver::DevServer server;
};

} // namespace belmiq::testing
