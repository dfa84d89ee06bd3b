#pragma once

#include "engine/app_host.h"

#include <QStringList>

#include <QCoro/QCoroTask>

namespace belmiq {

// Process start of the app: the boot trace and watchdog, the app mode, and in core
// mode the crash-report client around the boot steps, which end with the root view
// in `host`.
QCoro::Task<> appMain(QStringList arguments, engine::AppHost* host);

// The ordered boot steps; the last one hands the root view to `host`.
QCoro::Task<> runBootSteps(QStringList arguments, engine::AppHost* host);

// Replaces the still empty window with the holding screen, once per process and
// only before the first frame.
void showBootHoldingScreen(engine::AppHost* host, const QString& step);

// Set once in appMain: whether this start came from the launch-at-login entry.
bool launchedFromAutostart();

} // namespace belmiq
