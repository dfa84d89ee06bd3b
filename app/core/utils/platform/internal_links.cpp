/*
 * Turns the app's own links into a join preview inside the app. Join links carry the slug
 * themselves and open at once, while a server's subdomain link first needs a lookup of its host.
 * That lookup runs on after the call has returned, so a true result means the link was taken over,
 * not that a screen is already showing.
 */
#include "core/utils/platform/internal_links.h"

#include "core/services/server_service.h"
#include "core/utils/navigator.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "features/servers/screens/join_preview_screen.h"

#include <QWidget>

namespace belmiq {

namespace {

void pushJoinPreview(QWidget* context, const QString& slug, const std::optional<QString>& code,
                     const std::optional<QString>& channel) {
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        navigator = Navigator::root();
    if (navigator)
        navigator->push(new JoinPreviewScreen(slug, code, channel));
}

QCoro::Task<> openServerSubdomain(QWidget* context, QString url, SubdomainLink link) {
    // Taken before the wait, because the widget may go away during the lookup and must not be used
    // after that. The url and link are held by value for the same reason.
    const StillShown shown(context);
    auto lookup = ServerService::instance().resolveSubdomainSlug(link.host);
    const std::optional<QString> slug = co_await lookup;
    if (!shown)
        co_return;
    // A host that resolves to no server still opens as an ordinary address, since the caller was
    // already told the link is handled.
    if (!slug)
        openUrl(url, context);
    else
        pushJoinPreview(context, *slug, link.code, std::nullopt);
}

void startOpenServerSubdomain(QWidget* context, const QString& url, const SubdomainLink& link) {
    spawn(openServerSubdomain(context, url, link), nullptr, QStringLiteral("opening a server link"));
}

} // namespace

bool tryOpenInternalLink(QWidget* context, const QString& url) {
    if (const auto subdomain = parseServerSubdomainLink(url)) {
        startOpenServerSubdomain(context, url, *subdomain);
        return true;
    }
    // parseJoinLink() accepts a "/j/" path on any host, so the origin is checked first here.
    // openJoinLink() called directly makes no such check.
    return isOwnLink(url) && openJoinLink(context, url);
}

bool openJoinLink(QWidget* context, const QString& link, const std::optional<QString>& slug) {
    if (const auto subdomain = parseServerSubdomainLink(link)) {
        // A slug the caller already knows spares the lookup.
        if (slug && !slug->isEmpty())
            pushJoinPreview(context, *slug, subdomain->code, std::nullopt);
        else
            startOpenServerSubdomain(context, link, *subdomain);
        return true;
    }
    const auto parts = parseJoinLink(link);
    if (!parts)
        return false;
    pushJoinPreview(context, parts->slug, parts->code, parts->channel);
    return true;
}

} // namespace belmiq
