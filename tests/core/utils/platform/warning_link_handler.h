#pragma once

#include <QObject>
#include <QUrl>

namespace belmiq::testing {

// Stands for the desktop's link opening as QDesktopServices hands a link to it: it warns with
// the whole link, as Qt does when it finds no browser.
class WarningLinkHandler : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { qWarning("Unable to detect a web browser to launch '%s'", qPrintable(url.toString())); }
};

} // namespace belmiq::testing
