#pragma once

#include "tools/devserver/demo_state.h"
#include "tools/devserver/held_answer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

namespace belmiq::devserver {

// The messages of direct conversations, kept exactly as the senders' clients sent their
// bodies: a sealed body stays sealed, and the server never sees its text.
struct DmState {
    // By conversation id, oldest first: {"id", "conversation_id", "sender_id", "content" or
    // "content_enc" and "enc_v", "client_msg_id", "attachment_key", "attachment_url",
    // "forwarded", "reply_to_id", "created_at", "edited_at", "deleted_at", "kind"}.
    QHash<QString, QList<Json>> messages;
    // By message id: [{"emoji", "count", "user_ids"}].
    QHash<QString, Json> reactions;
    qint64 nextMessage = 0;
    // How many of the next sends answer 500.
    int sendFailures = 0;
    // While set, message pages are worked out when asked for but answered only when a test
    // releases them, to stand for a page still on its way.
    bool holdPages = false;
    std::vector<HeldAnswer> heldPages;
};

} // namespace belmiq::devserver
