#pragma once

#include "core/models/user.h"
#include "core/services/channel_service.h"
#include "core/utils/json.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace belmiq {

class ApiConfig;
class DmCallService;

// A join the server refused with a reason meant for the user.
class VoiceJoinRefused : public std::runtime_error {
public:
    explicit VoiceJoinRefused(QString message)
        : std::runtime_error(message.toStdString())
        , text(std::move(message)) {}
    QString text;
};

// The room credentials of a target.
struct VoiceRoomToken {
    QString token;
    QString url;
};

// The name and picture under which the user is shown in a room.
struct VoiceIdentity {
    std::optional<QString> avatarUrl;
    QString displayName;
};

// What a voice session joins: its permission bits, the user's face in the room, and its room token.
class VoiceTarget {
public:
    virtual ~VoiceTarget() = default;
    // The channel id, or "dm:" and the conversation id.
    virtual QString key() const = 0;
    virtual QCoro::Task<ChannelPermissionsResult> loadPermissions() = 0;
    virtual VoiceIdentity identity(const std::optional<User>& profile,
                                   const std::optional<QString>& fallbackAvatar) const = 0;
    // None when the server gave no usable token.
    virtual QCoro::Task<std::optional<VoiceRoomToken>> fetchToken(QString displayName) = 0;
    // The text of the session's background notice.
    virtual QString title() const = 0;
};
using VoiceTargetPtr = std::shared_ptr<VoiceTarget>;

// A community server's voice channel; its tokens come from the community server and are cached.
class ChannelVoiceTarget : public VoiceTarget {
public:
    ChannelVoiceTarget(Json channel, ChannelService& channels, ApiConfig& endpoints);

    const Json& channel() const { return _channel; }
    const QString& id() const { return _id; }
    QString roomName() const { return QStringLiteral("channel_") + _id; }

    QString key() const override { return _id; }
    QCoro::Task<ChannelPermissionsResult> loadPermissions() override;
    VoiceIdentity identity(const std::optional<User>& profile,
                           const std::optional<QString>& fallbackAvatar) const override;
    QCoro::Task<std::optional<VoiceRoomToken>> fetchToken(QString displayName) override;
    QString title() const override;
    ApiConfig& endpoints() const { return _endpoints; }

private:
    Json _channel;
    QString _id;
    ChannelService& _channels;
    ApiConfig& _endpoints;
};

// The call of a direct-message conversation; its token comes from the core server's call service.
class DmCallTarget : public VoiceTarget {
public:
    // Connect, Speak, Stream and Use Camera: call members never moderate each other.
    static constexpr qint64 kCallPermissions = 49536;

    DmCallTarget(QString conversationId, QString title, DmCallService& calls);

    const QString& conversationId() const { return _conversationId; }
    bool joinedOnce() const { return _joinedOnce; }
    DmCallService& calls() const { return _calls; }

    QString key() const override { return QStringLiteral("dm:") + _conversationId; }
    QCoro::Task<ChannelPermissionsResult> loadPermissions() override;
    VoiceIdentity identity(const std::optional<User>& profile,
                           const std::optional<QString>& fallbackAvatar) const override;
    QCoro::Task<std::optional<VoiceRoomToken>> fetchToken(QString displayName) override;
    QString title() const override { return _title; }

    // The translated refusal for a call answer's HTTP status and error code.
    static QString refusalMessage(int status, const std::optional<QString>& code);

private:
    QString _conversationId;
    QString _title;
    DmCallService& _calls;
    bool _joinedOnce = false;
};

} // namespace belmiq
