#include "tests/support/user_input.h"

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace belmiq::testing {

namespace {

constexpr int kActivateMs = 2000;

QWindow* windowOf(QWidget& widget) {
    QWidget* top = widget.window();
    return top ? top->windowHandle() : nullptr;
}

QWidget* onTopAt(QWidget& widget, QPoint point) {
    QWidget* top = widget.window();
    if (!top)
        return nullptr;
    const QPoint inTop = widget.mapTo(top, point);
    // A window that paints its own entries (a menu) has no child there: the point is its own.
    QWidget* child = top->childAt(inTop);
    return child || !top->rect().contains(inTop) ? child : top;
}

// Whether input at `point` of `widget` reaches it: it, or a child of it, is on top there.
bool reachesAt(QWidget& widget, QPoint point) {
    QWidget* hit = onTopAt(widget, point);
    return hit && (hit == &widget || widget.isAncestorOf(hit));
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

bool clickAt(QWidget& widget, QPoint point, Qt::MouseButton button) {
    // The pointer's arrival and the window's activation run the event loop, which may delete the
    // widget (a view rebuilt as an answer arrives), hide it (a view rebuilt in place hides its old
    // widgets until they are deleted, and the press would reach whatever lies under them) or take
    // it out of its window.
    const QPointer<QWidget> target(&widget);
    const auto stillThere = [&] { return target && target->isVisible(); };
    if (!hoverAt(widget, point) || !stillThere())
        return false;
    // A press into a window that is not the active one (after a dialog closed) activates it, as
    // the window manager does, so the keys after it reach what it focused. One that stays
    // inactive shows in those keys, which then find no focus.
    QWindow* window = windowOf(widget);
    if (!window)
        return false;
    if (window->type() != Qt::Popup && QGuiApplication::focusWindow() != window) {
        window->requestActivate();
        (void)QTest::qWaitForWindowActive(window, kActivateMs);
        if (!stillThere() || windowOf(widget) != window)
            return false;
    }
    QTest::mouseClick(window, button, {}, widget.mapTo(widget.window(), point));
    return true;
}

bool hoverAt(QWidget& widget, QPoint point) {
    QWindow* window = windowOf(widget);
    if (!window || !widget.isVisible() || !reachesAt(widget, point))
        return false;
    // The pointer arrives before it presses, as hover looks and hover bars expect.
    QTest::mouseMove(window, widget.mapTo(widget.window(), point));
    return true;
}

bool dragAt(QWidget& widget, QPoint from, QPoint to) {
    if (!hoverAt(widget, from))
        return false;
    QWindow* window = windowOf(widget);
    const auto inWindow = [&](QPoint point) { return widget.mapTo(widget.window(), point); };
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from));
    const QPoint way = to - from;
    const int steps = std::max(2, way.manhattanLength() / 6);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(window, inWindow(from + way * step / steps));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(to));
    return true;
}

bool dropFilesAt(QWidget& widget, QPoint point, const QStringList& paths) {
    QWidget* target = widget.isVisible() && reachesAt(widget, point) ? onTopAt(widget, point) : nullptr;
    while (target && !target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    if (!target || !target->acceptDrops())
        return false;
    QMimeData files;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    files.setUrls(urls);
    const QPoint at = target->mapFrom(widget.window(), widget.mapTo(widget.window(), point));
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void doubleClick(QWidget* target) {
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::mouseDClick(target, Qt::LeftButton);
    QTest::mouseRelease(target, Qt::LeftButton);
}

bool clickCentre(QWidget& widget) {
    return clickAt(widget, widget.rect().center());
}

std::optional<QPoint> reachablePointOf(QWidget& widget) {
    const QRect area = widget.rect();
    if (reachesAt(widget, area.center()))
        return area.center();
    for (int x = area.left() + 2; x < area.right(); x += 4)
        if (const QPoint point(x, area.center().y()); reachesAt(widget, point))
            return point;
    return std::nullopt;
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

namespace {

// A key event as the window system hands it to the focus, after its shortcut override.
void deliverKey(QWidget* receiver, QEvent::Type type, QKeyCombination key, quint32 nativeScanCode,
                bool autoRepeat) {
    const char ascii = QTest::keyToAscii(key.key());
    const QString text = ascii ? QString(QChar::fromLatin1(ascii)) : QString();
    QKeyEvent event(type, key.key(), key.keyboardModifiers(), nativeScanCode, 0, 0, text, autoRepeat);
    QSpontaneKeyEvent::setSpontaneous(&event);
    if (type == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(receiver, event.timestamp(), key.key(), key.keyboardModifiers(), text))
        return;
    QApplication::instance()->notify(receiver, &event);
}

} // namespace

bool pressKey(const QString& name, quint32 nativeScanCode) {
    QWidget* focus = QApplication::focusWidget();
    const QKeySequence sequence = QKeySequence::fromString(name);
    if (!focus || sequence.isEmpty())
        return false;
    const QKeyCombination key = sequence[0];
    if (nativeScanCode == 0) {
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
        return true;
    }
    // QTest's click, with the code of the physical key that the window system names with it.
    const QPointer<QWidget> receiver(focus);
    deliverKey(receiver, QEvent::KeyPress, key, nativeScanCode, false);
    if (receiver)
        deliverKey(receiver, QEvent::KeyRelease, key, nativeScanCode, false);
    return true;
}

bool strokeKey(const QString& name, KeyStroke stroke, quint32 nativeScanCode) {
    QWidget* focus = QApplication::focusWidget();
    const QKeySequence sequence = QKeySequence::fromString(name);
    if (!focus || sequence.isEmpty())
        return false;
    const QPointer<QWidget> receiver(focus);
    switch (stroke) {
    case KeyStroke::down:
        deliverKey(receiver, QEvent::KeyPress, sequence[0], nativeScanCode, false);
        break;
    case KeyStroke::repeat:
        // A held key repeats as X11 gives it: a release and a press, both marked as repeats.
        deliverKey(receiver, QEvent::KeyRelease, sequence[0], nativeScanCode, true);
        if (receiver)
            deliverKey(receiver, QEvent::KeyPress, sequence[0], nativeScanCode, true);
        break;
    case KeyStroke::up:
        deliverKey(receiver, QEvent::KeyRelease, sequence[0], nativeScanCode, false);
        break;
    }
    return true;
}

QString shownLabelText(QWidget& parent, const QString& name) {
    const auto* label = shownChild<QLabel>(parent, name);
    return label ? label->text() : QString();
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
