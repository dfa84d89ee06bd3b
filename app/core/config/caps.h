#pragma once

namespace belmiq::Caps {

// End-to-end encryption: switched on by the environment file, never in self-hosted mode.
bool e2ee();

} // namespace belmiq::Caps
