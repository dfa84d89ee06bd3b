#pragma once

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace belmiq {

// Opens a URI in another application; true when it was opened.
using ExternalLinkLauncher = std::function<QCoro::Task<bool>(QUrl url)>;
// Replaces the platform's launcher (tests); nullptr restores it.
void setExternalLinkLauncher(ExternalLinkLauncher launcher);

// Opens an http or https link outside the app. A link that does not open is put on the
// clipboard and, while `context` is shown, a notice says so.
QCoro::Task<bool> openExternalLink(QWidget* context, QString url);
// The same without waiting.
void openUrl(const QString& url, QWidget* context);

// Opens a payment page the server named (a checkout, the billing portal) in the browser, only
// over https: its address carries a payment session, which plain http would give away on the way.
// False when refused or not opened; nothing is copied, the caller says it failed.
QCoro::Task<bool> openPaymentPage(QString url);

// Opens one of the links the app itself names (its download page, the store's updates page)
// in another application, without waiting; a link that does not open is let go without a word.
// Web links and the Microsoft Store's own scheme only.
void openAppLink(const QUrl& url);

} // namespace belmiq
