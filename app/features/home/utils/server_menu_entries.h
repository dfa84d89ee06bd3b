#pragma once

#include "core/models/server.h"

#include <QStringList>
#include <optional>

namespace belmiq {

// The permission bits the shell's server dialogs look at.
namespace server_bits {
inline constexpr qint64 administrator = 0x40;
inline constexpr qint64 manageServer = 0x800;
inline constexpr qint64 createInvite = 0x1000;
} // namespace server_bits

// What the server menu knows of the user and the server when it opens.
struct ServerMenuFacts {
    bool owner = false;
    bool mayManage = false;
    bool mayInvite = false;
    // Not yet provisioned: its address is a placeholder.
    bool pending = false;
    bool selfHosted = false;
    QString apiUrl;
};

ServerMenuFacts serverMenuFactsOf(const Server& server, const std::optional<QString>& userId,
                                  qint64 permissions, bool selfHosted);

// The object names of the menu's rows, in their order; a row whose condition fails is absent.
QStringList serverMenuEntryKeys(const ServerMenuFacts& facts);

// The text key of the last row: forgetting, deleting or leaving.
QString serverMenuLeaveKey(const ServerMenuFacts& facts);

} // namespace belmiq
