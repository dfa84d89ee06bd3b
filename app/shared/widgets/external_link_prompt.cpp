/*
 * Lets a link leave the app only after the user has seen its host and agreed. outsideLinkHost()
 * turns down what may not leave before any dialog appears; openAfterShowingHost() then asks and
 * opens.
 */
#include "shared/widgets/external_link_prompt.h"

#include "core/l10n/translations.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "shared/widgets/confirm_dialog.h"

#include <QUrl>
#include <QWidget>

namespace belmiq {

std::optional<QString> outsideLinkHost(const QString& url) {
    // Strict parsing makes a malformed link invalid, where the tolerant mode would try to repair
    // it.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return parsed.host();
}

QCoro::Task<bool> openAfterShowingHost(QWidget* context, QString url) {
    const std::optional<QString> host = outsideLinkHost(url);
    if (!host)
        co_return false;
    // Taken before the dialog is awaited; afterwards it decides whether `context` or null is
    // passed on.
    const StillShown shown(context);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(context, {QStringLiteral("external_link"), l10n::tr(QStringLiteral("external_link_title")),
                                     l10n::trArgs(QStringLiteral("external_link_body"), {{QStringLiteral("host"), *host}}),
                                     l10n::tr(QStringLiteral("cancel")), l10n::tr(QStringLiteral("external_link_open"))});
    const bool agreed = co_await asking;
    if (!agreed)
        co_return false;
    QCoro::Task<bool> opening = openExternalLink(shown ? context : nullptr, url.trimmed());
    co_return co_await opening;
}

void openAfterShowingHostLater(QWidget* context, const QString& url) {
    // Nobody waits for this call, so its answer is dropped.
    const std::function<void(bool)> ignoreResult = [](bool) {};
    spawn<bool>(openAfterShowingHost(context, url), nullptr, QStringLiteral("opening a bot's link"), ignoreResult);
}

} // namespace belmiq
