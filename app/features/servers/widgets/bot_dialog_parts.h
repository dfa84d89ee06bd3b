#pragma once

#include <QColor>
#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace belmiq {

// The pieces the bot dialogs share: plain-text labels in the app font, the title, and the button
// row whose buttons are named by their keys.
// `color` is a theme role, followed when the theme changes.
QLabel* botLabel(const QString& text, qreal pixelSize, QColor (*color)(), bool bold = false);
// The same on one line, cut with an ellipsis at the width it gets.
QLabel* botLineLabel(const QString& text, qreal pixelSize, QColor (*color)(), bool bold = false);
QLabel* botDialogTitle(const QString& text);
// A text button that rejects the dialog.
QPushButton* addBotCancelButton(QDialogButtonBox& buttons, QDialog& dialog, const QString& objectName);
// The primary button that accepts it.
QPushButton* addBotConfirmButton(QDialogButtonBox& buttons, QDialog& dialog, const QString& objectName,
                                 const QString& text);

} // namespace belmiq
