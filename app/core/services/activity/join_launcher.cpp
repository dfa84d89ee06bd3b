#include "core/services/activity/join_launcher.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"
#include "core/utils/json.h"
#include "core/utils/platform/app_link_opener.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace belmiq {

namespace {

QMap<QString, QString> joinParamsOf(const Json& params) {
    QMap<QString, QString> values;
    for (const auto& [key, value] : params.items())
        values.insert(QString::fromStdString(key), value.is_null() ? QString() : jsonTextForm(value));
    return values;
}

} // namespace

JoinLauncher& JoinLauncher::instance() {
    static JoinLauncher launcher(ApiConfig::instance(), AppLinkOpener::instance());
    return launcher;
}

JoinLauncher::JoinLauncher(ApiConfig& endpoints, AppLinkOpener& opener) : _endpoints(endpoints), _opener(opener) {}

std::optional<QUrl> JoinLauncher::uriFor(const QString& platform, const QMap<QString, QString>& params) {
    static const QRegularExpression placeId(QStringLiteral("^[0-9]{1,20}\\z"));
    static const QRegularExpression instanceId(QStringLiteral("^[0-9a-fA-F\\-]{36}\\z"));
    if (platform != QLatin1String("roblox"))
        return std::nullopt;
    const QString place = params.value(QStringLiteral("placeId"));
    const QString instance = params.value(QStringLiteral("gameInstanceId"));
    if (!placeId.match(place).hasMatch())
        return std::nullopt;
    if (!instance.isEmpty() && !instanceId.match(instance).hasMatch())
        return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("placeId"), place);
    if (!instance.isEmpty())
        query.addQueryItem(QStringLiteral("gameInstanceId"), instance);
    QUrl link;
    link.setScheme(QStringLiteral("roblox"));
    link.setHost(QStringLiteral("experiences"));
    link.setPath(QStringLiteral("/start"));
    link.setQuery(query);
    return link;
}

QCoro::Task<JoinOutcome> JoinLauncher::join(QString friendUserId) {
    std::optional<QUrl> link;
    try {
        const std::shared_ptr<ApiClient> core = _endpoints.coreApi();
        if (!core)
            throw NetworkException(QStringLiteral("the endpoints are not set up yet"));
        auto resolving = core->post(QStringLiteral("/activities/join/") + pathSegment(friendUserId));
        const Json answer = co_await resolving;
        if (!answer.is_object())
            co_return JoinOutcome::gone;
        const auto platform = answer.find("platform");
        const auto params = answer.find("params");
        if (platform == answer.end() || !platform->is_string() || params == answer.end() || !params->is_object())
            co_return JoinOutcome::gone;
        link = uriFor(jsonToQString(*platform), joinParamsOf(*params));
    } catch (const ApiException& refusal) {
        debugPrint(QStringLiteral("JoinLauncher: resolve failed: ") + refusal.toString());
        co_return refusal.status == 403 ? JoinOutcome::denied : JoinOutcome::gone;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("JoinLauncher: resolve failed: ") + errorText(error));
        co_return JoinOutcome::gone;
    }
    if (!link)
        co_return JoinOutcome::gone;
    auto opening = open(*link);
    co_return co_await opening;
}

QCoro::Task<JoinOutcome> JoinLauncher::open(QUrl link) {
    try {
        auto opening = _opener.open(link);
        const AppLinkOpener::Result result = co_await opening;
        co_return result == AppLinkOpener::Result::opened ? JoinOutcome::launched : JoinOutcome::cannotOpen;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("JoinLauncher: launch failed: ") + errorText(error));
        co_return JoinOutcome::cannotOpen;
    }
}

} // namespace belmiq
