#pragma once

#include "shared/utils/new_message_sound_hold.h"
#include "core/utils/json.h"
#include "core/utils/stream_subscription.h"

#include <QObject>
#include <QString>

namespace belmiq {

class HomeState;
struct HomeServices;
struct PooledNewMessageEvent;
struct RuntimeServices;

// Counts and sounds the new messages that no view of the moment handles: the selected
// community's while its channel list is not on screen (the home view, or a narrow window
// with the drawer closed), every pooled community's, and direct messages outside the open
// conversation. Each source has its own sound hold; the "busy" status mutes the sounds.
class MessageSounds : public QObject {
    Q_OBJECT
public:
    MessageSounds(HomeState& state, HomeServices& services, RuntimeServices& runtime, QObject* parent = nullptr);

    // The three listeners, made again (the user id is taken now).
    void subscribe();
    // After the community socket was replaced: its streams ended with the old one.
    void subscribeSelectedCommunity();
    void unsubscribe();
    // The sound service follows the shown status: muted exactly while it is "busy".
    void updateSoundMute();

signals:
    // The direct-message unread total rose.
    void dmUnreadChanged();

private:
    void onCommunityMessage(const QString& baseUrl, const Json& event, const QString& myId, bool selected);
    void onDirectMessage(const Json& event, const QString& myId);
    void playUnlessHeld(NewMessageSoundHold& hold, const QString& authorId, const Json& message);

    HomeState& _state;
    HomeServices& _services;
    RuntimeServices& _runtime;
    StreamSubscription _dmSub;
    StreamSubscription _channelSub;
    StreamSubscription _poolSub;
    NewMessageSoundHold _channelHold;
    NewMessageSoundHold _poolHold;
    NewMessageSoundHold _dmHold;
};

} // namespace belmiq
