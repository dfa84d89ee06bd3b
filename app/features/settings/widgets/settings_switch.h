#pragma once

#include "shared/widgets/switch_row.h"

#include <QString>

class QLabel;

namespace belmiq {

// The translated text of a key for a push button: an "&" shows as itself, not as a shortcut mark.
QString settingsButtonText(const QString& key);
// A section heading of the settings' pages: semi-bold 15 in the medium-emphasis colour.
QLabel* settingsHeading(const QString& text, QWidget* parent = nullptr);
// Blank space of a fixed height between the rows of a page.
QWidget* settingsGap(int height);
// A divider line in the middle of a band `height` high.
QWidget* settingsDivider(int height);
// A small hint in the dimmed text colour, wrapping.
QLabel* settingsHint(const QString& text, QWidget* parent = nullptr);

} // namespace belmiq
