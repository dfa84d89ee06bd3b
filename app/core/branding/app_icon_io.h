#pragma once

#include <QString>

#include <optional>

class QSystemTrayIcon;

namespace belmiq {

// A preset's window and tray icons in the assets folder beside the app.
QString windowIconPath(const QString& presetId);
QString trayIconPath(const QString& presetId);

// The tray icon that runtime icon swaps update; the tray's owner registers it.
void attachTrayIcon(QSystemTrayIcon* tray);

// Sets the window and tray icons of a preset. A failure of either prints one
// "[icon]" line and the other still runs.
void applyRuntimeIcon(const QString& presetId);

// The desktop launcher icon is the installed one; there is nothing to commit.
std::optional<QString> commitLauncherIcon(const QString& presetId);

} // namespace belmiq
