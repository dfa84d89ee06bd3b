/*
 * Shows one root view at a time, edge to edge, and signals a new view or a change of cover but not
 * a repeat.
 */
#include "engine/app_host.h"

#include <QVBoxLayout>

#include <utility>

namespace belmiq::engine {

AppHost::AppHost(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void AppHost::setRootView(QWidget* view) {
    if (view == _rootView)
        return;
    // Deleting a child widget also takes it out of the layout.
    delete _rootView;
    _rootView = view;
    if (view) {
        layout()->addWidget(view);
        emit rootViewChanged();
    }
}

void AppHost::setCovered(bool covered) {
    if (std::exchange(_covered, covered) != covered)
        emit coveredChanged(covered);
}

} // namespace belmiq::engine
