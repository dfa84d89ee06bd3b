#pragma once

#include <QColor>
#include <QIcon>

class QLabel;
class QPainter;
class QRectF;

namespace belmiq {

// The line icons of the encryption screens and the direct-message strips.
enum class E2eeIcon {
    lock,
    lockOpen,
    key,
    eyeOff,
    folderOff,
    history,
    shield,
    shieldQuestion,
    devices,
    phone,
    device,
    info,
    warning,
    errorOutline,
    cloudOff,
    copy,
    check,
    personOff,
    block,
    timer,
    call,
    videoCall,
    chevronDown,
    search,
};

void paintE2eeIcon(QPainter& painter, E2eeIcon icon, const QRectF& box, const QColor& color);
QIcon e2eeIcon(E2eeIcon icon, const QColor& color, int size);
// A label that shows only the icon, `size` square.
QLabel* e2eeIconLabel(E2eeIcon icon, const QColor& color, int size);

} // namespace belmiq
