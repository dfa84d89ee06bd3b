/*
 * Decides which settings tabs a viewer gets, in which order, and what each is called.
 * serverSettingsTabs appends the entries one by one, testing ownership, permission bits, app mode
 * and Sparks packs, while the `tab` helper fills in the title key. Control names are looked up
 * separately and fall back to the title key.
 */
#include "features/servers/models/server_settings_tabs.h"

#include "core/models/permissions.h"

namespace belmiq {

namespace {

bool holdsAny(qint64 bits, qint64 wanted) {
    return (bits & wanted) != 0;
}

ServerSettingsTab tab(ServerSettingsTabId id, bool highlighted = false) {
    return {id, serverSettingsTabTitleKey(id), highlighted};
}

} // namespace

// The order of the appends is the order of the list. A viewer with no bits, no ownership and no
// packs gets myProfile, members and emojis.
QList<ServerSettingsTab> serverSettingsTabs(const ServerSettingsViewer& viewer) {
    using namespace permission;
    using Id = ServerSettingsTabId;
    const qint64 bits = viewer.bits;
    QList<ServerSettingsTab> tabs{tab(Id::myProfile)};
    // Ownership is tested on its own here, so an owner gets this tab even with `bits` at 0; the
    // manageServer group further down looks at the bits alone.
    if (viewer.owner || holdsAny(bits, administrator | manageServer))
        tabs << tab(Id::general);
    if (holdsAny(bits, administrator | manageRoles))
        tabs << tab(Id::roles);
    tabs << tab(Id::members);
    if (holdsAny(bits, administrator | manageMembers))
        tabs << tab(Id::bans);
    if (holdsAny(bits, administrator | createInvite))
        tabs << tab(Id::invites);
    if (holdsAny(bits, administrator | manageServer)) {
        if (!viewer.rivovur)
            tabs << tab(Id::bots);
        tabs << tab(Id::notifications) << tab(Id::welcome) << tab(Id::moderation);
    }
    // Administrator bits do not bring up this tab, only ownership does.
    if (viewer.owner && !viewer.rivovur)
        tabs << tab(Id::subscription);
    if (!viewer.rivovur && viewer.hasSparksPacks)
        tabs << tab(Id::sparks, true);
    tabs << tab(Id::emojis);
    return tabs;
}

QString serverSettingsTabTitleKey(ServerSettingsTabId id) {
    switch (id) {
    case ServerSettingsTabId::general:
        return QStringLiteral("general");
    case ServerSettingsTabId::roles:
        return QStringLiteral("roles");
    case ServerSettingsTabId::members:
        return QStringLiteral("members");
    case ServerSettingsTabId::bans:
        return QStringLiteral("bans");
    case ServerSettingsTabId::invites:
        return QStringLiteral("invites");
    case ServerSettingsTabId::bots:
        return QStringLiteral("bots");
    case ServerSettingsTabId::notifications:
        return QStringLiteral("notifications");
    case ServerSettingsTabId::subscription:
        return QStringLiteral("subscription");
    case ServerSettingsTabId::emojis:
        return QStringLiteral("emojis");
    case ServerSettingsTabId::myProfile:
        return QStringLiteral("settings_my_server_profile");
    case ServerSettingsTabId::welcome:
        return QStringLiteral("welcome");
    case ServerSettingsTabId::moderation:
        return QStringLiteral("settings_moderation");
    case ServerSettingsTabId::sparks:
        return QStringLiteral("sparks_tab");
    }
    // Reached only by a value outside the enumerators, since each of them has a case above. A new
    // tab needs its own case or its title key is empty.
    return {};
}

QString serverSettingsTabName(ServerSettingsTabId id) {
    switch (id) {
    case ServerSettingsTabId::myProfile:
        return QStringLiteral("my_profile");
    case ServerSettingsTabId::moderation:
        return QStringLiteral("moderation");
    case ServerSettingsTabId::sparks:
        return QStringLiteral("sparks");
    // The cases above are the tabs whose name differs from their title key, such as "sparks"
    // against "sparks_tab".
    default:
        return serverSettingsTabTitleKey(id);
    }
}

} // namespace belmiq
