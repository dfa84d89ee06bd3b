#include "core/theme/follow_palette.h"

#include "core/theme/theme_provider.h"

#include <QLabel>

namespace belmiq {

void followPalette(QObject* owner, std::function<void()> apply) {
    apply();
    QObject::connect(&ThemeProvider::instance(), &ThemeProvider::paletteChanged, owner,
                     [apply = std::move(apply)] { apply(); });
}

void followTextColour(QLabel* label, QColor (*colour)()) {
    followPalette(label, [label, colour] {
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour().name(QColor::HexArgb)));
    });
}

} // namespace belmiq
