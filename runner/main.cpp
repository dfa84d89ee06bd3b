#include "runner/app_library.h"
#include "runner/launch_arguments.h"
#include "runner/native_plugins.h"
#include "runner/platform/runner_platform.h"
#include "runner/platform/window_coverage.h"
#include "runner/single_instance.h"
#include "runner/top_level_window.h"
#include "runner/window_log.h"

#include <QApplication>
#include <QMessageBox>

using namespace belmiq::runner;

namespace {

// A later launch: bring the running instance forward with this launch's links, then end.
int handOverToRunningInstance(SingleInstance& instance, const QStringList& arguments) {
    logLine(QStringLiteral("[launch] another instance already holds the lock"));
    if (instance.handOver(acceptedLinks(arguments)))
        logLine(QStringLiteral("[launch] the running instance took the hand-over and comes forward"));
    else
        logLine(QStringLiteral("[launch] the lock is held but the running instance did not answer; exiting silently"));
    logLine(QStringLiteral("[launch] this process is done; the other one owns the window"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QStringList arguments = launchArguments(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Belmiq"));
    QApplication::setOrganizationName(QStringLiteral("Belmiq"));

    const QString encoder = applyHardwareEncoderSwitch();
    logLine(QStringLiteral("======== launch: ") + argumentsForLog(arguments).join(QLatin1Char(' ')));
    logLine(QStringLiteral("[launch] hardware encoder: BELMIQ_HW_ENCODER=") + encoder);

    SingleInstance instance(SingleInstance::defaultFolder());
    if (!instance.claim())
        return handOverToRunningInstance(instance, arguments);

    const bool autostart = isAutostart(arguments);
    logLine(QStringLiteral("[launch] this process owns the window; autostart=%1 args=%2")
                .arg(int(autostart))
                .arg(arguments.size()));
    registerForRestart(autostart ? QStringLiteral("--autostart") : QStringLiteral("--after-update"));
    if (!instance.listen())
        logLine(QStringLiteral("[launch] later launches cannot reach this instance: it could not listen"));

    TopLevelWindow window;
    window.open(QStringLiteral("Belmiq"), QPoint(10, 10), QSize(1280, 720));

    NativePlugins plugins(RunnerPlatform::system(), UpdateAttemptFile(UpdateAttemptFile::defaultPath()),
                          static_cast<quint32>(QApplication::applicationPid()));
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     [&plugins, &window](const QStringList& links) {
                         plugins.links().forward(links);
                         window.comeForward();
                     });

    // The media library loads once the first frame is on screen (queued: after its paint), so
    // that it does not compete with it. A launch from autostart stays hidden: no frame to wait for.
    if (autostart)
        plugins.startMediaLibrary();
    else
        QObject::connect(
            &window, &TopLevelWindow::firstFramePainting, &window, [&plugins] { plugins.startMediaLibrary(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));

    // The window stays hidden until the app hands over its first view, so its first frame
    // shows the app rather than an empty window.
    std::unique_ptr<WindowCoverage> coverage;
    QObject::connect(
        &window, &TopLevelWindow::rootViewChanged, &window,
        [&window, &coverage] {
            window.show();
            coverage = WindowCoverage::createSystem(window);
        },
        Qt::SingleShotConnection);

    AppLibrary app(QApplication::applicationDirPath());
    if (!app.load() || !app.start(arguments, &window)) {
        logLine(QStringLiteral("[engine] FAILED to start: ") + app.errorString());
        logLine(QStringLiteral("[launch] the window could not be created; giving up"));
        QMessageBox::critical(nullptr, QStringLiteral("Belmiq"),
                              QStringLiteral("Belmiq could not start: ") + app.errorString());
        return 1;
    }
    logLine(QStringLiteral("[engine] view created at %1x%2").arg(window.width()).arg(window.height()));
    const int code = QApplication::exec();
    logLine(QStringLiteral("[launch] the message loop ended; exiting normally"));
    return code;
}
