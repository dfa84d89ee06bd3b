#pragma once

class QObject;

namespace belmiq {

class TokenManager;

// What the views of one signed-in session cached in memory: the channels' messages (failed
// sends among them), the cached profiles, member overlays and role colours, and the member
// tables of the open community. None of it may show to the account that signs in next, so it
// is forgotten whenever `tokens` reports the session ended, while `context` lives. A session
// the server ended keeps its account's channel messages, so that what the user could not send
// is there again after signing in; no other account sees them.
void forgetSessionCachesOnSignOut(TokenManager& tokens, QObject* context);

} // namespace belmiq
