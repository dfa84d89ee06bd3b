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

// Between these two, applyAppTheme installs palette, font and style at once but keeps the style
// sheet (the latest one) back until the release. Under an application style sheet every reparent
// restyles the whole subtree it moves, so a view assembled bottom-up through many wrappers is
// styled once per wrapper, and the widgets polished while it was built (those asked for their
// size) once more when it goes into its window; built and placed while the sheet waits, it is
// styled once, as the sheet goes in. Release is idempotent.
void holdAppStyleSheet();
void releaseAppStyleSheet();

} // namespace belmiq
