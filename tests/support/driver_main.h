#pragma once

#include "tests/support/driver_side.h"
#include "tests/support/sealed_environment.h"

#include <QApplication>

#include <functional>

namespace belmiq::testing {

// The start every client process of a two-client test shares: offscreen unless the test names a
// display, a home, data and secrets of its own (two clients on one machine share nothing), and
// the devserver's address from the command line. `run` gets the address and gives the exit status.
inline int runDriverProcess(int argc, char** argv, const char* program,
                            const std::function<int(const QString& server)>& run) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SealedEnvironment sealed;
    QApplication application(argc, argv);
    const std::optional<QString> server = driverServerUrl(application, program);
    if (!server)
        return 2;
    return run(*server);
}

} // namespace belmiq::testing
