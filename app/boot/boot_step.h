#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace belmiq {

// Writes a boot line to the debug output and to the boot log.
void bootPrint(const QString& text);

// Starts a traced step and prints its trace line.
void markBootStep(const QString& name);

using BootAction = std::function<QCoro::Task<>()>;

// Runs `action` for at most `limitMs`; true when it finished in time. A failure or
// time-out is printed and the boot goes on; the action itself is not cancelled.
QCoro::Task<bool> bootStep(const QString& name, BootAction action, qint64 limitMs = 10000);

} // namespace belmiq
