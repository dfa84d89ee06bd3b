#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace belmiq {

using BootStallCallback = std::function<void(const QString& step, const QString& stallLine)>;

// Every 5 s until the first frame: calls `onStall` while a step has run for 8 s or
// more. The timer belongs to `context`; returns its clock timer id.
int watchBoot(QObject* context, BootStallCallback onStall);

} // namespace belmiq
