#pragma once

#include "core/analytics/crash_event.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace belmiq {

struct CrashReportOptions {
    QString dsn;
    double tracesSampleRate = 0.25;
    double profilesSampleRate = 0.25;
};

// Where and as whom reports go: the DSN "https://<32 hex key>@<host>/<project>".
struct CrashReportTarget {
    QString publicKey;
    QUrl envelopeUrl; // <scheme>://<host>/api/<project>/envelope/

    static std::optional<CrashReportTarget> fromDsn(const QString& dsn);
};

// The crash-report client of core mode: reports pass the filter and are posted as an
// envelope to the DSN's ingest host, without the app's credentials. Never throws.
class CrashReporter {
public:
    // Starts with `options`, then runs `app` inside it: an error that escapes `app` is
    // reported as unhandled.
    static QCoro::Task<> init(CrashReportOptions options, std::function<QCoro::Task<>()> app);
    static bool isInitialised();

    // Sends `event` unless the filter drops it or no DSN is set; true when it was posted.
    static QCoro::Task<bool> report(CrashEvent event);
    // Reports an error that its caller handled; nothing before init (self-hosted mode never
    // starts the client).
    static QCoro::Task<> captureException(std::exception_ptr error);
    // Reports an error that no caller handled and that the last-resort hook `mechanism`
    // caught; nothing before init.
    static QCoro::Task<> captureUnhandled(std::exception_ptr error, QString mechanism);
    // The report of an error that its caller handled, with the kind the filter decides on.
    static CrashEvent handledEvent(std::exception_ptr error);
    // The envelope text of one event.
    static QByteArray envelopeFor(const CrashEvent& event, const QString& eventId, const QString& dsn);

    // The DSN is a build setting; empty when this build reports nothing.
    static QString buildDsn();
};

} // namespace belmiq
