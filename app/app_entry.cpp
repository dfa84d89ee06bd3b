#include "engine/app_host.h"

#include <QLabel>

namespace {

QWidget* makePlaceholderRootView() {
    auto* view = new QLabel(QStringLiteral("Belmiq"));
    view->setObjectName(QStringLiteral("placeholder_root_view"));
    view->setAlignment(Qt::AlignCenter);
    return view;
}

} // namespace

extern "C" Q_DECL_EXPORT int belmiq_app_entry(const belmiq::engine::AppLaunch* launch) {
    if (!launch || !launch->host)
        return 1;
    launch->host->setRootView(makePlaceholderRootView());
    return 0;
}
