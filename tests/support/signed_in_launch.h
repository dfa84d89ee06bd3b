#pragma once

#include "core/utils/json.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <memory>

namespace belmiq::testing {

// A client process of the app, started with `environment` on top of this process's, asked to
// sign in as `username`, showing `displayName` to the others, with `profile`'s fields in its
// profile from the start; ready() tells when its home screen shows.
inline std::unique_ptr<DriverProcess> launchSignedIn(devserver::DevServer& server, const QString& username,
                                                     const QString& displayName,
                                                     const QStringList& environment = {},
                                                     const Json& profile = Json::object()) {
    const QString email = username + QStringLiteral("@example.com");
    const Json pair = server.auth().signIn(email);
    const std::string id = server.auth().accountIdByEmail(email).value_or(QString()).toStdString();
    server.state().profiles[id] = {{"username", username.toStdString()},
                                   {"display_name", displayName.toStdString()}};
    server.state().profiles[id].update(profile);
    auto client = std::make_unique<DriverProcess>(DriverProcess::appDriver(), server.url(), environment);
    client->command(QStringLiteral("signin %1 %2")
                        .arg(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    return client;
}

} // namespace belmiq::testing
