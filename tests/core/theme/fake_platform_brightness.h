#pragma once

#include "core/theme/platform_brightness.h"

namespace belmiq::testing {

// Adds no signals of its own, so it needs no moc and other test folders can include it.
class FakePlatformBrightness : public PlatformBrightness {
public:
    Brightness brightness() const override { return _brightness; }
    void set(Brightness brightness) {
        _brightness = brightness;
        emit changed();
    }

private:
    Brightness _brightness = Brightness::dark;
};

} // namespace belmiq::testing
