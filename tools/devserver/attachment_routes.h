#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// "/uploads": a channel attachment of a member who may attach files there, answered with its
// address; "/attachments/<key>": the stored file.
void addAttachmentRoutes(const RouteContext& c);

} // namespace belmiq::devserver
