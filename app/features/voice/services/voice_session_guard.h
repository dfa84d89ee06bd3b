#pragma once

#include <QString>
#include <optional>

namespace belmiq {

// Orders the joins, leaves and rejoins of the voice session: each join and each user leave
// takes a new epoch, and an asynchronous step that began under an older one gives up.
struct VoiceSessionGuard {
    static constexpr qint64 kManageMembers = 32;
    static constexpr qint64 kAdministrator = 64;
    static constexpr qint64 kConnect = 128;
    static constexpr qint64 kSpeak = 256;
    static constexpr qint64 kMuteMembers = 512;
    static constexpr qint64 kDeafenMembers = 1024;
    static constexpr qint64 kStream = 16384;
    static constexpr qint64 kUseCamera = 32768;

    quint64 epoch = 0;
    bool userLeaving = false;
    std::optional<QString> joiningId;
    bool rejoining = false;
    qint64 voicePermissions = 0;

    quint64 beginJoin(const QString& key, bool fromAutoRejoin) {
        joiningId = key;
        if (!fromAutoRejoin)
            userLeaving = false;
        return ++epoch;
    }
    bool isDuplicateJoin(const QString& key) const { return joiningId == key; }
    // An overtaken join leaves the newer join's key in place.
    void endJoin(quint64 joinEpoch) {
        if (joinEpoch == epoch)
            joiningId.reset();
    }
    void beginUserLeave() {
        ++epoch;
        userLeaving = true;
        joiningId.reset();
    }
    // A join in progress keeps the bits it has just loaded.
    void endSession() {
        if (!joiningId)
            voicePermissions = 0;
    }
    // Administrator grants every bit.
    bool holds(qint64 bit) const { return (voicePermissions & (kAdministrator | bit)) != 0; }
};

} // namespace belmiq
