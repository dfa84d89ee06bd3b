#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// Abuse reports, signed in: POST "/reports" with "target_type", "target_id" and "reason"
// (texts, required), optional "details" and "context". A second report of one target by one
// user is refused with 409.
void addReportRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
