#pragma once

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace belmiq {

// Hands a link of another application's scheme ("roblox://...") to the desktop's handler for
// that scheme.
class AppLinkOpener {
public:
    enum class Result { opened, noHandler };

    virtual ~AppLinkOpener() = default;

    // Throws when the handler cannot be asked at all.
    virtual QCoro::Task<Result> open(QUrl link) = 0;

    // The desktop's opener unless a test installed another.
    static AppLinkOpener& instance();
    // Not owning; nullptr restores the desktop's opener.
    static void setInstance(AppLinkOpener* opener);
};

// Runs the desktop's link opener program with the link as its only argument, never through a
// shell, and reads its exit status: 0 opened, anything else no handler. An opener still running
// after a few seconds is taken to have opened the link.
class DesktopAppLinkOpener : public AppLinkOpener {
public:
    // "xdg-open" from the search path.
    DesktopAppLinkOpener();
    explicit DesktopAppLinkOpener(QString program);

    QCoro::Task<Result> open(QUrl link) override;

private:
    QString _program;
};

} // namespace belmiq
