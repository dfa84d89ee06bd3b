#pragma once

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/services/device_settings_store.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "tests/core/api/await_task.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

namespace belmiq::testing {

// For services that use the process's own core client, which is made once per process: one
// devserver serves as the core server of every such test in this executable. Each test has
// its own preferences, device settings, secure storage and session store, and core mode.
class ProcessCoreTest : public ::testing::Test {
protected:
    static devserver::DevServer& coreServer() {
        static devserver::DevServer* server = [] {
            auto* made = new devserver::DevServer;
            made->listen();
            return made;
        }();
        return *server;
    }

    void SetUp() override {
        Preferences::setInstance(&preferences);
        SecureStorage::setInstance(&secure);
        TokenManager::setInstance(&tokens);
        DeviceSettingsStore::setInstance(&deviceSettings);
        if (!ApiConfig::instance().coreApi()) {
            Env::instance().loadFromText("CORE_SERVER_URL=" + coreUrl() + "\n");
            QCoro::waitFor(ApiConfig::instance().initApiClients());
        }
        ApiConfig::instance().setCoreDisabled(false);
        tokens.init(coreUrl());
    }
    void TearDown() override {
        // The process's services stay on this devserver; the later suites' sessions belong to
        // servers of their own, which this one would refuse (and each refusal refreshes them).
        ApiConfig::instance().setCoreDisabled(true);
        AppModeController::exitToCore();
        DeviceSettingsStore::setInstance(nullptr);
        TokenManager::setInstance(nullptr);
        SecureStorage::setInstance(nullptr);
        Preferences::setInstance(nullptr);
    }

    static QString coreUrl() { return coreServer().url().toString(); }
    // Signs a fresh account in; returns its id.
    QString signIn(const QString& email) {
        const Json pair = coreServer().auth().signIn(email);
        QCoro::waitFor(tokens.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
        return *tokens.currentUserId();
    }

    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
    DeviceSettingsStore deviceSettings{&preferences,
                                       std::make_unique<FileDeviceSettingsBlobs>(dir.filePath("device_settings"))};
    MemorySecureStorage secure;
    TokenManager tokens;
};

} // namespace belmiq::testing
