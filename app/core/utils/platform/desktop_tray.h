#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

namespace belmiq {

struct TrayMenuItem {
    QString key;   // empty for a separator
    QString label;
    bool isSeparator() const { return key.isEmpty(); }
};

// The tray icon with its context menu. The setters throw std::runtime_error when the
// desktop offers no tray.
class DesktopTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void setContextMenu(const QList<TrayMenuItem>& items) = 0;
    virtual void popUpContextMenu() = 0;

signals:
    void iconPressed(Qt::MouseButton button);
    void menuItemClicked(const QString& key);
};

} // namespace belmiq
