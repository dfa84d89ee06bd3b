#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace belmiq {

class ApiConfig;
class AppLinkOpener;

enum class JoinOutcome { launched, denied, gone, cannotOpen };

// Joins a friend's game: asks the core server for the friend's join target, builds the game
// client's link from it after strict checks, and hands the link to the desktop. Nothing of
// the answer reaches the link unchecked, and no program is started from it.
class JoinLauncher {
public:
    static JoinLauncher& instance();
    JoinLauncher(ApiConfig& endpoints, AppLinkOpener& opener);

    // Never throws.
    QCoro::Task<JoinOutcome> join(QString friendUserId);

    // The game client's link, or none when the platform is unknown or a value is not of its form.
    static std::optional<QUrl> uriFor(const QString& platform, const QMap<QString, QString>& params);

private:
    QCoro::Task<JoinOutcome> open(QUrl link);

    ApiConfig& _endpoints;
    AppLinkOpener& _opener;
};

} // namespace belmiq
