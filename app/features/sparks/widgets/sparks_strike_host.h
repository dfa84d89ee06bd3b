#pragma once

#include "shared/widgets/child_host.h"

namespace belmiq {

// Hosts the page and plays the Sparks credit celebration over it when one is due.
class SparksStrikeHost : public ChildHost {
    Q_OBJECT
public:
    using ChildHost::ChildHost;
};

} // namespace belmiq
