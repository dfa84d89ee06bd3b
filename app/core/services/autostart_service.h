#pragma once

#include <QStringList>

#include <QCoro/QCoroTask>

namespace belmiq::AutostartService {

// True for a start at login: the runner passes "--autostart" then.
bool launchedFromAutostart(const QStringList& arguments);

// Registers the launch-at-login entry with the argument "--autostart".
QCoro::Task<> init();

} // namespace belmiq::AutostartService
