/*
 * Keeps room tokens in one process-wide table and fetches those that are missing or expired.
 * getOrFetch() hooks up the sign-out listener, looks up the key and, on a miss, has LiveKitService
 * post the request and stores the answer. Answers without a usable token are not stored, so the
 * next call asks again.
 */
#include "core/livekit/voice_token_cache.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

#include <QHash>

namespace belmiq {

namespace {

struct CachedVoiceToken {
    QString token;
    QString url;
    qint64 expiresAtMs = 0;
    // The end is exclusive: a token is no longer valid at the very millisecond it expires.
    bool isValid() const { return Clock::instance().now().toMSecsSinceEpoch() < expiresAtMs; }
};

QHash<QString, CachedVoiceToken>& voiceTokens() {
    static QHash<QString, CachedVoiceToken> tokens;
    return tokens;
}

QString voiceTokenPrefix(const ApiConfig& endpoints, const QString& roomName) {
    // The closing separator keeps invalidate() to one room: without it, the prefix for channel_1
    // would also match the keys of channel_12.
    return endpoints.currentCommunityBaseUrl() + u'|' + roomName + u'|';
}

// The listener follows whichever session store is installed when the cache is first used.
void ensureVoiceTokenAuthListener() {
    static QPointer<TokenManager> listening;
    TokenManager* tokens = &TokenManager::instance();
    // One connection per manager, however often this runs. The QPointer turns null when the
    // manager is destroyed, so a later one gets its own listener.
    if (listening == tokens)
        return;
    listening = tokens;
    QObject::connect(tokens, &TokenManager::authStateChanged, tokens, [](AuthStatus status) {
        if (status != AuthStatus::authenticated)
            VoiceTokenCache::clear();
    });
}

} // namespace

QCoro::Task<std::optional<VoiceRoomToken>> VoiceTokenCache::getOrFetch(ApiConfig& endpoints, QString roomName,
                                                                       QString userName) {
    ensureVoiceTokenAuthListener();
    // Built before the request, so a switch of server during the wait does not file the token
    // under the other server.
    const QString key = voiceTokenPrefix(endpoints, roomName) + userName;
    if (const auto found = voiceTokens().constFind(key);
        found != voiceTokens().constEnd() && found->isValid())
        co_return VoiceRoomToken{found->token, found->url};
    const std::optional<Json> answer = co_await LiveKitService::fetchToken(endpoints, roomName, userName);
    if (!answer)
        co_return std::nullopt;
    const QString token = jsonToQString((*answer)["token"]);
    const QString url = jsonToQString((*answer)["url"]);
    // The lifetime counts from the arrival of the answer: one stored at 1000000 ms expires at
    // 4000000 ms.
    voiceTokens().insert(key, {token, url, Clock::instance().now().toMSecsSinceEpoch() + kLifetimeMs});
    co_return VoiceRoomToken{token, url};
}

void VoiceTokenCache::invalidate(const ApiConfig& endpoints, const QString& roomName) {
    const QString prefix = voiceTokenPrefix(endpoints, roomName);
    voiceTokens().removeIf([&](const auto& entry) { return entry.key().startsWith(prefix); });
}

void VoiceTokenCache::clear() {
    voiceTokens().clear();
}

int VoiceTokenCache::size() {
    return int(voiceTokens().size());
}

QCoro::Task<std::optional<Json>> LiveKitService::fetchToken(ApiConfig& endpoints, QString roomName,
                                                            QString userName) {
    try {
        const std::shared_ptr<ApiClient> api = endpoints.communityApi();
        // Named first: g++ 12 mishandles temporaries inside a co_await expression.
        const QString path = QStringLiteral("/livekit/token");
        Json body{{"room", roomName}, {"username", userName}};
        auto posting = api->post(path, std::move(body));
        const Json answer = co_await std::move(posting);
        const auto token = answer.find("token");
        const auto url = answer.find("url");
        // Both fields must be strings here, because getOrFetch() converts them without checking
        // again.
        if (token == answer.end() || !token->is_string() || url == answer.end() || !url->is_string())
            co_return std::nullopt;
        co_return answer;
    } catch (const ApiException&) {
        co_return std::nullopt;
    } catch (const NetworkException&) {
        // Caught ahead of the general handler so that a network failure reaches the caller and
        // stays distinct from a server that gave no token.
        throw;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error fetching LiveKit token: ") + errorText(error));
        co_return std::nullopt;
    }
}

} // namespace belmiq
