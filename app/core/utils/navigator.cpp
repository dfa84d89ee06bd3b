/*
 * Keeps a list of pages in step with a stacked layout and shows the last entry. The changing calls
 * go through add and discard and end in showTop, which announces the change once the list is
 * final. A page destroyed from elsewhere reaches the same end through its destroyed signal.
 */
#include "core/utils/navigator.h"

#include "core/utils/spawn.h"

#include <QStackedLayout>

namespace belmiq {

namespace {
// A QPointer, so root() gives null again once that navigator is destroyed.
QPointer<Navigator> rootNavigator;
} // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent), _layout(new QStackedLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
}

// Needed because QWidget's destructor deletes the pages after _pages is already gone, and the
// handler set up in add would still touch that list.
Navigator::~Navigator() {
    // The pages die with the navigator; that is no stack change to act on.
    for (const QPointer<QWidget>& page : std::as_const(_pages))
        if (page)
            disconnect(page, &QObject::destroyed, this, nullptr);
}

Navigator* Navigator::root() {
    return rootNavigator;
}

void Navigator::makeRoot() {
    rootNavigator = this;
}

Navigator* Navigator::of(const QWidget* widget) {
    // The search starts at the parent, so a navigator passed in finds the one around it, not
    // itself.
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(ancestor))
            return navigator;
    return nullptr;
}

QList<QWidget*> Navigator::pages() const {
    QList<QWidget*> result;
    for (const QPointer<QWidget>& page : _pages)
        if (page)
            result.append(page);
    return result;
}

void Navigator::add(QWidget* page) {
    _pages.append(page);
    _layout->addWidget(page);
    // A page that deletes itself leaves the stack.
    connect(page, &QObject::destroyed, this, [this, page] {
        // The entry may already read as null when destroyed arrives; `page` serves only as an
        // address here.
        _pages.removeIf([page](const QPointer<QWidget>& entry) { return entry.isNull() || entry.data() == page; });
        showTop();
    });
}

void Navigator::discard(QWidget* page) {
    if (!page)
        return;
    // Cut first, or the deferred deletion would later call showTop again for a page that has long
    // left the list.
    disconnect(page, &QObject::destroyed, this, nullptr);
    _layout->removeWidget(page);
    page->hide();
    page->deleteLater();
}

void Navigator::showTop() {
    if (QWidget* page = top())
        _layout->setCurrentWidget(page);
    emit pagesChanged();
}

void Navigator::push(QWidget* page) {
    add(page);
    showTop();
}

void Navigator::replace(QWidget* page) {
    if (!_pages.isEmpty())
        discard(_pages.takeLast());
    add(page);
    showTop();
}

void Navigator::replaceAll(QWidget* page) {
    while (!_pages.isEmpty())
        discard(_pages.takeLast());
    add(page);
    showTop();
}

void Navigator::pop() {
    if (!canPop())
        return;
    discard(_pages.takeLast());
    showTop();
}

QCoro::Task<bool> Navigator::maybePop() {
    if (!canPop())
        co_return false;
    QPointer<QWidget> asked = top();
    if (auto* guard = dynamic_cast<PopGuard*>(asked.data())) {
        // Has to be tested before top() and canPop() after the wait, since those read members of
        // the navigator. If another page was pushed meanwhile, top() differs from `asked` and
        // nothing is popped.
        StillShown shown(this);
        const bool allowed = co_await guard->mayPop();
        // The stack may have changed while the page was asking.
        if (!shown || !allowed || top() != asked || !canPop())
            co_return false;
    }
    pop();
    co_return true;
}

} // namespace belmiq
