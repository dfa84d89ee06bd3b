#pragma once

#include "core/utils/json.h"
#include "core/utils/stream_subscription.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;
class ApiConfig;
class WsClient;

// Who sits in which voice channel of one community: channel id -> the user entries the server
// made (never an empty list), and channel id -> channel name (never empty).
struct VoicePresenceDetail {
    QHash<QString, QList<Json>> channels;
    QHash<QString, QString> channelNames;
};

// The client's side of the voice presence protocol: the join, leave, state and keep-alive
// frames, the "voice_presence_update" event and the presence fetch. Frames go to the voice
// session's own socket while it is set (so presence keeps reaching the voice room's server
// while the user looks at another), else to the selected community's socket.
class VoicePresenceService {
public:
    // Over the process's endpoints unless a test installed another one.
    static VoicePresenceService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(VoicePresenceService* service);
    explicit VoicePresenceService(ApiConfig& endpoints);

    // Set by the voice session while its socket is connected; nullptr when it ends.
    void setVoiceWs(WsClient* socket) { _voiceWs = socket; }
    WsClient* voiceWs() const { return _voiceWs; }

    // Never fail: a frame the socket refuses is dropped.
    void sendVoiceJoin(std::optional<QString> avatarUrl, const QString& channelId, bool deafened, bool micEnabled,
                       const QString& username);
    void sendVoiceLeave(const QString& channelId);
    void sendVoiceStateUpdate(bool cameraEnabled, const QString& channelId, bool deafened, bool micEnabled,
                              bool pttActive, bool screenSharing);
    void sendVoicePing(const QString& channelId);

    // The selected community's "voice_presence_update" events while `context` lives: the
    // channel and its whole list of users (empty when the channel emptied). Bound to the socket of
    // the moment: after ApiConfig::communityServerSwitched callers subscribe again.
    StreamSubscription subscribe(QObject* context,
                                 std::function<void(const QString& channelId, const QList<Json>& users)> onUpdate);
    // The selected community's channels; none when the fetch failed.
    QCoro::Task<std::optional<QHash<QString, QList<Json>>>> fetchPresence();
    // Of the community at `apiBaseUrl`; none when the fetch failed.
    QCoro::Task<std::optional<VoicePresenceDetail>> fetchPresenceDetailFor(QString apiBaseUrl);

    // The objects of a user list; anything else in it is dropped.
    static QList<Json> userEntries(const Json& users);

private:
    void sendFrame(const Json& frame);
    static QCoro::Task<std::optional<VoicePresenceDetail>> fetchFrom(std::shared_ptr<ApiClient> api);

    ApiConfig& _endpoints;
    QPointer<WsClient> _voiceWs;
};

} // namespace belmiq
