#pragma once

#include <QHttpServer>

namespace belmiq::devserver {

class ApiRoutes;
class AuthModule;
class EventHub;

// Endpoints under "/_test/" that let a test drive a devserver running as its own process:
//   POST /_test/push          body: the event       -> {"delivered": n}
//   POST /_test/drop-sockets                         -> {"dropped": n}
//   POST /_test/sockets       {"frozen": bool}      -> {"dropped": n}: frozen closes every socket
//                             and each new one after its greeting, until unfrozen
//   POST /_test/refresh       {"refuse", "throttle", "retry_after", "delay_ms"} (each optional)
//   POST /_test/starting      {"count", "retry_after"}
//   POST /_test/token-lifetime {"seconds"}
//   GET  /_test/stats                                -> request counts, refreshes, sockets
//   any  /_test/echo          -> the method, query, headers and body as received
void addTestControlRoutes(QHttpServer& http, AuthModule& auth, ApiRoutes& api, EventHub& events);

} // namespace belmiq::devserver
