#pragma once

#include "core/theme/theme_palette.h"

#include <QFont>
#include <QPalette>
#include <QString>

namespace belmiq {

// What standard controls need to take a palette's colours, shapes and typeface.
// Widgets opt into variants through dynamic properties:
//   QPushButton  variant = "text" | "outlined"  (default: filled)
//   QPushButton  chip = true                    (checkable pill; checked = selected)
//   QFrame       card = true
//   QToolBar / QMenuBar                        app bar
struct AppTheme {
    QPalette palette;
    QString styleSheet;
    QFont font;
};

AppTheme buildAppTheme(const ThemePalette& palette);

// Installs the theme application-wide; every widget repolishes and repaints.
void applyAppTheme(const AppTheme& theme);

} // namespace belmiq
