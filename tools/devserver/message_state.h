#pragma once

#include "tools/devserver/demo_state.h"
#include "tools/devserver/http_helpers.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace belmiq::devserver {

// The community's messages in sending order, their edit histories, the users' own pins and
// the moderation time-outs that stop a member from sending.
struct MessageState {
    struct Stored {
        qint64 seq; // grows with every message; read positions refer to it
        Json message;
        Json edits = Json::array();
    };

    std::vector<Stored> messages;
    QHash<QString, QStringList> personalPins; // by user id, oldest first
    // By user id: {"until": ISO 8601 time, "reason": text}.
    Json timeouts = Json::object();
    // By user id, the times of their sends within the last minute, for the spam guard.
    QHash<QString, QList<QDateTime>> recentSends;
    qint64 nextSeq = 1;
    // While set, channel pages are worked out when asked for but answered only when a test
    // releases them, to stand for a page still on its way.
    bool holdPages = false;
    std::vector<HeldAnswer> heldPages;

    Stored* find(const QString& id);
    // Oldest first.
    QList<const Stored*> inChannel(const QString& channelId) const;
    // The time-out of a user that has not ended yet.
    std::optional<Json> activeTimeout(const QString& userId) const;
    // Counts a send of the user at `now`; how many they made in the minute up to it.
    int countSend(const QString& userId, const QDateTime& now);
};

} // namespace belmiq::devserver
