#pragma once

#include "tools/devserver/demo_state.h"

#include <QString>
#include <optional>

namespace belmiq::devserver {

// Hosted servers by id: {"owner_id", "status" (the status record), "export" (the ticket;
// a default one when absent), "sequence" (optional: [{"at": seconds on the hosting clock,
// "status": the record from then on}], which then stands in for "status")}.
struct HostingState {
    // How long each step of a new server's build takes on the hosting clock.
    static constexpr qint64 kStepSeconds = 5;

    Json servers = Json::object();
    // The plan catalogue of "/hosting/plans", from small to large.
    Json catalog = {{"enabled", true},
                    {"base_domain", "127.0.0.1"},
                    {"plans", Json::array({{{"size", "small"}, {"recommended_members", 50}},
                                           {{"size", "medium"}, {"recommended_members", 250}},
                                           {{"size", "large"}, {"recommended_members", 1000}}})}};
    // Where the hosting clock stands once a test has moved it; the wall clock until then.
    std::optional<qint64> clockAt;

    // Seconds since 1970 on the hosting clock.
    qint64 now() const;
    // Moves the hosting clock on; from then on only tests move it.
    void advance(qint64 seconds);
    // The status record of a hosted server as it stands now.
    Json statusOf(const Json& hosted) const;
    // Starts the build of a new hosted server of `ownerId` named `name`, served at `url`: the
    // pool, the container and the address one step apart, then the server starting, then running.
    void startBuild(const QString& serverId, const QString& ownerId, const QString& name, const QString& url);
};

// The hosting status has come to a running server that answers.
bool isOnline(const Json& status);

} // namespace belmiq::devserver
