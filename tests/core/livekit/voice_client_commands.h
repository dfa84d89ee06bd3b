#pragma once

#include "tests/support/signed_in_launch.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace belmiq::testing {

// A client of the voice tests and of the voice benchmark: the app signed in as `name`@example.com,
// started with `environment` on top of this process's, that chose the studio input profile in its
// voice settings (voice isolation would quiet the tone the other end measures) and is asked to show
// server s1's channel column; shownForVoice() tells when it does.
inline std::unique_ptr<DriverProcess> launchVoiceClient(devserver::DevServer& server, const QString& name,
                                                        const QStringList& environment) {
    auto made = launchSignedIn(server, name, name, environment);
    if (!made->ready())
        return made;
    for (const char* step : {"click account_settings_button", "click settings_tab_voice",
                             "click voice_profile_studio", "click settings_close", "click server-tile-s1"})
        made->command(QString::fromLatin1(step));
    return made;
}

// A public voice channel `id` of the demo community's server s1, under no category.
inline void addVoiceChannel(devserver::DevServer& server, const char* id, const char* name) {
    server.community().channels.channels.push_back({{"id", id},
                                                    {"server_id", "s1"},
                                                    {"name", name},
                                                    {"type", "voice"},
                                                    {"visibility", "public"},
                                                    {"position", 3},
                                                    {"category_id", nullptr},
                                                    {"topic", ""}});
}

inline bool shownForVoice(const Json& state) {
    return state["voice"].is_object() && state["voice"]["members"].is_object() &&
           state["input_ms"].contains("click server-tile-s1");
}

// The commands that reach voice from the home screen.
inline QString joinCommand(const char* channelId) {
    return QStringLiteral("click-row channel_list_rows ") + QString::fromLatin1(channelId);
}
inline const QString kMicCommand = QStringLiteral("click voice_mic_button");
inline const QString kLeaveCommand = QStringLiteral("click voice_disconnect_button");

inline const Json& voiceOf(const Json& state) {
    return state["voice"];
}

// The column's voice panel shows: the client is in a room.
inline bool inRoom(const Json& state) {
    return voiceOf(state)["panel"].is_object();
}

// The panel's microphone button offers to mute: the microphone is on.
inline bool micOn(const Json& state) {
    return inRoom(state) && voiceOf(state)["panel"]["mic"] == "Mute";
}

// The column shows `userId` under the channel's row, with a name.
inline bool listsMember(const Json& state, const char* channelId, const QString& userId) {
    const Json members = voiceOf(state)["members"].value(channelId, Json::array());
    return std::any_of(members.begin(), members.end(), [&](const Json& member) {
        return member["user"] == userId.toStdString() && !member["texts"].empty();
    });
}

inline bool hearsPitch(const Json& state, int hz) {
    return voiceOf(state)["hears"] == true && std::abs(voiceOf(state)["heard_hz"].get<int>() - hz) <= 30;
}

inline qint64 voiceMs(const Json& state, const char* key) {
    return voiceOf(state).value(key, Json(0)).get<qint64>();
}

// When the client gave the input of its latest `command`; 0 before.
inline qint64 inputMs(const Json& state, const QString& command) {
    return state["input_ms"].value(command.toStdString(), Json(0)).get<qint64>();
}

inline std::string errorsOf(const DriverProcess& process) {
    return process.errors().join(QStringLiteral(" | ")).toStdString();
}

} // namespace belmiq::testing
