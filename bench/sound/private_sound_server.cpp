/*
 * Writes a start script into a temporary folder, launches pulseaudio on it as a child process and
 * polls its socket until a connection succeeds. All of this happens in the constructor, which
 * blocks meanwhile. A step that fails leaves its reason in _error and ends the work, so running()
 * has to be checked before address() is used.
 */
#include "bench/sound/private_sound_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace belmiq::bench {

namespace {

constexpr int kStartMs = 10000;

} // namespace

PrivateSoundServer::PrivateSoundServer(const QStringList& nullSinks) {
    if (!_dir.isValid()) {
        _error = QStringLiteral("no folder for the sound server");
        return;
    }
    QFile script(_dir.filePath(QStringLiteral("server.pa")));
    if (!script.open(QIODevice::WriteOnly)) {
        _error = QStringLiteral("cannot write the sound server's script");
        return;
    }
    script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n")
                     .arg(socketPath())
                     .toUtf8());
    // The server's default sink is one nobody listens to: what plays without naming a sink
    // (the app's notification sounds, which ignore PULSE_SINK) reaches no microphone.
    for (const QString& sink : QStringList{QStringLiteral("elsewhere")} + nullSinks)
        script.write(QStringLiteral("load-module module-null-sink sink_name=%1 rate=48000 channels=1\n")
                         .arg(sink)
                         .toUtf8());
    script.write("set-default-sink elsewhere\nset-default-source elsewhere.monitor\n");
    // Closing flushes the buffered text, so the daemon finds the whole script.
    script.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable :
         {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
        environment.insert(QString::fromLatin1(variable), _dir.path());
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    _daemon.setProcessEnvironment(environment);
    // Staying in the foreground keeps the server our direct child, which state() and terminate()
    // rely on, and an idle time of -1 keeps it up with no client connected.
    _daemon.setProgram(QStringLiteral("pulseaudio"));
    // -n: none of the system's default script (which loads discovery and network modules).
    _daemon.setArguments({QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(),
                          QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--use-pid-file=no"), QStringLiteral("--disallow-module-loading"),
                          QStringLiteral("--log-target=stderr")});
    _daemon.setStandardErrorFile(_dir.filePath(QStringLiteral("server.log")));
    _daemon.start();
    if (!_daemon.waitForStarted()) {
        _error =
            QStringLiteral("pulseaudio does not start (Debian package pulseaudio): ") + _daemon.errorString();
        return;
    }
    // A started process has not necessarily run its script yet, so the socket itself is probed: up
    // to 100 ms for a connection, then a 50 ms pause, until 10 s are over.
    const QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        if (probe.waitForConnected(100))
            return;
        if (_daemon.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    QFile log(_dir.filePath(QStringLiteral("server.log")));
    log.open(QIODevice::ReadOnly);
    _error = QStringLiteral("the sound server did not open its socket: ") +
             QString::fromUtf8(log.readAll().right(2000));
}

// SIGTERM gets 3 s before the kill, and the last wait collects a killed process. This comes before
// the members go: _daemon is destroyed before _dir, whose folder the server was using.
PrivateSoundServer::~PrivateSoundServer() {
    if (_daemon.state() == QProcess::NotRunning)
        return;
    _daemon.terminate();
    if (!_daemon.waitForFinished(3000))
        _daemon.kill();
    _daemon.waitForFinished(1000);
}

QString PrivateSoundServer::address() const {
    return QStringLiteral("unix:") + socketPath();
}

QString PrivateSoundServer::socketPath() const {
    return _dir.filePath(QStringLiteral("native"));
}

} // namespace belmiq::bench
