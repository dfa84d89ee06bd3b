#pragma once

#include "tools/devserver/demo_state.h"
#include "tools/devserver/held_answer.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace belmiq::devserver {

// Each user's read position per channel and notification levels of channels and of the server.
struct ReadState {
    // User id -> channel id -> the seq of the last message read (none read: absent).
    QHash<QString, QHash<QString, qint64>> lastRead;
    QHash<QString, QSet<QString>> mutedChannels;        // by user id
    QHash<QString, QSet<QString>> mentionsOnlyChannels; // by user id
    QSet<QString> serverMuted;                          // user ids
    QSet<QString> serverMentionsOnly;                   // user ids
    // While set, each read of a server level ("/server/mute", "/server/mentions-only") is
    // answered with the level as it stood when it was read, but only once a test lets it go
    // (releaseHeldAnswers): a slow answer that the user's own change overtakes.
    bool holdServerLevels = false;
    std::vector<HeldAnswer> heldServerLevels;
};

// Whether a message's text calls the user: "@everyone", "@" + the user's id, or "@" + the
// user's display name, in any case.
bool mentionsUser(const DemoState& demo, const Json& message, const QString& userId);

} // namespace belmiq::devserver
