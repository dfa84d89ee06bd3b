#include "core/analytics/crash_reporter.h"

namespace belmiq {

namespace {
bool initialised = false;
}

QCoro::Task<> CrashReporter::init(CrashReportOptions, std::function<QCoro::Task<>()> app) {
    initialised = true;
    co_await app();
}

bool CrashReporter::isInitialised() {
    return initialised;
}

QString CrashReporter::buildDsn() {
    return QStringLiteral(BELMIQ_CRASH_DSN);
}

} // namespace belmiq
