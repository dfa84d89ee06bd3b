#include "tests/support/user_input.h"

#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace belmiq::testing {

namespace {

QWindow* windowOf(QWidget& widget) {
    QWidget* top = widget.window();
    return top ? top->windowHandle() : nullptr;
}

QWidget* onTopAt(QWidget& widget, QPoint point) {
    QWidget* top = widget.window();
    return top ? top->childAt(widget.mapTo(top, point)) : nullptr;
}

QWidget* shownIn(QWidget* top, const QString& name) {
    if (!top || !top->isVisible())
        return nullptr;
    if (top->objectName() == name)
        return top;
    for (QWidget* found : top->findChildren<QWidget*>(name))
        if (found->isVisible())
            return found;
    return nullptr;
}

} // namespace

bool clickAt(QWidget& widget, QPoint point) {
    QWindow* window = windowOf(widget);
    QWidget* hit = window && widget.isVisible() ? onTopAt(widget, point) : nullptr;
    if (!hit || (hit != &widget && !widget.isAncestorOf(hit)))
        return false;
    const QPoint inWindow = widget.mapTo(widget.window(), point);
    // A click into a window that is not the active one (a dialog over it just closed) makes it
    // active first, as the window manager does: keys then go to what the click focused.
    if (QGuiApplication::focusWindow() != window && !QApplication::activePopupWidget()) {
        window->requestActivate();
        QCoreApplication::processEvents();
    }
    // The pointer arrives before it presses, as hover looks and hover bars expect.
    QTest::mouseMove(window, inWindow);
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
    return true;
}

bool clickCentre(QWidget& widget) {
    return clickAt(widget, widget.rect().center());
}

bool lightsUpUnderPointer(QWidget& widget, QPoint away, QPoint at) {
    QWindow* window = windowOf(widget);
    if (!window)
        return false;
    QTest::mouseMove(window, widget.mapTo(widget.window(), away));
    const QImage before = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QTest::mouseMove(window, widget.mapTo(widget.window(), at));
    const QImage after = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (before.size() != after.size())
        return false;
    const qreal ratio = after.devicePixelRatio();
    QRect changed;
    for (int y = 0; y < after.height(); ++y) {
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* is = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < after.width(); ++x)
            if (was[x] != is[x])
                changed |= QRect(int(x / ratio), int(y / ratio), 1, 1);
    }
    return changed.contains(at);
}

QString describeWidgetAt(QWidget& widget, QPoint point) {
    const QWidget* hit = onTopAt(widget, point);
    return hit ? QString::fromLatin1(hit->metaObject()->className()) + u' ' + hit->objectName()
               : QStringLiteral("nothing");
}

bool typeIntoFocus(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    QTest::keyClicks(focus, text);
    return true;
}

bool pressKey(const QString& name) {
    QWidget* focus = QApplication::focusWidget();
    const QKeySequence sequence = QKeySequence::fromString(name);
    if (!focus || sequence.isEmpty())
        return false;
    const QKeyCombination key = sequence[0];
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    return true;
}

QWidget* shownWidget(const QString& name) {
    for (QWidget* top : {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
        if (QWidget* found = shownIn(top, name))
            return found;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (QWidget* found = shownIn(top, name))
            return found;
    return nullptr;
}

} // namespace belmiq::testing
