#pragma once

#include "features/home/models/home_state.h"

#include <QString>
#include <QStringList>

namespace belmiq {

// What fills the centre of the home screen.
enum class CentreKind {
    coreUnreachable,
    noServers,           // core mode, the user has no server
    rivovurWelcomeEmpty, // self-hosted mode, no server connected
    selectingServer,     // servers exist, the first is about to be selected
    kickedBanned,
    channelsLoading,
    channelsFailed,
    suspended, // the selected hosted server is suspended
    noChannel,
    chat,
    voiceRoom,
    serverOffline,
    serverChecking,
    discover,
    friends,
    conversation,
    restoringServer,
    rivovurWelcome,
    welcome,
};

// The centre's view and its identity key: a view whose key changes is built afresh.
struct CentreView {
    CentreKind kind;
    QString key;

    bool operator==(const CentreView& other) const = default;
};

// What the choice needs beyond the home state.
struct CentreFacts {
    bool selfHosted = false;
    bool coreDown = false; // core mode and the core server does not answer
};

CentreView centreViewFor(const HomeStateData& state, const CentreFacts& facts);

// The translation keys of the discover page's tabs, in order: servers always, people unless
// self-hosted or a guest, bots when bots are enabled.
QStringList discoverTabKeys(bool selfHosted, bool guest, bool botsEnabled);
// `index` within 0 .. count - 1.
int clampedDiscoverTab(int index, int count);

// The title of the app bar on narrow windows; `discoverTabLabel` is the selected tab's label.
QString appBarTitle(const HomeStateData& state, const QString& discoverTabLabel);

// Administrator or Manage Channels.
bool canManageChannels(qint64 permissions);
// Administrators and channel managers manage every thread; others only the threads they made.
bool canManageThread(qint64 permissions, const std::optional<QString>& userId, const Channel& thread);

} // namespace belmiq
