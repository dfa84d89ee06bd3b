#pragma once

#include "tests/support/signed_in_launch.h"

#include <gtest/gtest.h>
#include <memory>

namespace belmiq::testing {

// A client of the app signed in as `username`, showing `displayName` to the others, on its
// home screen.
inline std::unique_ptr<DriverProcess> signedInClient(devserver::DevServer& server, const QString& username,
                                                     const QString& displayName) {
    auto client = launchSignedIn(server, username, displayName);
    EXPECT_TRUE(client->ready()) << client->log().toStdString();
    return client;
}

} // namespace belmiq::testing
