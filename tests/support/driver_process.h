#pragma once

#include "core/utils/json.h"
#include "tests/support/built_files.h"
#include "tests/support/wait.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace belmiq::testing {

// A client process of a two-client test, started with "--server <url>" and this process's
// environment with `environment` ("NAME=value" entries) on top: commands go to its
// stdin one per line; it answers {"ready": id} once, {"error": text} for a command it could
// not run, and any other JSON object is its latest state.
class DriverProcess {
public:
    static constexpr int kWaitMs = 15000;
    // A whole app boots in each client: on a loaded machine under the sanitizers that takes long.
    static constexpr int kBootMs = 60000;

    DriverProcess(const QString& program, const QUrl& server, const QStringList& environment = {}) {
        _process.setProgram(program);
        _process.setArguments({QStringLiteral("--server"), server.toString()});
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // No test reads how a client ends, so its leak check at exit found nothing for anyone, and
        // looking up its report's stacks cost a second or two of processor time per client. Every
        // other check of the sanitizers still ends a client at once, which the test sees.
        variables.insert(QStringLiteral("ASAN_OPTIONS"),
                         variables.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        for (const QString& entry : environment)
            variables.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        _process.setProcessEnvironment(variables);
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        _process.start();
    }
    ~DriverProcess() {
        if (_process.state() == QProcess::NotRunning)
            return;
        command(QStringLiteral("quit"));
        if (!_process.waitForFinished(5000))
            _process.kill();
        _process.waitForFinished(1000);
    }
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    bool ready() {
        return waitUntil([&] { return !_userId.isEmpty() || _process.state() == QProcess::NotRunning; },
                         kBootMs) &&
               !_userId.isEmpty();
    }
    QString userId() const { return _userId; }
    void command(const QString& line) { _process.write((line + QStringLiteral("\n")).toUtf8()); }
    // Waits until the client reported a state for which `holds` is true.
    bool waitForState(const std::function<bool(const Json&)>& holds) {
        return waitUntil([&] { return _state.is_object() && holds(_state); }, kWaitMs);
    }
    const Json& state() const { return _state; }
    // The client that boots the app itself and goes through its home screen (AppDriver).
    static QString appDriver() { return builtFile(QStringLiteral("belmiq_app_driver")); }
    QStringList errors() const { return _errors; }
    QString log() { return QString::fromUtf8(_process.readAllStandardError()); }
    // For what the system says of the client (its CPU time in /proc).
    qint64 processId() const { return _process.processId(); }

private:
    void readLines() {
        while (_process.canReadLine()) {
            const Json line = Json::parse(_process.readLine().toStdString(), nullptr, false);
            if (!line.is_object())
                continue;
            if (line.contains("ready"))
                _userId = QString::fromStdString(line["ready"].get<std::string>());
            else if (line.contains("error"))
                _errors << QString::fromStdString(line["error"].get<std::string>());
            else
                _state = line;
        }
    }

    QProcess _process;
    QString _userId;
    Json _state;
    QStringList _errors;
};

} // namespace belmiq::testing
