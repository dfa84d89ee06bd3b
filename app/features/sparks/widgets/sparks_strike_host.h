#pragma once

#include "shared/widgets/child_host.h"

namespace belmiq {

// Hosts the page, and nothing more yet: the Sparks credit celebration is not played.
class SparksStrikeHost : public ChildHost {
    Q_OBJECT
public:
    using ChildHost::ChildHost;
};

} // namespace belmiq
