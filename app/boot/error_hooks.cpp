/*
 * Puts reporting wrappers around the view-error and uncaught-error handlers. Each wrapper keeps
 * the handler it replaced and calls it too, if there is one. Both send the error through report,
 * which starts separate tasks for analytics and for the crash-report client.
 */
#include "boot/error_hooks.h"

#include "boot/visible_error_widget.h"
#include "core/analytics/analytics.h"
#include "core/analytics/crash_reporter.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/spawn.h"

namespace belmiq {

namespace {

void report(std::exception_ptr error, const char* mechanism) {
    // Native exceptions carry no stack trace.
    spawn(Analytics::captureException(error, QString(), QString::fromLatin1(mechanism)), nullptr,
          QStringLiteral("reporting an error"));
    spawn(CrashReporter::captureUnhandled(error, QString::fromLatin1(mechanism)), nullptr,
          QStringLiteral("reporting a crash"));
}

struct ReportingViewErrorHandler {
    ViewErrorHandler previous;

    void operator()(std::exception_ptr error) const {
        presentViewError(error);
        // Empty when appMain cleared the handler beforehand; with the default presentViewError
        // still in place the error would be printed twice.
        if (previous)
            previous(error);
        report(error, kViewErrorMechanism);
    }
};

struct ReportingUncaughtErrorHandler {
    UncaughtErrorHandler previous;

    bool operator()(std::exception_ptr error) const {
        report(error, kUncaughtErrorMechanism);
        return previous ? previous(error) : false;
    }
};

} // namespace

void installErrorHooks() {
    if (AppModeController::isRivovur())
        return;
    // The stored type shows whether the wrapper is already in; wrapping it again would report each
    // error twice.
    if (!viewErrorHandler().target<ReportingViewErrorHandler>())
        setViewErrorHandler(ReportingViewErrorHandler{viewErrorHandler()});
    if (!uncaughtErrorHandler().target<ReportingUncaughtErrorHandler>())
        setUncaughtErrorHandler(ReportingUncaughtErrorHandler{uncaughtErrorHandler()});
}

} // namespace belmiq
