#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// What the home screen's chat view shows in `window`, read from what it paints; null while no
// chat is shown:
// {"channel": the id of the channel it shows (the key of its row in the channel list; two
//   channels may share a name), "messages": the message rows in view, oldest first: [{"key": the row's key
//   (its message id), "author": the name it stands under (a grouped message's is the name above it), "text":
//   its body as it can be read, "author_line": the other texts of its author line (badges, clan tag, time),
//   "hidden": the texts under spoiler covers, "hidden_at": [x, y] in the list ("message_list") of the first
//   cover, null for none, "edited": whether it carries the edited mark, "quote": the reply's quote,
//   {"author", "text"} or null, "reactions": {emoji: count} of its chips, "attachments": [{"kind": "image" or
//   "file", "url", "name"}] of its pictures and file cards, "buttons": its bot components' labels}],
//  "empty": the empty channel's welcome stands in the list's place, "typing": the typing strip, "notice": the
//  note above the composer, "strip": the running command's card above the composer ({"answer": the bot's
//  private answer, "texts": all the card reads}) or null, "timed_out": the time-out banner stands in the
//  composer's place, "replying": what the bar of the reply being written reads, "attachments": what the
//  composer's attachment chips read, "uploading": the send button gives way to a spinner, "hover_bar": the
//  labels of the hover bar's actions, empty while hidden, "suggestions": what the list of commands or
//  mentions over the composer reads}.
// An emoji is painted as a picture, so a chip's emoji and a picture's address are those the
// list's hit test names at the place they are painted, as the pointer would find them.
Json readChatScreen(QWidget& window);

// What the server message search panel beside the chat shows, null while it is not shown:
// {"query": the field's text, "status": the line under it, "shown": "searching", "not_searched",
//  "no_results" or "results", "groups": [{"key": channel id, "label", "count"}] and "hits":
//  [{"key": message id, "author", "time", "text", "marked": the texts painted as the query's
//  hits}] of the rows in view, top to bottom}.
Json readSearchPanel(QWidget& window);

} // namespace belmiq::testing
