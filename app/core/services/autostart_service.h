#pragma once

#include <QStringList>

#include <QCoro/QCoroTask>

namespace belmiq::AutostartService {

// True for a start at login: the runner passes "--autostart" then.
bool launchedFromAutostart(const QStringList& arguments);

// Does nothing yet: no launch-at-login entry is written on this desktop, so the app starts at
// login only when the user set that up themselves (passing "--autostart").
QCoro::Task<> init();

} // namespace belmiq::AutostartService
