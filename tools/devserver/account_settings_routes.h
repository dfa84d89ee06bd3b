#pragma once

#include "tools/devserver/area_routes.h"

namespace belmiq::devserver {

// The account's settings on the core server:
//   GET /settings -> {"data": [{"key", "value"}]};  PUT /settings {"key", "value"};
//   DELETE /settings/{key};
//   GET /settings/voice/volumes -> {"data": [{"target_user_id", "volume"}]};
//   PUT /settings/voice/volumes {"target_user_id", "volume" (0..2)};
//   POST /feedback {"message", "category", "rating"?, ...}: a message under 40 characters
//   without a rating is refused with "too_short"; the first written feedback grants a reward.
class AccountSettingsRoutes : public AreaRoutes {
public:
    using AreaRoutes::AreaRoutes;

    void addRoutes(QHttpServer& http) override;

    // By user id: key -> value, and target user id -> volume.
    Json settings = Json::object();
    Json volumes = Json::object();
    // The bodies of "/feedback", with the sender under "user_id".
    Json feedback = Json::array();
};

} // namespace belmiq::devserver
