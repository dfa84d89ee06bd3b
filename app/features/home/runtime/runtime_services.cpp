/*
 * Binds the signed-in runtime to the process-wide services and gives it a live view of the voice
 * session. RuntimeServices::process() fills the struct once, while its voiceCall function asks the
 * voice object again at each call. MuteStateCache is one shared instance that limits how often a
 * key is loaded.
 */
#include "features/home/runtime/runtime_services.h"

#include "core/api/token_manager.h"
#include "core/models/user_status.h"
#include "core/services/activity/activity_service.h"
#include "core/services/friend_store.h"
#include "core/services/mention_patterns_service.h"
#include "core/services/presence_service.h"
#include "core/services/profile_service.h"
#include "core/services/read_state_service.h"
#include "core/services/voice_presence_service.h"
#include "core/push/push_service.h"
#include "core/sound/sound_notification_service.h"
#include "core/utils/clock.h"
#include "features/home/services/home_voice.h"

namespace belmiq {

MuteStateCache& MuteStateCache::instance() {
    static MuteStateCache cache;
    return cache;
}

// Example: a key noted at 1,000,000 is refused at 1,599,999 (599,999 ms old) and granted at
// 1,600,000. A refusal leaves the noted time alone, so repeated asking does not lengthen the wait.
bool MuteStateCache::claim(const QString& key, qint64 nowMs) {
    const auto found = _loadedAtMs.constFind(key);
    if (found != _loadedAtMs.constEnd() && nowMs - *found < kFreshMs)
        return false;
    _loadedAtMs.insert(key, nowMs);
    return true;
}

RuntimeServices RuntimeServices::process(HomeVoice& voice) {
    // The values are matched to the struct's fields by position, so a new field needs its value at
    // the same place here.
    return {ReadStateService::instance(),
            MentionPatternsService::instance(),
            VoicePresenceService::instance(),
            ProfileService::instance(),
            PresenceService::instance(),
            FriendStore::instance(),
            PushService::instance(),
            SoundNotificationService::instance(),
            MuteStateCache::instance(),
            Clock::instance(),
            [&voice] {
                // The voice object is captured by reference and must outlive each copy of this
                // function.
                VoiceCallState call;
                call.connected = voice.isConnected();
                if (!call.connected)
                    return call;
                const HomeVoiceFlags flags = voice.flags();
                call.micEnabled = flags.micEnabled;
                call.deafened = flags.deafened;
                call.pushToTalk = flags.pushToTalk;
                if (const std::optional<Json> channel = voice.connectedChannel())
                    call.channelId = jsonTextForm(channel->value("id", Json()));
                return call;
            },
            &ActivityService::instance()};
}

QCoro::Task<> RuntimeServices::sendOwnStatus(const QString& status) const {
    // Runs before the task is made, so the status is remembered even if sending it fails later.
    rememberOwnStatus(TokenManager::instance().currentUserId().value_or(QString()), status);
    return presence.updateUserStatus(status);
}

} // namespace belmiq
