#include "core/theme/follow_palette.h"

#include "core/theme/theme_provider.h"

namespace belmiq {

void followPalette(QObject* owner, std::function<void()> apply) {
    apply();
    QObject::connect(&ThemeProvider::instance(), &ThemeProvider::paletteChanged, owner,
                     [apply = std::move(apply)] { apply(); });
}

} // namespace belmiq
