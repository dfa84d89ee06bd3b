/*
 * Builds crash events from errors, filters them and posts them as envelopes to the host named in
 * the DSN. init() stores the options and marks the client as started before it runs the app;
 * captureException() and captureUnhandled() do nothing until then. All ways in end in report(),
 * which parses the DSN, applies the filter, sends, and turns a failed send into false.
 */
#include "core/analytics/crash_reporter.h"

#include "core/analytics/error_description.h"
#include "core/api/api_exception.h"
#include "core/utils/debug_print.h"
#include "core/utils/json.h"
#include "core/utils/platform/plain_http.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

namespace belmiq {

namespace {

struct ReporterState {
    bool initialised = false;
    CrashReportOptions options;
};

ReporterState& reporter() {
    static ReporterState state;
    return state;
}

// For an error that escaped the app. The kind stays "other" and the wrapper is marked unhandled,
// so the filter's rule for expected failures does not drop it.
CrashEvent unhandledEvent(const QString& type, const QString& text) {
    CrashEvent event;
    event.errorText = text;
    event.wrapperHandled = false;
    event.exceptions.append({type, text, false, QStringLiteral("crash_reporter.run"), {}});
    return event;
}

Json exceptionJson(const CrashException& exception) {
    Json frames = Json::array();
    for (const QString& function : exception.frameFunctions)
        frames.push_back(Json{{"function", function}});
    Json entry{{"type", exception.type}, {"value", exception.value}};
    // A missing "mechanism" means unknown; writing false instead would turn the entry into an
    // unhandled error.
    if (exception.handled)
        entry["mechanism"] = Json{{"type", exception.mechanism}, {"handled", *exception.handled}};
    if (!frames.empty())
        entry["stacktrace"] = Json{{"frames", std::move(frames)}};
    return entry;
}

} // namespace

std::optional<CrashReportTarget> CrashReportTarget::fromDsn(const QString& dsn) {
    static const QRegularExpression keyPattern(QStringLiteral("^[0-9a-f]{32}\\z"));
    const QUrl url(dsn.trimmed());
    const QString project = url.path().section(QLatin1Char('/'), -1);
    if (!url.isValid() || url.host().isEmpty() || !keyPattern.match(url.userName()).hasMatch() || project.isEmpty())
        return std::nullopt;
    QUrl envelope;
    envelope.setScheme(url.scheme());
    envelope.setHost(url.host());
    // port() is -1 when the DSN names none, and setPort(-1) leaves the port unset.
    envelope.setPort(url.port());
    envelope.setPath(QStringLiteral("/api/") + project + QStringLiteral("/envelope/"));
    return CrashReportTarget{url.userName(), envelope};
}

QCoro::Task<> CrashReporter::init(CrashReportOptions options, std::function<QCoro::Task<>()> app) {
    // Set before the app runs, so errors caught while it starts are already reported.
    reporter().initialised = true;
    reporter().options = std::move(options);
    QString escaped;
    try {
        co_await app();
        co_return;
    } catch (const std::exception& error) {
        escaped = errorText(error);
    } catch (...) {
        escaped = QStringLiteral("unknown error");
    }
    // The report waits until after the handlers because co_await is not allowed inside a catch
    // block; the handlers only save the text.
    auto reporting = report(unhandledEvent(QStringLiteral("std::exception"), escaped));
    co_await reporting;
}

bool CrashReporter::isInitialised() {
    return reporter().initialised;
}

// An envelope is three lines: the envelope header, the item header and the event body. The event
// id appears in both the first and the last and must be the same.
QByteArray CrashReporter::envelopeFor(const CrashEvent& event, const QString& eventId, const QString& dsn) {
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    Json values = Json::array();
    for (const CrashException& exception : event.exceptions)
        values.push_back(exceptionJson(exception));
    const Json header{{"event_id", eventId}, {"dsn", dsn}, {"sent_at", now}};
    const Json body{{"event_id", eventId},
                    {"timestamp", now},
                    {"platform", "native"},
                    {"level", "error"},
                    {"release", QCoreApplication::applicationVersion()},
                    {"exception", {{"values", std::move(values)}}}};
    // Serialized once and reused, because the item header states the length of exactly these
    // bytes.
    const QByteArray bodyText = serializeJson(body);
    const Json itemHeader{{"type", "event"}, {"length", bodyText.size()}};
    return serializeJson(header) + '\n' + serializeJson(itemHeader) + '\n' + bodyText + '\n';
}

// Rethrows the error to find its class. API errors also pass on their status, which the filter
// needs to tell 4xx from 5xx; other types keep the kind "other".
CrashEvent CrashReporter::handledEvent(std::exception_ptr error) {
    const ErrorDescription description = ErrorDescription::of(error);
    CrashEvent event;
    event.errorText = description.message;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& api) {
        event.errorKind = CrashEvent::ErrorKind::apiException;
        event.apiStatus = api.status;
    } catch (const NetworkException&) {
        event.errorKind = CrashEvent::ErrorKind::networkException;
    } catch (...) {
    }
    event.exceptions.append({description.type, description.message, true, QStringLiteral("generic"), {}});
    return event;
}

QCoro::Task<> CrashReporter::captureException(std::exception_ptr error) {
    if (!isInitialised())
        co_return;
    auto reporting = report(handledEvent(error));
    co_await reporting;
}

QCoro::Task<> CrashReporter::captureUnhandled(std::exception_ptr error, QString mechanism) {
    if (!isInitialised())
        co_return;
    CrashEvent event = handledEvent(error);
    // handledEvent() has appended exactly one exception, so last() is that entry. Marking it
    // unhandled keeps the filter from dropping a network failure or server error that reached the
    // last-resort hook.
    event.exceptions.last().handled = false;
    event.exceptions.last().mechanism = mechanism;
    auto reporting = report(std::move(event));
    co_await reporting;
}

QCoro::Task<bool> CrashReporter::report(CrashEvent event) {
    const QString dsn = reporter().options.dsn;
    const auto target = CrashReportTarget::fromDsn(dsn);
    // Without a usable DSN nothing is sent, which is also how a build with an empty DSN stays
    // quiet.
    if (!target || shouldDropCrashEvent(event))
        co_return false;
    // Id128 writes the id as 32 hex digits without braces or dashes.
    const QString eventId = QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray auth = QStringLiteral("Sentry sentry_version=7, sentry_key=%1, sentry_client=belmiq/%2")
                                .arg(target->publicKey, QCoreApplication::applicationVersion())
                                .toUtf8();
    try {
        auto posting = plainHttpPost(target->envelopeUrl, envelopeFor(event, eventId, dsn),
                                     "application/x-sentry-envelope", {{"X-Sentry-Auth", auth}});
        const int status = co_await posting;
        // A refusal by the server, such as 429, gives false just as a failed connection does, but
        // without a debug line.
        co_return status >= 200 && status < 300;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[Analytics] crash report failed: ") + errorText(error));
        co_return false;
    }
}

QString CrashReporter::buildDsn() {
    return QStringLiteral(BELMIQ_CRASH_DSN);
}

} // namespace belmiq
