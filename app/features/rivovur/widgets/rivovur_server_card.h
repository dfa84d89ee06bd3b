#pragma once

#include "core/models/rivovur_server_info.h"

#include <QFrame>

class QLabel;

namespace belmiq {

// Where a server's icon is loaded from: none for an empty icon, an absolute http(s) address
// as it is, else the path joined to the server's URL.
std::optional<QString> rivovurIconAddress(const RivovurServerInfo& info);
// The member count (when known) and the registration mode, joined with " · ".
QString rivovurServerSubtitle(const RivovurServerInfo& info);
// The first grapheme of the display name in upper case; "?" when it is empty.
QString rivovurAvatarInitial(const QString& displayName);

// A probed server: avatar, name, host and subtitle in a bordered card.
class RivovurServerCard : public QFrame {
    Q_OBJECT
public:
    explicit RivovurServerCard(RivovurServerInfo info, QWidget* parent = nullptr);

    const RivovurServerInfo& info() const { return _info; }

private:
    RivovurServerInfo _info;
    QLabel* _subtitle;
};

} // namespace belmiq
