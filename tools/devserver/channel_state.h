#pragma once

#include "tools/devserver/demo_state.h"
#include "tools/devserver/held_answer.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace belmiq::devserver {

// The community's channels (threads among them: a thread names its parent channel) and
// channel categories.
struct ChannelState {
    Json channels = Json::array();
    Json categories = Json::array();
    // Who may see a private channel beside the members who manage channels: its creator and
    // the users named here.
    QHash<QString, QSet<QString>> privateViewers;
    int nextId = 1;
    // While set, the channel list is worked out when asked for but answered only when a test
    // releases it, to stand for a list still on its way.
    bool holdLists = false;
    std::vector<HeldAnswer> heldLists;

    // The demo community's "general" text and "lounge" voice channels.
    static ChannelState seeded();

    Json* find(const QString& id);
    const Json* find(const QString& id) const;
    Json* findCategory(const QString& id);
    // Threads inherit what their parent allows.
    bool canView(const DemoState& demo, const QString& channelId, const QString& userId) const;
    // The same for a channel of the list at hand: a route that walks the whole list asks this,
    // so it looks no channel up again by id (the list of a community with hundreds of channels
    // took a tenth of a second).
    bool canView(const DemoState& demo, const Json& channel, const QString& userId) const;
    // The users who may see a private channel; none for a public one (everyone may).
    std::optional<QSet<QString>> viewersOf(const DemoState& demo, const QString& channelId) const;
    std::optional<QSet<QString>> viewersOf(const DemoState& demo, const Json& channel) const;
    QString newId(const char* prefix) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(nextId++); }
};

} // namespace belmiq::devserver
