#pragma once

#include "core/utils/json.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>

#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

namespace belmiq::testing {

// The client side of a DriverProcess (tests/support/driver_process.h): one JSON line to the test.
inline void emitDriverLine(const Json& line) {
    std::fputs((line.dump() + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Reads the test's commands from stdin, one a line, and hands each to `run`; the client quits
// when the test goes away (stdin closes).
class DriverCommands : public QObject {
public:
    DriverCommands(std::function<void(const QString& line)> run, QObject* parent)
        : QObject(parent), _run(std::move(run)), _notifier(STDIN_FILENO, QSocketNotifier::Read) {
        connect(&_notifier, &QSocketNotifier::activated, this, [this] { read(); });
    }

private:
    void read() {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        _pending += QString::fromUtf8(buffer, count);
        qsizetype end;
        while ((end = _pending.indexOf(QLatin1Char('\n'))) >= 0) {
            const QString line = _pending.left(end);
            _pending.remove(0, end + 1);
            _run(line);
        }
    }

    std::function<void(const QString&)> _run;
    QSocketNotifier _notifier;
    QString _pending;
};

// The devserver address given as "--server <url>"; none, said on stderr, when it is missing.
inline std::optional<QString> driverServerUrl(const QCoreApplication& application, const char* program) {
    QCommandLineParser parser;
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("The devserver's address."),
                                    QStringLiteral("url"));
    parser.addOption(server);
    parser.process(application);
    if (!parser.isSet(server)) {
        std::fprintf(stderr, "%s: --server is required\n", program);
        return std::nullopt;
    }
    return parser.value(server);
}

} // namespace belmiq::testing
