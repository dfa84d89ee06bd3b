#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace belmiq {

// Links the desktop hands the app: the launch link on the command line, and the links of
// later launches, which the runner forwards on kDeepLinkChannel.
class DeepLinkHandler {
public:
    static constexpr char kDeepLinkChannel[] = "belmiq/deep_links";

    // The first argument that is a link.
    static std::optional<QString> launchLink(const QStringList& arguments);
    // Applies the launch link; the root view opens the pending join when it is first built.
    static QCoro::Task<> captureColdStart(QStringList arguments);
    // Applies each forwarded link and, when it names a join, restarts the pages at the
    // sign-in gate. A second call replaces the first subscription.
    static void listen();

    // Stores the referral and the pending join a link carries; true when it named a join.
    // Ignored in self-hosted mode.
    static bool applyUri(const QString& uri);
};

} // namespace belmiq
