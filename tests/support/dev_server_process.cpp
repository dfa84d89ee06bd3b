/*
 * Runs the server binary as a child and learns its address from what it prints. start() launches
 * it and polls standard output until an address or an exit appears; the destructor kills whatever
 * still runs, and signals go through one guarded helper.
 */
#include "tests/support/dev_server_process.h"

#include "tests/support/built_files.h"
#include "tests/support/wait.h"

#include <QRegularExpression>
#include <signal.h>

namespace belmiq::testing {

DevServerProcess::DevServerProcess(QStringList extraArguments)
    : _arguments(std::move(extraArguments)) {
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

DevServerProcess::~DevServerProcess() {
    if (_process.state() != QProcess::NotRunning) {
        // SIGKILL also ends a child that freeze() left stopped, whereas SIGTERM would stay pending
        // until SIGCONT.
        _process.kill();
        _process.waitForFinished(3000);
    }
}

bool DevServerProcess::start(int timeoutMs) {
    static const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
    // Port 0 lets the system pick a free port, so the real one is known only from the printed
    // line.
    _process.start(builtFile(QStringLiteral("belmiq-devserver")),
                   QStringList{QStringLiteral("--port"), QStringLiteral("0")} + _arguments);
    if (!_process.waitForStarted(timeoutMs))
        return false;
    const bool found = waitUntil(
        [&] {
            _output += QString::fromUtf8(_process.readAllStandardOutput());
            const auto match = listening.match(_output);
            if (match.hasMatch())
                _url = QUrl(match.captured(1));
            // An early exit ends the wait too, so the return below checks the address again.
            return _url.isValid() || _process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return found && _url.isValid();
}

void DevServerProcess::signal(int number) {
    // Without a process its id is 0, which would signal the test's whole process group.
    if (const qint64 pid = _process.processId(); pid > 0)
        ::kill(pid_t(pid), number);
}

void DevServerProcess::freeze() {
    signal(SIGSTOP);
}

void DevServerProcess::thaw() {
    signal(SIGCONT);
}

} // namespace belmiq::testing
