#pragma once

#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace belmiq::testing {

// Runs tools/devserver as a child process on a free loopback port for one test.
class DevServerProcess {
public:
    explicit DevServerProcess(QStringList extraArguments = {});
    ~DevServerProcess();

    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Starts the server and waits until it prints its address; false on failure.
    bool start(int timeoutMs = 10000);
    QUrl url() const { return _url; }
    // Stops the process where it stands (SIGSTOP) and lets it go on (SIGCONT): a server that
    // froze keeps its connections open and answers nothing.
    void freeze();
    void thaw();
    QString output() const { return _output; }

private:
    void signal(int number);

    QProcess _process;
    QStringList _arguments;
    QUrl _url;
    QString _output;
};

} // namespace belmiq::testing
