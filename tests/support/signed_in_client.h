#pragma once

#include "core/utils/json.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>
#include <memory>

namespace belmiq::testing {

// A client of the app signed in as `username`, showing `displayName` to the others, on its
// home screen.
inline std::unique_ptr<DriverProcess> signedInClient(devserver::DevServer& server, const QString& username,
                                                     const QString& displayName) {
    const QString email = username + QStringLiteral("@example.com");
    const Json pair = server.auth().signIn(email);
    const std::string id = server.auth().accountIdByEmail(email).value_or(QString()).toStdString();
    server.state().profiles[id] = {{"username", username.toStdString()},
                                   {"display_name", displayName.toStdString()}};
    auto client = std::make_unique<DriverProcess>(DriverProcess::appDriver(), server.url());
    client->command(QStringLiteral("signin %1 %2")
                        .arg(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    EXPECT_TRUE(client->ready()) << client->log().toStdString();
    return client;
}

} // namespace belmiq::testing
