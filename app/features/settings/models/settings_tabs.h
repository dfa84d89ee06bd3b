#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

enum class SettingsTab {
    account,
    sparks,
    rewards,
    forge,
    emojis,
    bots,
    appearance,
    language,
    encryption,
    notifications,
    blocked,
    general,
    voice,
    video
};

// One row of the settings' side bar.
struct SettingsTabInfo {
    SettingsTab tab;
    QString titleKey;
    // The icon keeps the primary colour when the row is not selected.
    bool highlighted = false;
};

// The rows the side bar lists now, in its order: the account-service tabs only in core mode,
// encryption only while it is switched on, the desktop tab when `desktop`, and a tab whose page
// another area owns only once that page is installed in SettingsSeams.
QList<SettingsTabInfo> settingsTabs(bool desktop);
bool settingsTabShown(SettingsTab tab, bool desktop = true);
// The tab to open first: the requested one while it is listed, else the account.
SettingsTab resolveInitialSettingsTab(std::optional<SettingsTab> requested, bool desktop = true);
// The translation key of the header above a tab's page.
QString settingsTabHeaderKey(SettingsTab tab);
// A stable name for the tab's controls ("account", "video"...).
QString settingsTabName(SettingsTab tab);

// The dialog's two layouts: a framed dialog beside its side bar from 600 logical pixels up, a
// full-window list and page below.
inline constexpr int kSettingsWideFrom = 600;
inline bool settingsWideLayout(int windowWidth) {
    return windowWidth >= kSettingsWideFrom;
}

} // namespace belmiq
