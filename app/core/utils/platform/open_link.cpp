#include "core/utils/platform/open_link.h"

#include "core/l10n/translations.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QWidget>

namespace belmiq {

namespace {

ExternalLinkLauncher& installedLauncher() {
    static ExternalLinkLauncher launcher;
    return launcher;
}

QtMessageHandler handlerBeforeLaunch = nullptr;

// Keeps a link's address and drops its query and fragment, which can carry one-time secrets. The
// query may hold spaces (Qt prints it decoded), so the cut runs to the closing quote or the end.
void withLinksElided(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    static const QRegularExpression query(QStringLiteral(R"((\bhttps?://[^\s'"?#]*)[?#][^']*)"));
    handlerBeforeLaunch(type, context, QString(message).replace(query, QStringLiteral("\\1?…")));
}

QCoro::Task<bool> launchWithPlatform(QUrl url) {
    // Without a browser Qt's warning names the whole link, and a sign-in link carries its state
    // and code challenge in the query: for the call, what it prints has its links elided.
    handlerBeforeLaunch = qInstallMessageHandler(withLinksElided);
    const bool opened = QDesktopServices::openUrl(url);
    qInstallMessageHandler(handlerBeforeLaunch);
    co_return opened;
}

// Only web links leave the app: another scheme could start any program the desktop knows.
bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QCoro::Task<bool> launchUrl(QUrl url) {
    try {
        const ExternalLinkLauncher& launcher = installedLauncher();
        auto opening = launcher ? launcher(url) : launchWithPlatform(url);
        co_return co_await opening;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[link] could not open ") +
                   url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment) + QStringLiteral(": ") +
                   errorText(error));
        co_return false;
    }
}

QCoro::Task<bool> launch(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebLink(url))
        co_return false;
    auto opening = launchUrl(url);
    co_return co_await opening;
}

} // namespace

void setExternalLinkLauncher(ExternalLinkLauncher launcher) {
    installedLauncher() = std::move(launcher);
}

QCoro::Task<bool> openExternalLink(QWidget* context, QString url) {
    const StillShown shown(context);
    auto opening = launch(url);
    const bool opened = co_await opening;
    if (opened)
        co_return true;
    // The link is never lost: it is on the clipboard for the user to paste.
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(url);
    if (context && shown && context->isVisible())
        showTransientNotice(l10n::tr(QStringLiteral("link_open_failed_copied")));
    co_return false;
}

QCoro::Task<bool> openPaymentPage(QString url) {
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() ||
        address.scheme().toLower() != QLatin1String("https"))
        co_return false;
    auto opening = launchUrl(address);
    co_return co_await opening;
}

void openUrl(const QString& url, QWidget* context) {
    const std::function<void(bool)> ignoreResult = [](bool) {};
    spawn<bool>(openExternalLink(context, url), nullptr, QStringLiteral("opening a link"), ignoreResult);
}

void openAppLink(const QUrl& url) {
    if (!isWebLink(url) && url.scheme() != QLatin1String("ms-windows-store"))
        return;
    const std::function<void(bool)> ignoreResult = [](bool) {};
    spawn<bool>(launchUrl(url), nullptr, QStringLiteral("opening an app link"), ignoreResult);
}

} // namespace belmiq
