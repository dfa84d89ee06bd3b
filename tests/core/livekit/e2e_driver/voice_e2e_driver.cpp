// One client of the two-client voice test: the whole signed-in app (the sign-in gate and the
// home screen over the process's own services), its microphone a test tone of the given pitch,
// what it plays kept and measured. Driven by commands on stdin, reporting on stdout, one JSON
// object per line.
//
// Start: --server <devserver url>. Commands: "signin <access token> <refresh token> <tone Hz>",
// "join <channel id>" (a click on the channel's row in the channel column), "mic" and "leave"
// (the voice panel's microphone and disconnect buttons), "quit". Output: {"ready": <user id>}
// once the home screen shows the channel column, then after every change:
// {"connected", "joining", "mic_enabled", "members": {channel id: [user ids under its row]},
//  "participants": [room identities], "hears": bool (a tone is playing), "heard_hz" (its pitch,
//  to 10 Hz), "first_heard_ms", "loud_since_ms" (wall-clock ms when sound began to play, first
//  and latest), "clicked_ms": {command: wall-clock ms of its click}}; {"error": ...} for a
// command that could not run.

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/env.h"
#include "core/services/device_settings_store.h"
#include "core/sound/sound_sink.h"
#include "core/utils/preferences.h"
#include "core/utils/spawn.h"
#include "features/auth/screens/auth_gate.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/channels/widgets/voice_control_panel.h"
#include "features/voice/services/voice_session.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "tests/support/driver_main.h"
#include "tests/support/driver_side.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>
#include <memory>

using namespace belmiq;

namespace {

using belmiq::testing::emitDriverLine;

// Interface sounds go nowhere: the test listens to the room only.
class SilentSoundSink : public SoundSink {
    class Player : public SoundPlayer {
    public:
        void setVolume(double) override {}
        void setLooping(bool) override {}
        void play(const PlayableSound&) override {}
        void stop() override {}
    };

public:
    std::unique_ptr<SoundPlayer> createPlayer() override { return std::make_unique<Player>(); }
};

// What the client plays: loud once 10 ms of it pass 0.05 RMS, quiet again below 0.001 (the
// gap keeps a fading tone from flickering) or when nothing arrived for 200 ms, and the pitch of
// the last 100 ms from its zero crossings.
class PlayedSound {
public:
    static constexpr std::size_t kWindow = 4800; // 100 ms at 48 kHz

    void add(const float* samples, int count) {
        _lastSampleMs = QDateTime::currentMSecsSinceEpoch();
        _samples.insert(_samples.end(), samples, samples + count);
        while (_samples.size() > kWindow)
            _samples.pop_front();
        const double level = rmsOfLast(480);
        if (!_loud && level > 0.05) {
            _loud = true;
            _loudSinceMs = QDateTime::currentMSecsSinceEpoch();
            if (_firstHeardMs == 0)
                _firstHeardMs = _loudSinceMs;
        } else if (_loud && level < 0.001) {
            _loud = false;
        }
    }
    // A track that went away plays nothing, whatever its last samples were.
    bool loud() const { return _loud && QDateTime::currentMSecsSinceEpoch() - _lastSampleMs < 200; }
    qint64 firstHeardMs() const { return _firstHeardMs; }
    qint64 loudSinceMs() const { return _loudSinceMs; }
    int pitchHz() const {
        if (!loud() || _samples.size() < kWindow)
            return 0;
        int crossings = 0;
        for (std::size_t i = 1; i < _samples.size(); ++i)
            crossings += (_samples[i - 1] < 0) != (_samples[i] < 0);
        const double hz = crossings / 2.0 / (double(_samples.size()) / 48000.0);
        return int(std::lround(hz / 10.0)) * 10;
    }

private:
    double rmsOfLast(std::size_t count) const {
        if (_samples.size() < count)
            return 0;
        double sum = 0;
        for (std::size_t i = _samples.size() - count; i < _samples.size(); ++i)
            sum += double(_samples[i]) * _samples[i];
        return std::sqrt(sum / double(count));
    }

    std::deque<float> _samples;
    bool _loud = false;
    qint64 _firstHeardMs = 0;
    qint64 _loudSinceMs = 0;
    qint64 _lastSampleMs = 0;
};

class VoiceDriver : public QObject {
public:
    explicit VoiceDriver(QString serverUrl)
        : _serverUrl(std::move(serverUrl)) {
        new belmiq::testing::DriverCommands([this](const QString& line) { run(line); }, this);
    }
    ~VoiceDriver() override {
        if (_engine)
            _engine->setRemoteAudioProbe({});
    }

private:
    QCoro::Task<> signIn(QString access, QString refresh, double toneHz) {
        // Loopback candidates (both clients and the media double share the machine), the tone
        // for the microphone, and the played sound kept for the probe.
        _engine = std::make_unique<rtcweave::native::GstWebRtcEngine>(
            rtcweave::native::EngineOptions{true, true, toneHz, QStringLiteral("appsink")});
        _engine->setRemoteAudioProbe(
            [this](const QString&, const float* samples, int count, int) { _played.add(samples, count); });
        Env::instance().loadFromText(QStringLiteral("CORE_SERVER_URL=") + _serverUrl + QStringLiteral("\n"));
        co_await initApiClients();
        co_await TokenManager::instance().setTokens(access, refresh);
        const std::optional<QString> userId = TokenManager::instance().currentUserId();
        if (!userId) {
            emitDriverLine({{"error", "sign-in failed"}});
            QCoreApplication::exit(1);
            co_return;
        }
        Preferences::instance().setString(QStringLiteral("selectedServerId"), QStringLiteral("s1"));
        // Voice isolation would quiet the test tone that the other client measures.
        DeviceSettingsStore::instance().set(QStringLiteral("voice_input_profile"), QStringLiteral("none"));
        for (QPointer<WsClient> socket :
             {ApiConfig::instance().coreWs(), ApiConfig::instance().communityWs()})
            if (socket && socket->state() != WsConnectionState::connected)
                co_await socket->connect();
        _gate = std::make_unique<AuthGate>();
        _gate->resize(1280, 800);
        _gate->show();
        _userId = *userId;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] { report(); });
        poll->start(20);
    }

    ChannelListView* column() const { return _gate ? _gate->findChild<ChannelListView*>() : nullptr; }

    void run(const QString& line) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb == u"signin" && words.size() == 4 && !_engine)
            spawn(signIn(words[1], words[2], words[3].toDouble()), this, QStringLiteral("sign-in"));
        else if (verb == u"join" && words.size() == 2 && column())
            clickRow(words[1]);
        else if ((verb == u"mic" || verb == u"leave") && column())
            clickPanel(verb, verb == u"mic" ? "voice_mic_button" : "voice_disconnect_button");
        else if (verb == u"quit")
            quit();
        else
            emitDriverLine({{"error", "cannot run: " + line.toStdString()}});
    }

    // The column may still be loading the server's channels: the row is waited for a while.
    void clickRow(const QString& channelId, int triesLeft = 200) {
        ChannelRowsView& rows = column()->rows();
        const QRect row = rows.rowRect(channelId);
        if (row.isEmpty()) {
            if (triesLeft > 0)
                QTimer::singleShot(50, this,
                                   [this, channelId, triesLeft] { clickRow(channelId, triesLeft - 1); });
            else
                emitDriverLine({{"error", "no row for channel " + channelId.toStdString()}});
            return;
        }
        _clicked[QStringLiteral("join")] = QDateTime::currentMSecsSinceEpoch();
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, row.center());
    }

    void clickPanel(const QString& verb, const char* button) {
        auto* target = column()->voicePanel().findChild<QAbstractButton*>(QString::fromLatin1(button));
        if (!target || !target->isVisible()) {
            emitDriverLine({{"error", "the voice panel shows no " + std::string(button)}});
            return;
        }
        _clicked[verb] = QDateTime::currentMSecsSinceEpoch();
        QTest::mouseClick(target, Qt::LeftButton);
    }

    void report() {
        ChannelListView* list = column();
        if (!list)
            return;
        if (!_readySent) {
            _readySent = true;
            emitDriverLine({{"ready", _userId}});
        }
        const VoiceSession& voice = VoiceSession::instance();
        Json members = Json::object();
        for (const ChannelListRow& row : list->rows().rowsModel().rows())
            if (row.key.startsWith(u"member:")) {
                const QStringList parts = row.key.split(QLatin1Char(':'));
                members[parts.value(1).toStdString()].push_back(parts.value(2).toStdString());
            }
        Json participants = Json::array();
        for (const RoomParticipant& participant : voice.participants())
            participants.push_back(participant.identity.toStdString());
        Json clicked = Json::object();
        for (auto it = _clicked.cbegin(); it != _clicked.cend(); ++it)
            clicked[it.key().toStdString()] = it.value();
        const Json state = {
            {"connected", voice.isConnected()},       {"joining", voice.isJoining()},
            {"mic_enabled", voice.micEnabled()},      {"members", members},
            {"participants", participants},           {"hears", _played.loud()},
            {"heard_hz", _played.pitchHz()},          {"first_heard_ms", _played.firstHeardMs()},
            {"loud_since_ms", _played.loudSinceMs()}, {"clicked_ms", clicked}};
        if (state == _lastReported)
            return;
        _lastReported = state;
        emitDriverLine(state);
    }

    void quit() {
        VoiceSession::instance().disconnectVoice();
        _gate.reset();
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }

    QString _serverUrl;
    std::unique_ptr<rtcweave::native::GstWebRtcEngine> _engine;
    PlayedSound _played;
    std::unique_ptr<AuthGate> _gate;
    QString _userId;
    bool _readySent = false;
    QHash<QString, qint64> _clicked;
    Json _lastReported;
};

} // namespace

int main(int argc, char** argv) {
    return belmiq::testing::runDriverProcess(argc, argv, "voice_e2e_driver", [](const QString& server) {
        SilentSoundSink sounds;
        SoundSink::setInstance(&sounds);
        const int status = [&] {
            VoiceDriver driver(server);
            return QApplication::exec();
        }();
        SoundSink::setInstance(nullptr);
        return status;
    });
}
