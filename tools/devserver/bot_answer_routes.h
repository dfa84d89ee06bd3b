#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// The bot's side of interactions, for the bots that tests play: a bot signed in as its own user
// answers an interaction it received ("interaction_create") with POST "/interactions/<id>/respond":
//
//   {"type": "deferred"}                      the answer comes later; the invoker keeps waiting
//   {"type": "message", content, embeds, components}
//                                             a public message in the interaction's channel
//                                             ("new_message" to its viewers)
//   {"type": "update", content, embeds, components}
//                                             edits the bot's message the interaction came from
//                                             ("message_updated" to its viewers)
//   {"type": "ephemeral", content, embeds, components, modal}
//                                             an answer only the invoker can read
//   {"type": "modal", modal}                  a form for the invoker: an ephemeral answer
//                                             holding the form alone
//
// Every answer but "deferred" settles the interaction as responded. A bot sets its slash commands
// with PUT "/bots/<id>/commands" {"commands": [...]}, which sends "bot_commands_updated".
void addBotAnswerRoutes(const RouteContext& context);

} // namespace belmiq::devserver
