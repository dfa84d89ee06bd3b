#include "tests/support/xvfb_display.h"

#include <QStandardPaths>

namespace belmiq::testing {

std::unique_ptr<XvfbDisplay> XvfbDisplay::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return nullptr;
    std::unique_ptr<XvfbDisplay> display(new XvfbDisplay);
    // The server picks a free display number itself and writes it once it accepts clients,
    // so parallel test runs never meet on one number. No reset when a client leaves.
    display->_server.start(program,
                           {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!display->_server.waitForStarted(5000))
        return nullptr;
    QByteArray number;
    while (!number.endsWith('\n') && display->_server.waitForReadyRead(15000))
        number += display->_server.readAllStandardOutput();
    number = number.trimmed();
    if (number.isEmpty())
        return nullptr;
    display->_name = ":" + number;
    return display;
}

XvfbDisplay::~XvfbDisplay() {
    _server.terminate();
    if (!_server.waitForFinished(3000))
        _server.kill();
    _server.waitForFinished(3000);
}

} // namespace belmiq::testing
