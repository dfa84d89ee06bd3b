/*
 * Stacks widgets above one stretched child in a layout without margins, and makes centred label
 * pages.
 */
#include "shared/widgets/child_host.h"

#include <QLabel>
#include <QVBoxLayout>

namespace belmiq {

ChildHost::ChildHost(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child, 1);
}

void ChildHost::addAbove(QWidget* widget) {
    // Goes just before the child, or last without one, so repeated calls read top to bottom in
    // call order.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->count() - (_child ? 1 : 0), widget);
}

QWidget* makePlaceholderPage(const QString& objectName, const QString& text) {
    auto* page = new QLabel(text);
    page->setObjectName(objectName);
    page->setAlignment(Qt::AlignCenter);
    return page;
}

} // namespace belmiq
