/*
 * Builds the bold title label and picks the width for share dialogs: at least 240 with a parent,
 * exactly the wanted width without one.
 */
#include "features/voice/widgets/share/share_dialog_parts.h"

#include "core/utils/breakpoints.h"

#include <QLabel>

namespace belmiq {

QLabel* shareDialogTitle(const QString& text, int pixelSize) {
    auto* title = new QLabel(text);
    QFont font = title->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    title->setFont(font);
    return title;
}

int shareDialogWidth(const QWidget* parent, int wanted) {
    return parent ? std::max(240, int(clampDialogWidth(parent, wanted))) : wanted;
}

} // namespace belmiq
