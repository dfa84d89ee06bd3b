#pragma once

#include "core/utils/platform/desktop_tray.h"
#include "core/utils/platform/taskbar_badge.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace belmiq {

// The tray of the desktop session through QSystemTrayIcon. It also carries the unread
// mark, which Windows shows on the taskbar button: a dot over the tray icon.
class SystemTray : public DesktopTray, public TaskbarOverlay {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& toolTip) override;
    void setContextMenu(const QList<TrayMenuItem>& items) override;
    void popUpContextMenu() override;
    void setOverlayShown(bool shown) override;

    QSystemTrayIcon& icon() { return _icon; }

private:
    static void requireTray();
    void showIcon();

    QSystemTrayIcon _icon;
    QMenu _menu;
    QIcon _baseIcon;
    bool _overlayShown = false;
};

} // namespace belmiq
