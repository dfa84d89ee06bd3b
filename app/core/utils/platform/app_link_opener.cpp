/*
 * Opens a link by running an external program and turning its exit into a Result. instance() picks
 * between an installed opener and a lazily built desktop one; open() then starts the process,
 * waits without blocking the event loop, and either reads the exit code or leaves the program
 * running. Failing to start and crashing surface as exceptions, not as noHandler.
 */
#include "core/utils/platform/app_link_opener.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <QCoro/QCoroProcess>

#include <chrono>
#include <stdexcept>

namespace belmiq {

namespace {

constexpr std::chrono::milliseconds kOpenerStartTimeout{5'000};
constexpr std::chrono::milliseconds kOpenerAnswerTimeout{10'000};

// Null means no replacement is installed, and instance() then falls back to the desktop opener.
AppLinkOpener*& installedAppLinkOpener() {
    static AppLinkOpener* installed = nullptr;
    return installed;
}

} // namespace

AppLinkOpener& AppLinkOpener::instance() {
    static DesktopAppLinkOpener desktop;
    return installedAppLinkOpener() ? *installedAppLinkOpener() : desktop;
}

void AppLinkOpener::setInstance(AppLinkOpener* opener) {
    installedAppLinkOpener() = opener;
}

DesktopAppLinkOpener::DesktopAppLinkOpener()
    : _program(QStandardPaths::findExecutable(QStringLiteral("xdg-open"))) {}

DesktopAppLinkOpener::DesktopAppLinkOpener(QString program) : _program(std::move(program)) {}

QCoro::Task<AppLinkOpener::Result> DesktopAppLinkOpener::open(QUrl link) {
    if (_program.isEmpty())
        throw std::runtime_error("no link opener program is installed");
    // Parented to the application: an opener that outlives the wait keeps running and is
    // freed when it ends.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto starting = qCoro(process).start(_program, {link.toString(QUrl::FullyEncoded)}, QIODevice::ReadOnly,
                                         kOpenerStartTimeout);
    const bool started = co_await starting;
    if (!started) {
        process->deleteLater();
        throw std::runtime_error(("cannot start " + _program).toStdString());
    }
    bool finished = process->state() == QProcess::NotRunning; // a quick opener may be done already
    if (!finished) {
        auto finishing = qCoro(process).waitForFinished(kOpenerAnswerTimeout);
        finished = co_await finishing;
    }
    if (!finished) {
        // The wait ran out but the process was not killed, so its deletion is tied to its own
        // finish.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return Result::opened;
    }
    process->deleteLater();
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    if (process->exitStatus() != QProcess::NormalExit)
        throw std::runtime_error((_program + " crashed").toStdString());
    co_return process->exitCode() == 0 ? Result::opened : Result::noHandler;
}

} // namespace belmiq
