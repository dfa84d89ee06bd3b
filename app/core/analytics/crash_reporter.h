#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace belmiq {

struct CrashReportOptions {
    QString dsn;
    double tracesSampleRate = 0.25;
    double profilesSampleRate = 0.25;
};

// The crash-report client of core mode: starts with `options`, then runs `app`
// inside it so that errors escaping the app reach it.
class CrashReporter {
public:
    static QCoro::Task<> init(CrashReportOptions options, std::function<QCoro::Task<>()> app);
    static bool isInitialised();

    // The DSN is a build setting; empty when this build reports nothing.
    static QString buildDsn();
};

} // namespace belmiq
