#pragma once

class QWidget;

namespace belmiq {

// Window-width breakpoints, in logical pixels of the window that holds `view`
// (or of a given window width).
double windowWidthOf(const QWidget* view);

// Narrower than 992.
bool isNarrowScreen(const QWidget* view);
bool isNarrowScreen(double windowWidth);
// The wanted width, at most the window width minus 32.
double clampDialogWidth(const QWidget* view, double wanted);
double clampDialogWidth(double windowWidth, double wanted);
// 45 % of the window from 992 up; below, the window minus 48, within 0..360.
double messageMediaMaxWidth(const QWidget* view);
double messageMediaMaxWidth(double windowWidth);
// 60 % of the window from 992 up; below, the window minus 48.
double messageBubbleMaxWidth(const QWidget* view);
double messageBubbleMaxWidth(double windowWidth);

} // namespace belmiq
