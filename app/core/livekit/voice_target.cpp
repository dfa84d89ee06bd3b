/*
 * Implements the two things a voice session can join, a community channel and a direct-message
 * call, behind one interface. The channel asks its service for permissions and takes tokens
 * through the process-wide cache; the call has fixed permissions and joins through the call
 * service for each token. A refused call is thrown as VoiceJoinRefused with translated text, while
 * a call that ended before a rejoin gives none.
 */
#include "core/livekit/voice_target.h"

#include "core/api/api_exception.h"
#include "core/l10n/translations.h"
#include "core/livekit/voice_token_cache.h"
#include "core/models/channel_profile.h"
#include "core/services/dm_call_service.h"

namespace belmiq {

namespace {

// A missing key and a value that is not a string both give an empty text, which callers treat as
// absent.
QString voiceMapText(const Json& map, const char* key) {
    const auto found = map.find(key);
    return found != map.end() && found->is_string() ? jsonToQString(*found) : QString();
}

QString voiceProfileName(const User& profile) {
    QString name = profile.displayName.value_or(QString());
    if (name.isEmpty())
        name = profile.username;
    return name.isEmpty() ? QStringLiteral("User") : name;
}

} // namespace

ChannelVoiceTarget::ChannelVoiceTarget(Json channel, ChannelService& channels, ApiConfig& endpoints)
    : _channel(std::move(channel))
    , _id(jsonTextForm(_channel.value("id", Json())))
    , _channels(channels)
    , _endpoints(endpoints) {}

QCoro::Task<ChannelPermissionsResult> ChannelVoiceTarget::loadPermissions() {
    return _channels.getMyChannelPermissionsResult(_id);
}

VoiceIdentity ChannelVoiceTarget::identity(const std::optional<User>& profile,
                                           const std::optional<QString>& fallbackAvatar) const {
    if (!profile)
        return {fallbackAvatar, QStringLiteral("User")};
    // The community's nickname and server avatar come before the global profile's.
    const Json seen = buildChannelProfileMap(*profile, overlayForCurrentCommunity(profile->id));
    QString name = voiceMapText(seen, "display_name");
    if (name.isEmpty())
        name = voiceProfileName(*profile);
    QString avatar = voiceMapText(seen, "avatar_url");
    if (avatar.isEmpty())
        avatar = profile->avatarUrl.value_or(QString());
    // The avatar is picked in order: community, global profile, then the caller's fallback, which
    // may itself be none.
    return {avatar.isEmpty() ? fallbackAvatar : std::optional<QString>(avatar), name};
}

QCoro::Task<std::optional<VoiceRoomToken>> ChannelVoiceTarget::fetchToken(QString displayName) {
    return VoiceTokenCache::getOrFetch(_endpoints, roomName(), std::move(displayName));
}

QString ChannelVoiceTarget::title() const {
    return voiceMapText(_channel, "name");
}

DmCallTarget::DmCallTarget(QString conversationId, QString title, DmCallService& calls)
    : _conversationId(std::move(conversationId))
    , _title(std::move(title))
    , _calls(calls) {}

QCoro::Task<ChannelPermissionsResult> DmCallTarget::loadPermissions() {
    co_return ChannelPermissionsResult{kCallPermissions, false};
}

VoiceIdentity DmCallTarget::identity(const std::optional<User>& profile,
                                     const std::optional<QString>& fallbackAvatar) const {
    if (!profile)
        return {fallbackAvatar, QStringLiteral("User")};
    const QString avatar = profile->avatarUrl.value_or(QString());
    return {avatar.isEmpty() ? fallbackAvatar : std::optional<QString>(avatar), voiceProfileName(*profile)};
}

QCoro::Task<std::optional<VoiceRoomToken>> DmCallTarget::fetchToken(QString) {
    // A rejoin never revives a call that has ended meanwhile.
    if (_joinedOnce && !_calls.callIn(_conversationId))
        co_return std::nullopt;
    std::optional<DmCallJoin> joined;
    try {
        joined = co_await _calls.join(_conversationId);
    } catch (const ApiException& error) {
        // Only an ApiException becomes a refusal; other exceptions reach the caller unchanged.
        throw VoiceJoinRefused(refusalMessage(error.status, error.code));
    }
    if (!joined)
        throw VoiceJoinRefused(l10n::tr(QStringLiteral("dm_call_failed")));
    _joinedOnce = true;
    co_return VoiceRoomToken{joined->token, joined->url};
}

QString DmCallTarget::refusalMessage(int status, const std::optional<QString>& code) {
    const QString c = code.value_or(QString());
    // The order decides when status and code disagree: 429 with BLOCKED_BY_YOU reads as rate
    // limited, but 503 with BLOCKED_BY_YOU reads as blocked. A 403 without a code falls through to
    // the general failure text.
    if (status == 429 || c == QLatin1String("RATE_LIMITED"))
        return l10n::tr(QStringLiteral("dm_call_rate_limited"));
    if (c == QLatin1String("BLOCKED_BY_YOU") || c == QLatin1String("BLOCKED_BY_THEM"))
        return l10n::tr(QStringLiteral("dm_call_blocked"));
    if (status == 503 || c == QLatin1String("CALLS_OFF"))
        return l10n::tr(QStringLiteral("dm_call_unavailable"));
    return l10n::tr(QStringLiteral("dm_call_failed"));
}

} // namespace belmiq
