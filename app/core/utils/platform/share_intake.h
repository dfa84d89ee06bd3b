#pragma once

#include <QCoro/QCoroTask>

namespace belmiq::ShareIntake {

// Content shared to the app at launch. The desktop hands none over, so this completes at
// once and takes nothing.
QCoro::Task<> captureColdStart();

} // namespace belmiq::ShareIntake
