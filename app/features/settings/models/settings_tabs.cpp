/*
 * Decides which settings tabs exist at the moment and gives each its texts and names. settingsTabs
 * builds the rows afresh from the app mode, the capability flags and the installed pages;
 * settingsTabShown searches that result, and resolveInitialSettingsTab relies on it to turn down a
 * tab that is not listed. The two switches at the end answer for every tab, listed or not.
 */
#include "features/settings/models/settings_tabs.h"

#include "core/config/app_mode_controller.h"
#include "core/config/caps.h"
#include "features/settings/settings_seams.h"

namespace belmiq {

QList<SettingsTabInfo> settingsTabs(bool desktop) {
    const bool core = !AppModeController::isRivovur();
    // A tab whose page another area builds is listed once that area installed it.
    const SettingsSeams& pages = SettingsSeams::instance();
    QList<SettingsTabInfo> rows;
    // Rows appear in the order of these calls, which differs from the enum's, so moving a call
    // moves the tab. With core mode off, desktop false and encryption unlisted, five rows remain:
    // account, appearance, language, voice and video.
    const auto add = [&rows](bool listed, SettingsTab tab, const char* key, bool highlighted = false) {
        if (listed)
            rows.append({tab, QString::fromLatin1(key), highlighted});
    };
    add(true, SettingsTab::account, "settings_my_account");
    add(core && pages.rewardsTab, SettingsTab::rewards, "rewards_title");
    add(core && pages.sparksTab, SettingsTab::sparks, "sparks_tab", true);
    add(core && pages.forgeTab, SettingsTab::forge, "forge_title");
    add(core && pages.personalEmojis, SettingsTab::emojis, "emoji_personal_title");
    add(core && pages.botsScreen, SettingsTab::bots, "bots");
    add(true, SettingsTab::appearance, "settings_appearance");
    add(true, SettingsTab::language, "language");
    // Encryption needs both its capability and its page, yet not core mode.
    add(Caps::e2ee() && pages.encryptionPanel, SettingsTab::encryption, "e2ee_tab");
    add(core, SettingsTab::notifications, "notifications");
    add(core, SettingsTab::blocked, "blocked");
    add(desktop, SettingsTab::general, "settings_general");
    add(true, SettingsTab::voice, "voice_settings");
    add(true, SettingsTab::video, "video_settings");
    return rows;
}

// A fresh list is built per call, so the answer follows a page installed or a mode changed since
// the last one.
bool settingsTabShown(SettingsTab tab, bool desktop) {
    for (const SettingsTabInfo& row : settingsTabs(desktop))
        if (row.tab == tab)
            return true;
    return false;
}

SettingsTab resolveInitialSettingsTab(std::optional<SettingsTab> requested, bool desktop) {
    if (requested && settingsTabShown(*requested, desktop))
        return *requested;
    // Account is listed unconditionally, which makes it a fallback that cannot be missing: a
    // request for general with desktop false ends here.
    return SettingsTab::account;
}

QString settingsTabHeaderKey(SettingsTab tab) {
    // There is no default label, so a compiler can warn when a new tab lacks a case; the return
    // after the switch covers values outside the enum.
    switch (tab) {
    case SettingsTab::account:
        return QStringLiteral("settings_my_account");
    case SettingsTab::rewards:
        return QStringLiteral("rewards_title");
    case SettingsTab::sparks:
        return QStringLiteral("sparks_tab");
    case SettingsTab::forge:
        return QStringLiteral("forge_title");
    case SettingsTab::emojis:
        return QStringLiteral("emoji_personal_title");
    case SettingsTab::bots:
        return QStringLiteral("bots");
    case SettingsTab::appearance:
        return QStringLiteral("settings_appearance");
    case SettingsTab::language:
        return QStringLiteral("language");
    // The header differs from the row here: e2ee_title above the page, e2ee_tab in the side bar.
    case SettingsTab::encryption:
        return QStringLiteral("e2ee_title");
    case SettingsTab::notifications:
        return QStringLiteral("notifications");
    case SettingsTab::blocked:
        return QStringLiteral("blocked");
    case SettingsTab::general:
        return QStringLiteral("settings_general");
    case SettingsTab::voice:
        return QStringLiteral("voice_settings");
    case SettingsTab::video:
        return QStringLiteral("video_settings");
    }
    return QStringLiteral("settings_my_account");
}

// These names are literals, not translation keys, so they stay the same in every language. A new
// tab needs a name of its own here too.
QString settingsTabName(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::account:
        return QStringLiteral("account");
    case SettingsTab::sparks:
        return QStringLiteral("sparks");
    case SettingsTab::rewards:
        return QStringLiteral("rewards");
    case SettingsTab::forge:
        return QStringLiteral("forge");
    case SettingsTab::emojis:
        return QStringLiteral("emojis");
    case SettingsTab::bots:
        return QStringLiteral("bots");
    case SettingsTab::appearance:
        return QStringLiteral("appearance");
    case SettingsTab::language:
        return QStringLiteral("language");
    case SettingsTab::encryption:
        return QStringLiteral("encryption");
    case SettingsTab::notifications:
        return QStringLiteral("notifications");
    case SettingsTab::blocked:
        return QStringLiteral("blocked");
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::voice:
        return QStringLiteral("voice");
    case SettingsTab::video:
        return QStringLiteral("video");
    }
    return QStringLiteral("account");
}

} // namespace belmiq
