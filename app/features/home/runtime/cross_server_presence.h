#pragma once

#include "core/models/server.h"
#include "core/utils/json.h"
#include "core/utils/stream_subscription.h"
#include "features/channels/services/channel_voice_presence.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class HomeState;
struct HomeServices;
struct RuntimeServices;
struct VoiceCallState;


// Keeps who is in the voice channels of every reachable server: a poll of all of them every
// 15 s while the app is visible, and the live events of the selected server while its channel
// list (which keeps that server's presence itself) is not on screen.
class CrossServerPresence : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 15'000;

    CrossServerPresence(HomeState& state, HomeServices& services, RuntimeServices& runtime, QObject* parent = nullptr);

    // Polls now and, unless the app is hidden, every 15 s.
    void startPoll();
    void stopPoll();
    QCoro::Task<> pollAll();
    // The selected community's live presence; again after every switch of its socket.
    void subscribeSelected();
    void unsubscribe();

    // Online, with an API address that is not the placeholder of a server still being made.
    static bool isPolled(const Server& server);
    // The user shows in a server's presence only while connected to voice there: otherwise
    // their entries go, and channels left empty with them; none when no channel remains.
    static std::optional<VoicePresenceMap> withoutStaleSelf(const std::optional<VoicePresenceMap>& presence,
                                                            const QString& serverId,
                                                            const std::optional<QString>& myId,
                                                            const VoiceCallState& voice);

private:
    struct Polled {
        QString serverId;
        VoicePresenceMap channels;
        QHash<QString, QString> names;
    };
    bool changedBy(const QList<Polled>& answers) const;
    void apply(const QList<Polled>& answers);
    void onLiveUpdate(const QString& channelId, const QList<Json>& members);
    std::optional<VoicePresenceMap> selectedPresence(const std::optional<VoicePresenceMap>& presence,
                                                     const QString& serverId) const;

    HomeState& _state;
    HomeServices& _services;
    RuntimeServices& _runtime;
    int _pollTimer = 0;
    StreamSubscription _liveSub;
};

} // namespace belmiq
