#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace belmiq {

// The host a link leaves the app for, or none when it may not leave: only http and https
// links with a host open outside the app.
std::optional<QString> outsideLinkHost(const QString& url);

// Links that bots and embeds carry are written by whoever runs the bot: before one opens in the
// browser the user is shown the host it goes to and confirms. True when it was opened. The
// dialog's parts are named "external_link_dialog", "external_link_body",
// "external_link_confirm" and "external_link_cancel".
QCoro::Task<bool> openAfterShowingHost(QWidget* context, QString url);
// The same without waiting.
void openAfterShowingHostLater(QWidget* context, const QString& url);

} // namespace belmiq
