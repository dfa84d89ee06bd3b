/*
 * Runs the builder for a new key, or again on rebuild, and hands the widget to switchTo, which
 * puts it in the grid's only cell and retires the previous child. With a cross-fade length set,
 * both share the cell until the old one's animation ends and deletes it; otherwise the old one
 * goes at once. The switched signal goes out right after the swap, so a fade is still running
 * then.
 */
#include "core/utils/keyed_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QPropertyAnimation>

namespace belmiq {

KeyedSwitcher::KeyedSwitcher(Builder build, QWidget* parent)
    : QWidget(parent), _build(std::move(build)), _layout(new QGridLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
}

void KeyedSwitcher::setKey(const QString& key) {
    // _hasKey tells "no key yet" from an empty key, so a first call with an empty string still
    // builds.
    if (_hasKey && key == _key)
        return;
    _key = key;
    _hasKey = true;
    rebuild();
}

void KeyedSwitcher::rebuild() {
    switchTo(_build(_key));
}

void KeyedSwitcher::switchTo(QWidget* next) {
    QWidget* previous = _current;
    _current = next;
    if (next)
        _layout->addWidget(next, 0, 0); // the same cell: old and new overlap while fading
    if (previous) {
        if (_crossFadeMs > 0) {
            // Painted over the new child while it fades, but clicks go through to the new one.
            previous->setAttribute(Qt::WA_TransparentForMouseEvents);
            previous->raise();
            fade(previous, false);
        } else {
            // Deferred, so a child whose own signal handler caused the switch is not deleted under
            // that handler.
            previous->deleteLater();
            previous->hide();
        }
    }
    if (next) {
        next->show();
        if (_crossFadeMs > 0 && previous)
            fade(next, true);
    }
    emit switched(next);
}

void KeyedSwitcher::fade(QWidget* widget, bool in) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(_crossFadeMs);
    animation->setStartValue(in ? 0.0 : 1.0);
    animation->setEndValue(in ? 1.0 : 0.0);
    connect(animation, &QAbstractAnimation::finished, widget, [widget, in] {
        if (in)
            widget->setGraphicsEffect(nullptr); // plain painting again once visible
        else
            widget->deleteLater();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace belmiq
