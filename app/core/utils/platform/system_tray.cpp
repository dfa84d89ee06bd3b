/*
 * Shows the tray icon and its menu, and paints the unread dot into the icon. The object registers
 * itself as the taskbar overlay for as long as it lives, so badge updates arrive at
 * setOverlayShown. The base icon and the unread flag are kept apart and joined only in showIcon(),
 * so they may be set in either order.
 */
#include "core/utils/platform/system_tray.h"

#include "core/branding/app_icon_io.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

#include <stdexcept>

namespace belmiq {

namespace {

QIcon withUnreadDot(const QIcon& base) {
    QPixmap pixmap = base.pixmap(64, 64);
    // An icon that yields no pixmap leaves nothing to paint on, so it is returned unmarked.
    if (pixmap.isNull())
        return base;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE5, 0x39, 0x35));
    // On a 64 pixel wide pixmap the dot starts at 35.2 and is 26.88 wide, ending at 62.08, just
    // inside the lower right corner.
    painter.drawEllipse(QRectF(pixmap.width() * 0.55, pixmap.height() * 0.55, pixmap.width() * 0.42,
                               pixmap.height() * 0.42));
    return QIcon(pixmap);
}

} // namespace

SystemTray::SystemTray(QObject* parent)
    : DesktopTray(parent) {
    // The menu is popped up by hand on a right press, as on Windows.
    connect(&_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit iconPressed(Qt::LeftButton);
        else if (reason == QSystemTrayIcon::Context)
            emit iconPressed(Qt::RightButton);
    });
    setTaskbarOverlay(this);
    attachTrayIcon(&_icon); // theme changes swap the tray icon too
}

SystemTray::~SystemTray() {
    attachTrayIcon(nullptr);
    // The overlay pointer is not owning: left in place, the next updateTaskbarBadge would call
    // into a destroyed tray.
    setTaskbarOverlay(nullptr);
}

void SystemTray::requireTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw std::runtime_error("no system tray");
}

void SystemTray::setIcon(const QIcon& icon) {
    requireTray();
    // Checked before anything is stored, so a failed load leaves the previous icon in use.
    if (icon.isNull())
        throw std::runtime_error("the tray icon could not be loaded");
    _baseIcon = icon;
    showIcon();
    _icon.show();
}

void SystemTray::setToolTip(const QString& toolTip) {
    requireTray();
    _icon.setToolTip(toolTip);
}

void SystemTray::setContextMenu(const QList<TrayMenuItem>& items) {
    requireTray();
    // Clearing deletes the actions the menu owns, and their connections go with them.
    _menu.clear();
    for (const TrayMenuItem& item : items) {
        if (item.isSeparator()) {
            _menu.addSeparator();
            continue;
        }
        // The lambda outlives this call, so it holds its own copy of the key rather than a
        // reference into the list.
        const QString key = item.key;
        connect(_menu.addAction(item.label), &QAction::triggered, this, [this, key] { emit menuItemClicked(key); });
    }
}

void SystemTray::popUpContextMenu() {
    _menu.popup(QCursor::pos());
}

void SystemTray::setOverlayShown(bool shown) {
    if (shown == _overlayShown)
        return;
    _overlayShown = shown;
    showIcon();
}

void SystemTray::showIcon() {
    if (!_baseIcon.isNull())
        _icon.setIcon(_overlayShown ? withUnreadDot(_baseIcon) : _baseIcon);
}

} // namespace belmiq
