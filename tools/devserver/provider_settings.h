#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace belmiq::devserver {

// Every setting of the app's environment file that names an outside service, with the address
// at which the devserver at `devserver` stands in for it, so an app run against the devserver
// sends nothing off the machine. Header-only: the scripts learn them from the devserver, the
// test processes that boot the app set them without linking the devserver.
inline QList<std::pair<QString, QString>> providerSettings(const QUrl& devserver) {
    const QString at = devserver.toString(QUrl::StripTrailingSlash);
    return {
        {QStringLiteral("CORE_SERVER_URL"), at},
        {QStringLiteral("APP_URL"), at},
        // The stand-in identity provider of single sign-on.
        {QStringLiteral("GOOGLE_AUTH_ENDPOINT"), at + QStringLiteral("/_sso/authorize")},
        {QStringLiteral("GOOGLE_TOKEN_ENDPOINT"), at + QStringLiteral("/_sso/token")},
        // The sites' oEmbed endpoints and the video site's pages and thumbnails.
        {QStringLiteral("YOUTUBE_OEMBED_URL"), at},
        {QStringLiteral("TWITTER_OEMBED_URL"), at},
        {QStringLiteral("FACEBOOK_OEMBED_URL"), at},
        {QStringLiteral("INSTAGRAM_OEMBED_URL"), at},
        {QStringLiteral("YOUTUBE_WATCH_URL"), at},
        {QStringLiteral("YOUTUBE_IMAGE_URL"), at},
        // The analytics service's capture stand-in.
        {QStringLiteral("POSTHOG_HOST"), at},
        // The public tabletop reference the app falls back to when the community's proxy fails.
        {QStringLiteral("SRD_API_BASE"), at + QStringLiteral("/_reference/srd")},
        {QStringLiteral("FIVETOOLS_DATA_BASE"), at + QStringLiteral("/_reference/ftools")},
        {QStringLiteral("FIVETOOLS_TOKEN_BASE"), at + QStringLiteral("/_reference/tokens/")},
    };
}

} // namespace belmiq::devserver
