/*
 * Turns product events and caught errors into JSON bodies and posts them to a capture endpoint
 * under one distinct id. capture() is the common path: it checks isSilenced(), lets
 * ensureIdentity() bring the remembered identity in line with the session, merges the properties
 * and hands the body to post(); captureException() and serverJoined() prepare properties and end
 * there. identify() posts for itself, so capture() can reach it through ensureIdentity() without a
 * loop. Identity, cached values and the sets that hold back repeats live in one RunState for the
 * process; the anonymous id and the first-message marks are also kept in Preferences.
 */
#include "core/analytics/analytics.h"

#include "core/analytics/capture_hosts.h"
#include "core/analytics/error_description.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/plain_http.h"
#include "core/utils/platform_name.h"
#include "core/utils/preferences.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace belmiq {

namespace {

const QString kAnonymousIdKey = QStringLiteral("analytics_anonymous_id");
const QString kFirstMessageReportedKey = QStringLiteral("analytics_first_message_reported:");
const QString kDefaultHost = QStringLiteral("https://eu.i.posthog.com");

// An empty anonymousId or baseProperties means "not worked out yet in this run", while an empty
// identifiedId means that events go out under the anonymous id.
struct RunState {
    std::optional<QString> identifiedId;
    std::optional<QString> anonymousId;
    std::optional<Json> baseProperties;
    QSet<QString> reportedErrors;
    QSet<QString> firstMessageAsked; // user ids
};

RunState& state() {
    static RunState run;
    return run;
}

// Who is signed in, as analytics sees it.
struct Session {
    QString userId; // empty when signed out
    bool guest = false;
};

// A guest can have a user id too, so callers that want a real account must test both fields, as
// ensureIdentity() does.
Session currentSession() {
    const TokenManager& tokens = TokenManager::instance();
    return {tokens.currentUserId().value_or(QString()), tokens.isGuest()};
}

QString apiKey() {
    return env(QStringLiteral("POSTHOG_API_KEY"));
}

QUrl captureEndpoint() {
    const QString host = env(QStringLiteral("POSTHOG_HOST"));
    QString base = host.isEmpty() ? kDefaultHost : host;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/capture/"));
}

// 16 random bytes give an id of 32 hex digits.
QString generateId() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

// Looks in the run state first, then in Preferences, and creates and stores a new id when neither
// has one. A stored empty string counts as missing. Storing it keeps the id the same across runs.
QString anonymousId() {
    RunState& run = state();
    if (!run.anonymousId) {
        auto stored = Preferences::instance().getString(kAnonymousIdKey);
        if (!stored || stored->isEmpty()) {
            stored = generateId();
            Preferences::instance().setString(kAnonymousIdKey, *stored);
        }
        run.anonymousId = stored;
    }
    return *run.anonymousId;
}

QString reportingDistinctId() {
    // value_or() evaluates its argument first, so the anonymous id is created and stored even when
    // an identified id is returned.
    return state().identifiedId.value_or(anonymousId());
}

// Built once per run and then reused; the reference points into the run state, so callers copy
// before adding keys. The build text is passed empty, which leaves "$app_build" out.
const Json& baseProperties() {
    RunState& run = state();
    if (!run.baseProperties)
        run.baseProperties = Analytics::httpBaseProperties(QString(), QCoreApplication::applicationVersion());
    return *run.baseProperties;
}

// The result of the post is dropped: to the callers, a send has failed only when it throws.
QCoro::Task<> post(Json body) {
    auto sending = plainHttpPost(captureEndpoint(), serializeJson(body), "application/json");
    co_await sending;
}

Json framesFrom(const QString& stack) {
    static const QRegularExpression vmFrame(QStringLiteral("^#\\d+\\s+(.+?) \\((.+?):(\\d+)(?::(\\d+))?\\)\\z"));
    Json frames = Json::array();
    for (const QString& raw : stack.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = vmFrame.match(raw.trimmed());
        if (!match.hasMatch())
            continue;
        Json frame{{"platform", "custom"},
                   {"lang", "cpp"},
                   {"function", match.captured(1)},
                   {"filename", match.captured(2)},
                   {"lineno", match.captured(3).toLongLong()}};
        // The column is optional in the pattern, and "colno" is left out rather than sent as 0.
        if (match.hasCaptured(4))
            frame["colno"] = match.captured(4).toLongLong();
        frame["in_app"] = match.captured(2).startsWith(QLatin1String("app/"));
        frame["resolved"] = true;
        frames.push_back(std::move(frame));
        // The limit counts parsed frames, not lines, and keeps those nearest the top of the text.
        // It applies before the reversal, so what is cut is the bottom of the stack.
        if (frames.size() == size_t(Analytics::kMaxFrames))
            break;
    }
    std::reverse(frames.begin(), frames.end());
    return frames;
}

// Runs before each captured event, because sign-in and sign-out do not have to announce themselves
// here. A signed-in account that differs from the remembered id is identified first; a guest or
// signed-out session drops the remembered id, so the event falls back to the anonymous one.
QCoro::Task<> ensureIdentity() {
    const Session session = currentSession();
    if (!session.userId.isEmpty() && !session.guest) {
        if (state().identifiedId != session.userId) {
            auto identifying = Analytics::identify(session.userId);
            co_await identifying;
        }
    } else if (state().identifiedId) {
        Analytics::reset();
    }
}

} // namespace

bool Analytics::isSilenced() {
    if (AppModeController::isRivovur() || apiKey().isEmpty())
        return true;
    // An empty or unparsable core server address does not silence anything; it takes a host that
    // isNoCaptureHost() recognises.
    const QUrl core(env(QStringLiteral("CORE_SERVER_URL")));
    return core.isValid() && !core.host().isEmpty() && isNoCaptureHost(core.host());
}

std::optional<QString> Analytics::identifiedId() {
    return state().identifiedId;
}

// Clears memory only. The anonymous id and first-message marks in Preferences stay, so the next
// anonymousId() reads the same id again.
void Analytics::resetForTests() {
    RunState& run = state();
    run.identifiedId.reset();
    run.anonymousId.reset();
    run.baseProperties.reset();
    run.reportedErrors.clear();
    run.firstMessageAsked.clear();
}

QCoro::Task<> Analytics::capture(QString event, Json properties) {
    if (isSilenced())
        co_return;
    try {
        auto identity = ensureIdentity();
        co_await identity;
        // Properties that are not a JSON object are replaced by an empty one, since keys are added
        // below.
        Json merged = properties.is_object() ? properties : Json::object();
        merged["is_guest"] = currentSession().guest;
        debugPrint(QStringLiteral("[Analytics] capturing: ") + event + QLatin1Char(' ') +
                   QString::fromUtf8(serializeJson(merged)));
        // Base properties are written last and win over a caller's property of the same name. The
        // debug line above shows the event without them.
        for (const auto& [key, value] : baseProperties().items())
            merged[key] = value;
        auto sending = post(Json{{"api_key", apiKey()},
                                 {"event", event},
                                 {"distinct_id", reportingDistinctId()},
                                 {"properties", std::move(merged)}});
        co_await sending;
        debugPrint(QStringLiteral("[Analytics] sent: ") + event);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[Analytics] error on \"") + event + QStringLiteral("\": ") + errorText(error));
    }
}

// Links the anonymous id to the account by sending both in one "$identify" event. Nothing is sent
// for an empty id, a guest or the id already remembered. A failed request leaves the id set, so it
// is not repeated until reset() or a change of user.
QCoro::Task<> Analytics::identify(QString userId) {
    if (isSilenced() || userId.isEmpty() || currentSession().guest || state().identifiedId == userId)
        co_return;
    // Set before the request, so concurrent captures for the same user identify once.
    state().identifiedId = userId;
    try {
        auto sending = post(Json{{"api_key", apiKey()},
                                 {"event", "$identify"},
                                 {"distinct_id", userId},
                                 {"properties", identifyProperties(anonymousId(), baseProperties())}});
        co_await sending;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[Analytics] identify failed: ") + errorText(error));
    }
}

void Analytics::reset() {
    state().identifiedId.reset();
}

// Reports each pair of type and shortened message once per run, up to kMaxReportedErrors different
// pairs.
QCoro::Task<> Analytics::captureException(QString type, QString message, QString stack, QString mechanism) {
    if (isSilenced())
        co_return;
    const QString cut = message.left(kMaxMessageLength);
    // The key uses the shortened message, so two errors of one type that differ only after the
    // first 1000 characters count as the same.
    const QString key = type + QLatin1Char('|') + cut;
    QSet<QString>& reported = state().reportedErrors;
    if (reported.size() >= kMaxReportedErrors || reported.contains(key))
        co_return;
    // Recorded before the send, so an error that repeats while the first report is under way is
    // held back; a failed send is not tried again in this run.
    reported.insert(key);
    auto capturing = capture(QStringLiteral("$exception"), exceptionProperties(type, cut, stack, mechanism));
    co_await capturing;
}

QCoro::Task<> Analytics::captureException(std::exception_ptr error, QString stack, QString mechanism) {
    const ErrorDescription description = ErrorDescription::of(error);
    auto capturing = captureException(description.type, description.message, stack, mechanism);
    co_await capturing;
}

// Two marks guard the report: the set in memory allows one attempt per user and run, and the
// stored flag ends the attempts across runs.
QCoro::Task<> Analytics::noteMessageSent(QString kind) {
    const QString userId = currentSession().userId;
    ApiConfig& api = ApiConfig::instance();
    if (isSilenced() || userId.isEmpty() || !api.coreServerConfigured() || state().firstMessageAsked.contains(userId))
        co_return;
    // Inserted before the first co_await, so a second message sent meanwhile returns early.
    state().firstMessageAsked.insert(userId);
    const QString reportedKey = kFirstMessageReportedKey + userId;
    // The setting is optional: a missing value compares unequal to true and counts as not
    // reported.
    if (Preferences::instance().getBool(reportedKey) == true)
        co_return;
    try {
        auto reporting = api.coreApi()->post(QStringLiteral("/analytics/first-message"),
                                             Json{{"kind", kind}, {"distinct_id", reportingDistinctId()}});
        co_await reporting;
        // Only a report that went through is remembered; a failed one is tried again next run.
        Preferences::instance().setBool(reportedKey, true);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[Analytics] first message report failed: ") + errorText(error));
    }
}

QCoro::Task<> Analytics::serverJoined(QString serverId, QString source) {
    Json properties{{"source", source}};
    if (!serverId.isEmpty())
        properties["server_id"] = serverId;
    auto capturing = capture(QStringLiteral("server_joined"), std::move(properties));
    co_await capturing;
}

// Shortens the message itself because it can be called directly; a message that captureException()
// has already cut passes unchanged.
Json Analytics::exceptionProperties(const QString& type, const QString& message, const QString& stack,
                                    const QString& mechanism) {
    const QString cut = message.left(kMaxMessageLength);
    Json entry{{"type", type},
               {"value", cut},
               {"mechanism", {{"handled", false}, {"synthetic", false}, {"type", mechanism}}}};
    Json frames = framesFrom(stack);
    // Without parsed frames the entry has no "stacktrace" key at all, instead of an empty list.
    if (!frames.empty())
        entry["stacktrace"] = Json{{"type", "raw"}, {"frames", std::move(frames)}};
    return Json{{"$exception_list", Json::array({std::move(entry)})},
                {"$exception_level", "error"},
                {"$exception_type", type},
                {"$exception_message", cut}};
}

Json Analytics::httpBaseProperties(const QString& build, const QString& version) {
    Json properties{{"$lib", "belmiq-desktop"}};
    if (!version.isEmpty())
        properties["$lib_version"] = version;
    // Any platform name other than "windows" is reported as "Linux"; "platform" below keeps the
    // name as it is.
    properties["$os"] = platformName() == QLatin1String("windows") ? "Windows" : "Linux";
    if (!version.isEmpty())
        properties["$app_version"] = version;
    if (!build.isEmpty())
        properties["$app_build"] = build;
    properties["platform"] = platformName();
    return properties;
}

// Works on a copy, so the cached base properties never pick up the anonymous id.
Json Analytics::identifyProperties(const QString& anonymous, const Json& base) {
    Json properties = base;
    properties["$anon_distinct_id"] = anonymous;
    return properties;
}

// Returns a short reason instead of the error's text. An ApiException with status 502 and no code
// gives "http_502"; a null pointer skips the rethrow and ends as "unknown".
QString sanitizeAuthError(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        return failure.code.value_or(QStringLiteral("http_") + QString::number(failure.status));
    } catch (const NetworkException&) {
        return QStringLiteral("network");
    } catch (...) {
        // Any other failure has no reason worth reporting.
    }
    return QStringLiteral("unknown");
}

} // namespace belmiq
