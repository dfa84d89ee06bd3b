/*
 * Answers the update channel's method calls in place of the platform runner, using answers a test
 * sets in the public fields. The constructor registers the handler and the destructor removes it,
 * so the channel does not keep a pointer to a dead object. Calls are logged by name, and a
 * download stays open until finishDownload() completes it.
 */
#pragma once

#include "core/services/store_update_service.h"
#include "core/utils/clock.h"
#include "engine/plugin_registrar.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

#include <optional>

namespace belmiq::testing {

// The runner's side of "belmiq/store_update", scripted by the test.
class FakeStoreRunner {
public:
    FakeStoreRunner() {
        engine::PluginRegistrar::instance().setMethodHandler(
            QString::fromLatin1(StoreUpdateService::kChannel),
            [this](const engine::MethodCall& call, engine::MethodResult result) { handle(call, std::move(result)); });
    }
    ~FakeStoreRunner() {
        engine::PluginRegistrar::instance().removeChannel(QString::fromLatin1(StoreUpdateService::kChannel));
    }

    int calls(const QString& method) const { return int(log.count(method)); }
    // Answers the download the controller is waiting for.
    void finishDownload(const QVariant& answer) {
        // ASSERT_TRUE leaves only this function, so the calling test runs on after the failure.
        ASSERT_TRUE(heldDownload);
        heldDownload->success(answer);
        heldDownload.reset();
    }

    QVariant checkAnswer = QVariantMap{{"available", false}, {"mandatory", false}};
    bool checkNotImplemented = false;
    QVariant progressAnswer = QVariantMap{{"phase", 0}, {"progress", 0.0}};
    QVariant installAnswer = true;
    QStringList log;
    QList<qint64> checkTimes;
    std::optional<engine::MethodResult> heldDownload;

private:
    void handle(const engine::MethodCall& call, engine::MethodResult result) {
        log << call.method;
        if (call.method == QLatin1String("checkForUpdates")) {
            // Taken from the shared Clock, so a test with a manual clock can compare exact check
            // times.
            checkTimes << Clock::instance().monotonicMs();
            if (checkNotImplemented)
                result.notImplemented();
            else
                result.success(checkAnswer);
        } else if (call.method == QLatin1String("downloadUpdate")) {
            // Held so a test can look at the state in mid-download. A second download before
            // finishDownload() replaces the held result.
            heldDownload = std::move(result);
        } else if (call.method == QLatin1String("getUpdateProgress")) {
            result.success(progressAnswer);
        } else if (call.method == QLatin1String("installUpdate")) {
            result.success(installAnswer);
        }
    }
};

} // namespace belmiq::testing
