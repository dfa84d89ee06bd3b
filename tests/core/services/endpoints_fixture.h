#pragma once

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/utils/pending_network_work.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/wait.h"

namespace belmiq::testing {

// The transport fixture with the test's own endpoints, whose core server is the fixture's
// devserver; leaves core mode and no environment behind.
class EndpointsTest : public TransportTest {
protected:
    void TearDown() override {
        // Work the test started without waiting (an accent sync after a profile read) must end
        // on this test's clock and server, and whoever waits for a shared answer must have gone
        // on with it before the test's services go.
        const std::shared_ptr<ApiClient> core = config.coreApi();
        waitUntil([&] { return (!core || core->requestsInFlight() == 0) && PendingNetworkWork::count() == 0; });
        Env::instance().clear();
        AppModeController::exitToCore();
        TransportTest::TearDown();
    }

    void initEndpoints() {
        Env::instance().loadFromText("CORE_SERVER_URL=" + baseUrl() + "\n");
        awaitTask(config.initApiClients());
    }
    std::string ownId() const { return tokens->currentUserId().value_or(QString()).toStdString(); }

    ApiConfig config;
};

} // namespace belmiq::testing
