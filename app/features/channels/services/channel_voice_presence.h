#pragma once

#include "core/utils/json.h"
#include "core/utils/stream_subscription.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

class TokenManager;
class VoicePresenceService;

// Who sits in which voice channel: channel id -> the server's participant maps (no empty lists).
using VoicePresenceMap = QHash<QString, QList<Json>>;
using TextMap = QHash<QString, QString>;

// One participant of the connected voice room, as the room client reports it.
struct VoiceRoomMember {
    QString identity; // the user id
    QString name;
    bool isLocal = false;
    bool micPublishedUnmuted = false;
    bool cameraPublishedUnmuted = false;
    bool screenShareReceived = false;
    bool speaking = false; // as the room's speakers report it, held by the views
};

// The voice presence of the selected server's channel column: fetched whole, kept current by
// "voice_presence_update" events, with the user's own stale entry hidden for a while after
// leaving a channel, and the identities and avatars of the connected channel reported once per change.
class ChannelVoicePresence : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSelfLeaveWindowMs = 30000;

    struct Room {
        std::optional<QString> connectedChannelId;
        TextMap displayNames;
    };

    ChannelVoicePresence(VoicePresenceService& service, TokenManager& tokens, std::function<Room()> room,
                         QObject* parent = nullptr);

    const VoicePresenceMap& presence() const { return _presence; }
    const TextMap& memberAvatars() const { return _memberAvatars; }

    // Replaces the map with the server's, but for the channels whose event came while the fetch
    // was on its way; a failed fetch changes nothing.
    QCoro::Task<> loadInitial();
    // Follows the presence events of the current community socket (again).
    void subscribe();
    // A server change: forgets everything and stops listening.
    void reset();
    // Kept unless the user already has one.
    void noteMemberAvatar(const QString& userId, const QString& url);

    // The user left `channelId`; `room` is the room just before the leave.
    void noteLeft(const QString& channelId, const QList<VoiceRoomMember>& room);
    // Reports the connected channel's identities and avatars when they changed since last time.
    void notifyIdentities(const QString& channelId);

signals:
    void presenceChanged();
    void voiceIdentitiesChanged(const belmiq::TextMap& identityToUserId);
    void voiceAvatarsChanged(const belmiq::TextMap& userIdToAvatar);

private:
    bool isSelfLeaveActive(const QString& channelId);
    // Removes the user from `list` while the leave window of `channelId` is open.
    bool stripSelfIfLeaveActive(const QString& channelId, QList<Json>& list);
    QList<Json> seedRemaining(const QString& channelId, const QList<VoiceRoomMember>& room) const;
    void onUpdate(const QString& channelId, QList<Json> users);
    // Gives the channels whose event came after the `eventsBefore`th their lists of now.
    void keepNewerEvents(VoicePresenceMap& fetched, quint64 eventsBefore) const;

    VoicePresenceService& _service;
    TokenManager& _tokens;
    std::function<Room()> _room;
    VoicePresenceMap _presence;
    TextMap _memberAvatars;
    TextMap _sentIdentities;
    TextMap _sentAvatars;
    std::optional<QString> _selfLeaveChannelId;
    std::optional<qint64> _selfLeaveAtMs;
    StreamSubscription _subscription;
    int _generation = 0; // a fetch started before a reset is dropped
    quint64 _events = 0; // presence events taken since the start
    QHash<QString, quint64> _lastEventOf; // by channel: the number of its latest event
    bool _loaded = false; // a fetch answered since the last reset
};

} // namespace belmiq
