#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace belmiq {

// The line icons of the shell's dialogs that the rail and the column do not draw already.
enum class DialogIcon {
    info,
    person,
    link,
    sparkle,
    gear,
    markRead,
    exit,
    bin,
    warning,
    copy,
    check,
    qr,
    share,
    bell,
    chat,
    sms,
    mail,
    cloud,
    server,
    refresh,
    lock,
    dice,
    chevronDown,
    chevronUp,
    close
};

void paintDialogIcon(QPainter& painter, DialogIcon icon, const QRectF& box, const QColor& color);
QIcon dialogIcon(DialogIcon icon, const QColor& color, int size);

} // namespace belmiq
