#pragma once

#include "tools/devserver/key_directory_state.h"

#include <QHttpServer>

namespace belmiq::devserver {

class ApiRoutes;
class RoleEvents;

// The key directory of the core server: "/keys/identity", "/keys/devices", "/keys/backup",
// "/keys/opt-out", "/keys/users" and "/dm/conversations/<id>/keys". Conversation keys are
// kept per epoch with the first writer winning; a new epoch is announced to the other
// participants as "e2ee_key_added", a replaced identity to its owner's contacts as
// "e2ee_identity_changed".
void addKeyDirectoryRoutes(QHttpServer& http, ApiRoutes& api, const RoleEvents& events, KeyDirectoryState& keys);

} // namespace belmiq::devserver
