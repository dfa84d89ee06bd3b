#pragma once

#include "core/models/server.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;
class ApiConfig;

// What the server made of a moderation request: done, or refused with its status and its own
// words (status 0 and no words when it could not be reached).
struct ModerationAnswer {
    bool done = false;
    int status = 0;
    QString refusal;

    explicit operator bool() const { return done; }
};

// Moderating the selected community: kicks, bans, time-outs, nicknames, invites, and server
// mute, deafen, disconnect and move in voice. Every operation answers its fallback (false, an
// empty list, none) when the server refuses or cannot be reached.
class ModerationService {
public:
    static ModerationService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(ModerationService* service);
    explicit ModerationService(ApiConfig& endpoints);
    explicit ModerationService(std::function<std::shared_ptr<ApiClient>()> community);

    QCoro::Task<bool> kickMember(QString userId);
    QCoro::Task<bool> updateNickname(QString userId, QString nickname);
    QCoro::Task<ModerationAnswer> timeoutMember(QString userId, qint64 durationSeconds, QString reason);
    QCoro::Task<bool> clearTimeout(QString userId);
    // `deleteMessages`: "none", "hour" or "all".
    QCoro::Task<bool> banMember(QString userId, QString reason, QString deleteMessages = QStringLiteral("none"));
    QCoro::Task<bool> unbanUser(QString userId);
    QCoro::Task<QList<Ban>> listBans();
    QCoro::Task<QList<Invite>> listInvites();
    // `expiresAt` as ISO 8601.
    QCoro::Task<std::optional<Invite>> createInvite(std::optional<QString> expiresAt = std::nullopt,
                                                    std::optional<qint64> maxUses = std::nullopt);
    QCoro::Task<bool> deleteInvite(QString inviteId);
    QCoro::Task<bool> voiceServerMute(QString userId, bool muted);
    QCoro::Task<bool> voiceServerDeafen(QString userId, bool deafened);
    QCoro::Task<bool> voiceDisconnect(QString userId);
    QCoro::Task<bool> voiceMove(QString userId, QString channelId);

private:
    QCoro::Task<bool> accepted(QString label, QCoro::Task<Json> request);
    QCoro::Task<ModerationAnswer> answered(QString label, QCoro::Task<Json> request);

    std::function<std::shared_ptr<ApiClient>()> _community;
};

} // namespace belmiq
