#include "shared/widgets/update_banner.h"

namespace belmiq {

UpdateBanner::UpdateBanner(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("update_banner"));
    hide();
}

} // namespace belmiq
