/*
 * Walks up the parent chain from the widget's parent, so a host asked about itself finds only one
 * further out.
 */
#include "shared/widgets/rivovur_flow_host.h"

namespace belmiq {

RivovurFlowHost* RivovurFlowHost::maybeOf(const QWidget* widget) {
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget())
        if (auto* host = qobject_cast<RivovurFlowHost*>(ancestor))
            return host;
    return nullptr;
}

} // namespace belmiq
