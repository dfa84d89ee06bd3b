/*
 * Builds the labels and buttons that the bot dialogs are put together from. The two label makers
 * differ only in the widget they create and share styled() for format, font and colour. Labels
 * come back without a parent, so the caller hands them to a layout; buttons belong to the box
 * passed in.
 */
#include "features/servers/widgets/bot_dialog_parts.h"

#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/elided_label.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace belmiq {

namespace {

QLabel* styled(QLabel* label, qreal pixelSize, QColor (*color)(), bool bold) {
    // QLabel would otherwise detect markup; with this, "<b>x</b>" in a bot's name shows as typed.
    label->setTextFormat(Qt::PlainText);
    QFont font = appFont(pixelSize);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    // Hands over the function, not its present colour, so it can be asked again after a theme
    // change.
    followTextColour(label, color);
    return label;
}

} // namespace

QLabel* botLabel(const QString& text, qreal pixelSize, QColor (*color)(), bool bold) {
    return styled(new QLabel(text), pixelSize, color, bold);
}

QLabel* botLineLabel(const QString& text, qreal pixelSize, QColor (*color)(), bool bold) {
    return styled(new ElidedLabel(text), pixelSize, color, bold);
}

QLabel* botDialogTitle(const QString& text) {
    auto* title = new QLabel(text);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont font = appFont(17);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    return title;
}

QPushButton* addBotCancelButton(QDialogButtonBox& buttons, QDialog& dialog, const QString& objectName) {
    QPushButton* cancel = buttons.addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(objectName);
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    // The click rejects the dialog directly. Connecting the box's rejected() signal to it as well
    // would call reject() twice.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return cancel;
}

QPushButton* addBotConfirmButton(QDialogButtonBox& buttons, QDialog& dialog, const QString& objectName,
                                 const QString& text) {
    QPushButton* confirm = buttons.addButton(text, QDialogButtonBox::AcceptRole);
    confirm->setObjectName(objectName);
    confirm->setCursor(Qt::PointingHandCursor);
    // Enter presses this button unless another auto-default button has the focus.
    confirm->setDefault(true);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    return confirm;
}

} // namespace belmiq
