#pragma once

namespace belmiq {

// Puts the role assign dialog behind the member menus' "Manage Roles".
void installRoleScreens();

} // namespace belmiq
