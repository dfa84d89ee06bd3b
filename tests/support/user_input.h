#pragma once

#include "tests/support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace belmiq::testing {

// Input as a user gives it: a click goes to the window at the point's place on screen, where
// Qt hands it to whatever is shown on top. `point` is in `widget`'s coordinates. It is given
// only when `widget` (or a child of it) is on top there: false, and nothing clicked, while the
// widget is hidden or something else covers the point (a view still fading out, a popup), or
// when the widget goes while the pointer arrives (the caller's reference then dangles).
bool clickAt(QWidget& widget, QPoint point, Qt::MouseButton button = Qt::LeftButton);
bool clickCentre(QWidget& widget);
// Where on its middle line a click reaches `widget`: its centre unless something covers that
// (a notice over a field), else the first point from the left that is on top. None while hidden
// or covered all along.
std::optional<QPoint> reachablePointOf(QWidget& widget);
// The pointer moves onto `point` of `widget` and rests there, under the same condition as a click.
bool hoverAt(QWidget& widget, QPoint point);
// The left button pressed at `from` of `widget`, the pointer moved onto `to` a few pixels a
// step (as a hand moves it) and released there; under the same condition as a click at `from`.
bool dragAt(QWidget& widget, QPoint from, QPoint to);
// Files dragged in from the desktop and dropped at `point` of `widget`: entered, moved and
// dropped on the widget under the point that takes drops, as the window hands a drag on.
// False when nothing there takes drops or the drop was refused.
bool dropFilesAt(QWidget& widget, QPoint point, const QStringList& paths);
// Whether `widget` answers the pointer at `at` with a look of its own there: what it paints
// changes, around that point, when the pointer moves onto it from `away`. An action painted in
// one place while it answers in another fails this. Leaves the pointer at `at`.
bool lightsUpUnderPointer(QWidget& widget, QPoint away, QPoint at);
// What a click at `point` of `widget` would reach: its class and objectName, "nothing" for none.
QString describeWidgetAt(QWidget& widget, QPoint point);

// Keys go where the keyboard focus is, as typing does.
bool typeIntoFocus(const QString& text);
// A key by its name as a key sequence writes it ("Return", "Escape", "Ctrl+V"); with the native
// scan code an X server gives that key, when one is known (0 for none).
bool pressKey(const QString& name, quint32 nativeScanCode = 0);
// One stroke of such a key to the focus: down, held long enough to repeat, or up.
enum class KeyStroke { down, repeat, up };
bool strokeKey(const QString& name, KeyStroke stroke, quint32 nativeScanCode = 0);

// The shown widget called `name`: in an open popup or dialog first, then in the other windows.
QWidget* shownWidget(const QString& name);

// The first shown descendant of `parent` of that type (and name, when given).
template <typename T> T* shownChild(QWidget& parent, const QString& name = {}) {
    for (T* child : parent.findChildren<T*>(name))
        if (child->isVisible())
            return child;
    return nullptr;
}

// The text of the first shown label of that name in `parent`; empty when none shows.
QString shownLabelText(QWidget& parent, const QString& name);

// A shown top-level dialog of that object name, once it is there (null when none came).
template <typename Dialog = QDialog> QPointer<Dialog> shownDialog(const QString& name) {
    Dialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name && widget->isVisible())
                found = qobject_cast<Dialog*>(widget);
        return found != nullptr;
    });
    return found;
}

// What a double click sends a widget: a click, then a second press as a double click, and its
// release, straight to `target`.
void doubleClick(QWidget* target);

} // namespace belmiq::testing
