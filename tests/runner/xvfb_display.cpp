/*
 * Runs a private Xvfb server for as long as an XvfbDisplay object lives. start() walks the display
 * numbers 140 to 199, skips those already taken, and hands the object over only after a client
 * connection to the new server has succeeded. It returns null when Xvfb is not installed, does not
 * launch or answers on none of the numbers.
 */
#include "tests/runner/xvfb_display.h"

#include <QFile>
#include <QStandardPaths>

#include <X11/Xlib.h>

#include <thread>

namespace belmiq::testing {

std::unique_ptr<XvfbDisplay> XvfbDisplay::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return nullptr;
    for (int number = 140; number < 200; ++number) {
        // A display whose lock or socket exists belongs to another server.
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
            QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        // Owned per number: giving up on one runs the destructor, which stops that server before
        // the next is tried.
        std::unique_ptr<XvfbDisplay> display(new XvfbDisplay);
        display->_name = ":" + QByteArray::number(number);
        display->_server.start(program, {QString::fromLatin1(display->_name), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!display->_server.waitForStarted(5000))
            return nullptr;
        // A started process does not accept connections at once, so it is probed up to 100 times,
        // 50 ms apart, which allows about 5 s of waiting.
        for (int attempt = 0; attempt < 100 && display->_server.state() == QProcess::Running; ++attempt) {
            if (Display* probe = XOpenDisplay(display->_name.constData())) {
                XCloseDisplay(probe);
                return display;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Lost the race for this number to another server: try the next one.
    }
    return nullptr;
}

XvfbDisplay::~XvfbDisplay() {
    _server.terminate();
    if (!_server.waitForFinished(3000))
        _server.kill();
    // Reaps the process after a kill; when terminate() was enough there is nothing left to wait
    // for.
    _server.waitForFinished(3000);
}

} // namespace belmiq::testing
