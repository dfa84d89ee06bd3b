/*
 * Talks to the billing endpoints for sparks: packs, checkout, server wallets, levels, histories
 * and transfers. Calls build a path, await the core API and turn the answer into a model; failures
 * reach the caller as exceptions, which sparksErrorKey can translate into a text key. The level
 * role sync differs: it goes to a community server and swallows its errors. Calls that change a
 * user's contribution or its visibility also drop the cached supporter levels of that server.
 */
#include "core/services/sparks_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/services/core_client.h"
#include "core/services/supporter_levels.h"

namespace belmiq {

namespace {

// The id goes through pathSegment, but rest is appended as it stands, so it must bring its own
// leading slash.
QString sparksServerPath(const QString& serverId, const QString& rest = {}) {
    return QStringLiteral("/billing/sparks/servers/") + pathSegment(serverId) + rest;
}

// Shared by the server and the personal history. Without a cursor the "before" parameter is left
// out and the first page is requested. Path and cursor are taken by value because the coroutine
// still needs them after the caller's arguments are gone.
QCoro::Task<SparksHistoryPage> historyPage(QString path, std::optional<QString> cursor) {
    QueryParams query{{QStringLiteral("limit"), QString::number(SparksService::kHistoryPageSize)}};
    if (cursor)
        query.append({QStringLiteral("before"), *cursor});
    const Json answer = co_await requireCoreApi()->get(path, query);
    co_return SparksHistoryPage::fromJson(answer);
}

QString checkoutUrlOf(const Json& answer) {
    return JsonReader(answer).tolerantText("checkout_url");
}

} // namespace

QCoro::Task<QList<SparksPack>> SparksService::packs() {
    const Json answer = co_await requireCoreApi()->get(QStringLiteral("/billing/sparks/packs"));
    QList<SparksPack> offered;
    for (const SparksPack& pack : JsonReader(answer).looseList<SparksPack>("packs", SparksPack::fromJson))
        if (!pack.key.isEmpty() && pack.sparks > 0)
            offered.append(pack);
    co_return offered;
}

QCoro::Task<QString> SparksService::checkout(QString serverId, QString packKey) {
    const Json body{{"server_id", serverId.toStdString()}, {"pack", packKey.toStdString()}};
    const Json answer = co_await requireCoreApi()->post(QStringLiteral("/billing/sparks/checkout"), body);
    co_return checkoutUrlOf(answer);
}

QCoro::Task<ServerWallet> SparksService::serverWallet(QString serverId) {
    const Json answer = co_await requireCoreApi()->get(sparksServerPath(serverId));
    co_return ServerWallet::fromJson(answer);
}

// Sends the complete list in one request, in the given order; an empty list is sent as an empty
// array.
QCoro::Task<> SparksService::setLevels(QString serverId, QList<SparksLevelConfig> levels) {
    Json list = Json::array();
    for (const SparksLevelConfig& level : levels)
        list.push_back(level.toJson());
    const Json body{{"levels", list}};
    co_await requireCoreApi()->put(sparksServerPath(serverId, QStringLiteral("/levels")), body);
}

// Works on the community server selected at the time of the call. A failure does not reach the
// caller, so a completed await is no proof that the roles were synced.
QCoro::Task<> SparksService::syncLevelRoles() {
    try {
        co_await ApiConfig::instance().communityApi()->post(QStringLiteral("/sparks/level-roles/sync"));
    } catch (...) {
        // The roles follow on the next sync.
    }
}

// The same for a server named by its base URL, whether or not it is the selected one. Looking up
// the client is inside the try as well, so its errors are swallowed too.
QCoro::Task<> SparksService::syncLevelRoles(QString communityBaseUrl) {
    try {
        co_await ApiConfig::instance()
            .apiClientFor(communityBaseUrl)
            ->post(QStringLiteral("/sparks/level-roles/sync"));
    } catch (...) {
        // The roles follow on the next sync.
    }
}

QCoro::Task<> SparksService::setShowMe(QString serverId, bool show) {
    const Json body{{"show_publicly", show}};
    co_await requireCoreApi()->put(sparksServerPath(serverId, QStringLiteral("/contribution/visibility")), body);
    // Comes after the awaited request: forgetting earlier would let a read in between cache the
    // old state again. If the request throws, the cache is kept.
    SupporterLevels::instance().forget(serverId);
}

QCoro::Task<QHash<QString, qint64>> SparksService::memberLevels(QString serverId) {
    const Json answer = co_await requireCoreApi()->get(sparksServerPath(serverId, QStringLiteral("/member-levels")));
    QHash<QString, qint64> levels;
    const Json& members = answer.contains("members") && answer["members"].is_array() ? answer["members"] : Json::array();
    // A row lacking a text user_id or a numeric level is skipped, so one bad row does not lose the
    // others. If a user occurs twice, the last row wins.
    for (const Json& member : members)
        if (member.is_object() && member.contains("user_id") && member["user_id"].is_string() &&
            member.contains("level") && member["level"].is_number())
            levels.insert(jsonToQString(member["user_id"]), JsonReader(member).truncated("level"));
    co_return levels;
}

QCoro::Task<SparksHistoryPage> SparksService::serverHistory(QString serverId, std::optional<QString> cursor) {
    return historyPage(sparksServerPath(serverId, QStringLiteral("/history")), std::move(cursor));
}

QCoro::Task<SparksHistoryPage> SparksService::myHistory(std::optional<QString> cursor) {
    return historyPage(QStringLiteral("/billing/sparks/me/history"), std::move(cursor));
}

QCoro::Task<MySparks> SparksPersonal::me() {
    const Json answer = co_await requireCoreApi()->get(QStringLiteral("/billing/sparks/me"));
    co_return MySparks::fromJson(answer);
}

// Uses the same endpoint as SparksService::checkout; leaving out server_id is what makes it a
// purchase for the user.
QCoro::Task<QString> SparksPersonal::checkoutForMe(QString packKey) {
    const Json body{{"pack", packKey.toStdString()}};
    const Json answer = co_await requireCoreApi()->post(QStringLiteral("/billing/sparks/checkout"), body);
    co_return checkoutUrlOf(answer);
}

// The amount is not checked here, and the request id comes from the caller, so a refusal shows up
// as an exception and the cached levels then stay.
QCoro::Task<> SparksPersonal::transfer(QString serverId, qint64 amount, QString requestId) {
    const Json body{{"server_id", serverId.toStdString()}, {"amount", amount}, {"request_id", requestId.toStdString()}};
    co_await requireCoreApi()->post(QStringLiteral("/billing/sparks/transfer"), body);
    SupporterLevels::instance().forget(serverId);
}

// Rethrows the stored exception to sort it by type. An ApiException with a listed code gives its
// text key: SPARKS_BLOCKED gives sparks_error_blocked. A null pointer, another exception type, or
// a missing or unlisted code gives nullopt, which leaves the choice of a general message to the
// caller.
std::optional<QString> sparksErrorKey(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        static const QHash<QString, QString> keys{
            {QStringLiteral("SPARKS_SALES_PAUSED"), QStringLiteral("sparks_error_sales_paused")},
            {QStringLiteral("SPARKS_BLOCKED"), QStringLiteral("sparks_error_blocked")},
            {QStringLiteral("SERVER_INACTIVE"), QStringLiteral("sparks_error_server_gone")},
            {QStringLiteral("GUEST_CANNOT_BUY"), QStringLiteral("guest_buy_sparks_prompt")},
            {QStringLiteral("EMAIL_NOT_VERIFIED"), QStringLiteral("sparks_error_email_not_verified")},
        };
        if (refusal.code && keys.contains(*refusal.code))
            return keys.value(*refusal.code);
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace belmiq
