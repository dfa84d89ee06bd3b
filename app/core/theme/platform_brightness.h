#pragma once

#include "core/theme/brightness.h"

#include <QObject>

namespace belmiq {

// The operating system's light or dark setting, with change notification.
class PlatformBrightness : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual Brightness brightness() const = 0;

signals:
    void changed();
};

// The desktop's colour-scheme preference from the settings portal. Until the
// portal answers, or where there is none, the palette the platform gave the
// application before it set its own.
class SystemPlatformBrightness : public PlatformBrightness {
    Q_OBJECT
public:
    explicit SystemPlatformBrightness(QObject* parent = nullptr);

    Brightness brightness() const override { return _brightness; }

private:
    void applyColorScheme(uint scheme);

    Brightness _brightness;
};

} // namespace belmiq
