// The client process of every two-client test: the app as users run it, driven through its
// home screen (see AppDriver), with the runner's native plugins and the screen readers of the
// features the tests look at.
//
// Nothing here reaches the computer's devices or network: the WebRTC engine gathers on loopback,
// its microphone is a test tone of BELMIQ_DRIVER_TONE_HZ (440 unset), or refuses every capture
// with BELMIQ_DRIVER_MICROPHONE=refused, its camera a test pattern, and what it plays and shows
// is kept for the voice reader. With BELMIQ_DRIVER_SOUND_SERVER=1 (the voice benchmark, which
// names its own private sound server in PULSE_SERVER) the microphone and the speaker are that
// server's default source and sink, played and captured as the app does.

#include "engine/plugin_registrar.h"
#include "rtcweave/web_rtc.h"
#include "runner/native_plugins.h"
#include "runner/update_attempt_record.h"
#include "tests/core/livekit/e2e_driver/played_sound.h"
#include "tests/core/livekit/e2e_driver/played_video.h"
#include "tests/core/livekit/e2e_driver/voice_screen_reader.h"
#include "tests/features/chat/e2e_driver/chat_screen_reader.h"
#include "tests/features/direct_messages/e2e_driver/dm_screen_reader.h"
#include "tests/features/dnd/e2e_driver/tabletop_screen_reader.h"
#include "tests/features/forge/e2e_driver/forge_screen_reader.h"
#include "tests/features/friends/e2e_driver/friends_screen_reader.h"
#include "tests/features/home/e2e_driver/home_column_reader.h"
#include "tests/features/members/e2e_driver/members_screen_reader.h"
#include "tests/features/people/e2e_driver/people_screen_reader.h"
#include "tests/features/servers/e2e_driver/bots_screen_reader.h"
#include "tests/features/servers/e2e_driver/servers_screen_reader.h"
#include "tests/features/voice/e2e_driver/round_results_reader.h"
#include "tests/features/voice/e2e_driver/world_screen_reader.h"
#include "tests/support/app_driver.h"
#include "tests/support/driver_main.h"

#include <QApplication>

namespace {

using namespace belmiq;

rtcweave::native::EngineOptions testMedia() {
    rtcweave::native::EngineOptions options = runner::NativePlugins::deviceMedia();
    options.loopbackIce = true;
    if (qEnvironmentVariableIntValue("BELMIQ_DRIVER_SOUND_SERVER") == 1)
        return options;
    options.testSources = true;
    bool given = false;
    const double toneHz = qEnvironmentVariable("BELMIQ_DRIVER_TONE_HZ").toDouble(&given);
    if (given)
        options.testToneHz = toneHz;
    options.audioSink = QStringLiteral("appsink");
    return options;
}

// The engine answers a capture that asks for the microphone as it does when the microphone
// cannot be captured; the camera and the screen still capture.
void refuseMicrophoneCaptures() {
    engine::PluginRegistrar& registrar = engine::PluginRegistrar::instance();
    const QString channel = QString::fromLatin1(rtcweave::kMethodChannel);
    engine::MethodCallHandler engineHandler = registrar.methodHandler(channel);
    registrar.setMethodHandler(channel, [engineHandler](const engine::MethodCall& call,
                                                        engine::MethodResult result) {
        const QVariant audio = call.arguments.toMap()
                                   .value(QStringLiteral("constraints"))
                                   .toMap()
                                   .value(QStringLiteral("audio"));
        if (call.method == u"getUserMedia" && (audio.typeId() == QMetaType::QVariantMap || audio.toBool())) {
            result.error(QStringLiteral("getUserMediaFailed"),
                         QStringLiteral("the microphone refused the capture"));
            return;
        }
        engineHandler(call, std::move(result));
    });
}

} // namespace

int main(int argc, char** argv) {
    using namespace belmiq::testing;
    // The offscreen platform's own screen is 800 by 600, where the home screen takes its narrow
    // layout; the window the runner opens fits a desktop screen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" BELMIQ_OFFSCREEN_DESKTOP);
    return runDriverProcess(argc, argv, "belmiq_app_driver", [](const QString& server) {
        PlayedSound played;
        PlayedVideo shown;
        runner::NativePlugins plugins(runner::RunnerPlatform::system(),
                                      runner::UpdateAttemptFile(runner::UpdateAttemptFile::defaultPath()),
                                      quint32(QApplication::applicationPid()), testMedia());
        plugins.webrtc().setRemoteAudioProbe(played.probe());
        if (qEnvironmentVariable("BELMIQ_DRIVER_MICROPHONE") == u"refused")
            refuseMicrophoneCaptures();
        // Under Xvfb and offscreen Qt reads no desktop settings and turns interface effects off,
        // which most desktops leave on: a case of what moves asks for them.
        if (qEnvironmentVariable("BELMIQ_DRIVER_EFFECTS") == u"on")
            QApplication::setEffectEnabled(Qt::UI_General, true);
        AppDriver driver(QUrl(server), {{"friends", readFriendsScreen},
                                        {"chat", readChatScreen},
                                        {"search", readSearchPanel},
                                        {"members", readMembersScreen},
                                        {"home", readHomeColumn},
                                        {"profile", readProfileDialog},
                                        {"dm", readDmScreen},
                                        {"e2ee", readE2eeFlows},
                                        {"servers", readServersScreen},
                                        {"bots", readBotsScreen},
                                        {"people", readPeopleScreen},
                                        {"forge", readForgeScreen},
                                        {"avatar_note", readAvatarNote},
                                        {"world", readWorldScreen},
                                        {"round_results", readRoundResults},
                                        {"game_sidebar", readGameSidebar},
                                        {"wizard", readCharacterWizard},
                                        {"voice", [&played, &shown](QWidget& window) {
                                             return readVoiceScreen(window, played, shown);
                                         }}});
        return QApplication::exec();
    });
}
