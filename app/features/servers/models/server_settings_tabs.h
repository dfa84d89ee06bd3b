#pragma once

#include <QList>
#include <QString>

namespace belmiq {

// The tabs of a server's settings; the values are the ones the screen is known by.
enum class ServerSettingsTabId {
    general = 0,
    roles = 1,
    members = 2,
    bans = 3,
    invites = 4,
    bots = 5,
    notifications = 6,
    subscription = 7,
    emojis = 8,
    myProfile = 9,
    welcome = 10,
    moderation = 11,
    sparks = 12,
};

// One entry of the settings' tab list.
struct ServerSettingsTab {
    ServerSettingsTabId id;
    QString titleKey;
    // The icon keeps the primary colour when the entry is not selected.
    bool highlighted = false;

    bool operator==(const ServerSettingsTab&) const = default;
};

// Who looks at the settings: the owner or the bits they hold there (all of them for the owner
// and an administrator), the app mode, and whether the server sells Sparks packs.
struct ServerSettingsViewer {
    bool owner = false;
    qint64 bits = 0;
    bool hasSparksPacks = false;
    bool rivovur = false;
};

// Every tab the viewer may open, in the list's order.
QList<ServerSettingsTab> serverSettingsTabs(const ServerSettingsViewer& viewer);
// The translation key of the header above a tab's page.
QString serverSettingsTabTitleKey(ServerSettingsTabId id);
// A stable name for the tab's controls ("general", "emojis"...).
QString serverSettingsTabName(ServerSettingsTabId id);

} // namespace belmiq
