/*
 * Turns links into stored state that the pages pick up later. Both entry points, the command line
 * at start and the event channel afterwards, go through applyUri, which keeps the referral and the
 * join. Only the channel path also replaces the pages, and only when applyUri reports a join.
 */
#include "core/utils/platform/deep_link_handler.h"

#include "core/config/app_mode_controller.h"
#include "core/services/pending_join.h"
#include "core/services/pending_referral.h"
#include "core/utils/navigator.h"
#include "core/utils/platform/link_parts.h"
#include "engine/event_channel.h"
#include "features/auth/screens/auth_gate.h"

#include <QUrl>

namespace belmiq {

namespace {

engine::EventChannel& linkChannel() {
    static engine::EventChannel channel{QString::fromLatin1(DeepLinkHandler::kDeepLinkChannel)};
    return channel;
}

} // namespace

std::optional<QString> DeepLinkHandler::launchLink(const QStringList& arguments) {
    // The "://" is tested as well because QUrl also accepts plain words and file paths as valid
    // relative URLs.
    for (const QString& argument : arguments)
        if (argument.contains(QLatin1String("://")) && QUrl(argument).isValid())
            return argument;
    return std::nullopt;
}

QCoro::Task<> DeepLinkHandler::captureColdStart(QStringList arguments) {
    if (const auto link = launchLink(arguments))
        applyUri(*link);
    co_return;
}

void DeepLinkHandler::listen() {
    engine::EventChannel& channel = linkChannel();
    // The channel outlives each call, so without this a second listen() would handle every link
    // twice.
    QObject::disconnect(&channel, &engine::EventChannel::event, nullptr, nullptr);
    QObject::connect(&channel, &engine::EventChannel::event, &channel, [](const QVariant& event) {
        if (!applyUri(event.toString()))
            return;
        if (Navigator* root = Navigator::root())
            root->replaceAll(new AuthGate);
    });
    channel.listen();
}

bool DeepLinkHandler::applyUri(const QString& uri) {
    if (AppModeController::isRivovur())
        return false;
    const QUrl url(uri);
    if (!url.isValid())
        return false;
    // Runs before the slug is looked for, so a link that names no join still reaches the referral
    // store.
    PendingReferral::set(queryValue(url, QStringLiteral("ref")));
    const QStringList segments = nonEmptyPathSegments(url);
    std::optional<QString> slug;
    const QString host = url.host().toLower();
    // With the app's own scheme, "j" is parsed as the host and the slug is the first path segment;
    // in a path such as "/j/abc" it is the second.
    if (url.scheme().toLower() == QLatin1String("belmiq") && (host == QLatin1String("j") || host == QLatin1String("join"))) {
        if (!segments.isEmpty())
            slug = segments[0];
    } else if (segments.size() >= 2 && segments[0] == QLatin1String("j")) {
        slug = segments[1];
    }
    if (!slug || slug->isEmpty())
        return false;
    PendingJoin::set(*slug, queryValue(url, QStringLiteral("channel")).value_or(QString()),
                     queryValue(url, QStringLiteral("code")).value_or(QString()));
    return true;
}

} // namespace belmiq
