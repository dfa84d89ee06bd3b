#pragma once

#include "core/api/certificate_pinning.h"
#include "core/api/trust_store.h"
#include "core/config/app_mode_controller.h"
#include "core/services/rivovur_service.h"
#include "core/services/rivovur_server_store.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QDialog>

namespace belmiq::testing {

// The devserver as a self-hosted server, with this test's own bookmarks and certificate pins.
class SelfHostedFixture : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        RivovurServerStore::setInstance(&store);
        TrustStore::setInstance(&trust);
        if (tls())
            installCertificatePinning();
    }
    void TearDown() override {
        // A sign-in switched the process into self-hosted mode with this server's socket.
        if (AppModeController::current() == AppMode::rivovur)
            QCoro::waitFor(RivovurService::exitToCore());
        TrustStore::setInstance(nullptr);
        RivovurServerStore::setInstance(nullptr);
        TransportTest::TearDown();
    }
    devserver::DevServerOptions serverOptions() const override {
        devserver::DevServerOptions options;
        options.selfHosted = true;
        options.tls = tls();
        return options;
    }
    virtual bool tls() const { return false; }
    devserver::SelfHostedSettings& settings() { return server->selfHosted().settings(); }
    // The host and port a certificate pin is kept under.
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(server->port()); }

    // The shown dialog of type D, once it is there.
    template <typename D>
    static D* shownDialog(const char* objectName = nullptr) {
        D* found = nullptr;
        waitUntil([&found, objectName] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<D*>(widget);
                    dialog && dialog->isVisible() && (!objectName || dialog->objectName() == objectName))
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }

    RivovurServerStore store;
    TrustStore trust;
};

} // namespace belmiq::testing
