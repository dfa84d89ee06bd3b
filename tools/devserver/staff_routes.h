#pragma once

#include "tools/devserver/area_routes.h"

#include <QSet>

namespace belmiq::devserver {

// The staff tools of the core server, open to staff only (403 for everyone else):
//   GET /admin/me; GET /admin/users/{id};
//   POST /admin/users/{id}/reset-display-name, .../reset-avatar;
//   PATCH /admin/users/{id}/ban {"banned", "reason"}: 409 "CANNOT_BAN_SELF" or
//   "CANNOT_BAN_STAFF"; PATCH /admin/bots/{id}/public-listing-ban and
//   /admin/servers/{id}/public-listing-ban {"banned", "reason"}.
class StaffRoutes : public AreaRoutes {
public:
    using AreaRoutes::AreaRoutes;

    void addRoutes(QHttpServer& http) override;

    QSet<QString> staff;
    // By user id: the staff view of the user ("username", "display_name", "banned_at", ...).
    Json users = Json::object();
    // By bot or server id: {"banned", "reason"}.
    Json listingBans = Json::object();
};

} // namespace belmiq::devserver
