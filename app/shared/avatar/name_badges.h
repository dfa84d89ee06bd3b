#pragma once

#include "core/models/role.h"
#include "core/utils/text/styled_run.h"

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace belmiq {

class ImageStore;

// The small labels after a name: "bot_badge" on the primary colour, "guest_badge" on the guest
// colours. size() is what paint() covers, its baseline centred on the given line.
class NameBadge {
public:
    enum class Kind { bot, guest };

    static QSizeF size(Kind kind);
    static void paint(QPainter& painter, const QPointF& topLeft, Kind kind);
};

// The icon of a member's highest role: its image (still unless animation is allowed) in a
// rounded square; nothing while it loads or when it fails. The role's name is its tooltip.
class RoleIconBadge {
public:
    static void paint(QPainter& painter, const QRectF& box, const RoleIcon& icon, bool animate, ImageStore& images);
};

// "#" and a user's tag after a name, in tabular tertiary text; none for an empty tag.
class UserTag {
public:
    static std::optional<StyledRun> spanFor(const std::optional<QString>& tag, double baseFontSize = 18);
};

} // namespace belmiq
