#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace belmiq {

// The bold title line the share's dialogs open with.
QLabel* shareDialogTitle(const QString& text, int pixelSize);
// `wanted` within the window of `parent` less 32; a dialog without a window takes `wanted`.
int shareDialogWidth(const QWidget* parent, int wanted);

} // namespace belmiq
