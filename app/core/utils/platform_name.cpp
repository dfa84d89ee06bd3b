/*
 * Fixes the name at compile time: "windows" where Q_OS_WIN is defined, "linux" for every other
 * target.
 */
#include "core/utils/platform_name.h"

namespace belmiq {

QString platformName() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

} // namespace belmiq
