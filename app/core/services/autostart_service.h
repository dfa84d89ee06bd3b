#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace belmiq::AutostartService {

inline constexpr char kEnabledPreference[] = "autostart_enabled";
inline constexpr char kAutostartArgument[] = "--autostart";

// True for a start at login: the entry passes "--autostart" then (that argument exactly).
bool launchedFromAutostart(const QStringList& arguments);

// Tells the launch-at-login entry what to start (this executable with "--autostart"); turns
// it neither on nor off.
QCoro::Task<> init();

// The user's choice, false until they made one.
bool isEnabled();
// Stores the choice first, so it shows even when the entry cannot be changed (that is logged),
// then writes or removes the entry for the executable of this moment; false when the entry
// could not follow.
bool setEnabled(bool enabled);
// Whether the launch-at-login entry is there now, whatever the stored choice says.
bool entryPresent();

// The entry this desktop starts at login: a .desktop file in $XDG_CONFIG_HOME/autostart.
QString entryPath();

} // namespace belmiq::AutostartService
