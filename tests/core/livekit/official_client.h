#pragma once

#include "tests/support/wait.h"
#include "tools/devserver/demo_state.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <functional>
#include <optional>

namespace belmiq::testing {

// The folder of the media server's official client and protocol packages (scripts/deps.sh
// installs them there), and the Node scripts that run them.
inline QString officialClientDir() {
    return QStringLiteral(BELMIQ_OFFICIAL_CLIENT_DIR);
}

inline bool officialClientInstalled() {
    return QFileInfo::exists(officialClientDir() +
                             QStringLiteral("/node_modules/@livekit/rtc-node/package.json"));
}

// Runs one of the Node scripts over `input` and gives its standard output; empty when it failed.
inline QByteArray runOfficialScript(const QString& script, const QByteArray& input, int timeoutMs = 20000) {
    QProcess node;
    node.setWorkingDirectory(officialClientDir());
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStringLiteral(BELMIQ_NODE), {script});
    if (!node.waitForStarted(timeoutMs))
        return {};
    node.write(input);
    node.closeWriteChannel();
    if (!node.waitForFinished(timeoutMs) || node.exitCode() != 0)
        return {};
    return node.readAllStandardOutput();
}

// A second participant on the media server's official client SDK, in a Node process of its own
// (participant.mjs): commands go in as JSON lines, and what the SDK sees comes back as events.
class OfficialClient {
public:
    using Json = devserver::Json;

    OfficialClient() {
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, &_process, [this] {
            while (_process.canReadLine()) {
                const QByteArray line = _process.readLine().trimmed();
                // The SDK may log on the same output; only the script's own lines are events.
                if (!line.startsWith("{\"event\""))
                    continue;
                const Json event = Json::parse(line.toStdString(), nullptr, false);
                if (event.is_object())
                    _events.push_back(event);
            }
        });
    }
    ~OfficialClient() {
        if (_process.state() == QProcess::NotRunning)
            return;
        send({{"cmd", "leave"}});
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished(2000);
        }
    }

    void start(const QString& url, const QString& token) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ROOM_URL"), url);
        environment.insert(QStringLiteral("ROOM_TOKEN"), token);
        _process.setProcessEnvironment(environment);
        _process.setWorkingDirectory(officialClientDir());
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(BELMIQ_NODE), {QStringLiteral("participant.mjs")});
    }

    void send(const Json& command) { _process.write(QByteArray::fromStdString(command.dump()) + '\n'); }

    // The first event (from `from` on) that `match` takes, waiting up to `timeoutMs` for it.
    std::optional<Json> waitFor(const std::function<bool(const Json&)>& match, int timeoutMs = 15000,
                                size_t from = 0) {
        std::optional<Json> found;
        waitUntil(
            [&] {
                for (size_t i = from; i < _events.size() && !found; ++i)
                    if (match(_events[i]))
                        found = _events[i];
                return found.has_value() || _process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }
    std::optional<Json> waitForEvent(const std::string& name, int timeoutMs = 15000) {
        return waitFor([&](const Json& event) { return event.value("event", "") == name; }, timeoutMs);
    }

    const std::vector<Json>& events() const { return _events; }
    size_t count(const std::function<bool(const Json&)>& match) const {
        return size_t(std::count_if(_events.begin(), _events.end(), match));
    }

private:
    QProcess _process;
    std::vector<Json> _events;
};

} // namespace belmiq::testing
