#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace belmiq::testing {

// Input as a user gives it: a click goes to the window at the point's place on screen, where
// Qt hands it to whatever is shown on top. `point` is in `widget`'s coordinates. It is given
// only when `widget` (or a child of it) is on top there: false, and nothing clicked, while the
// widget is hidden or something else covers the point (a view still fading out, a popup).
bool clickAt(QWidget& widget, QPoint point);
bool clickCentre(QWidget& widget);
// Whether `widget` answers the pointer at `at` with a look of its own there: what it paints
// changes, around that point, when the pointer moves onto it from `away`. An action painted in
// one place while it answers in another fails this. Leaves the pointer at `at`.
bool lightsUpUnderPointer(QWidget& widget, QPoint away, QPoint at);
// What a click at `point` of `widget` would reach: its class and objectName, "nothing" for none.
QString describeWidgetAt(QWidget& widget, QPoint point);

// Keys go where the keyboard focus is, as typing does.
bool typeIntoFocus(const QString& text);
// A key by its name as a key sequence writes it ("Return", "Escape", "Ctrl+V").
bool pressKey(const QString& name);

// The shown widget called `name`: in an open popup or dialog first, then in the other windows.
QWidget* shownWidget(const QString& name);

} // namespace belmiq::testing
