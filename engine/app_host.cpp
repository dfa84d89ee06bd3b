#include "engine/app_host.h"

#include <QVBoxLayout>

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
    delete _rootView;
    _rootView = view;
    if (view)
        layout()->addWidget(view);
}

} // namespace belmiq::engine
