#pragma once

#include "core/models/role.h"
#include "core/models/user_status.h"
#include "core/utils/json.h"
#include "shared/clans/clan_tag.h"
#include "shared/hats/hat_tints.h"
#include "shared/utils/sparks_levels.h"

#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class QPainter;

namespace belmiq {

// One member row of the sidebar, read from the member map once per load and laid out for a
// width, so a paint only draws.
struct MemberRowData {
    struct Chip {
        QString name;
        QColor text;
        QColor fill;
        QRect box; // relative to the row
    };

    QString userId;
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<QString> hatId;
    std::optional<HatTint> hatTint;
    std::optional<QString> weaponId;
    QString status;
    bool offline = true;
    bool owner = false;
    bool bot = false;
    bool guest = false;
    std::optional<ClanTag> clan;
    std::optional<QColor> nameColor; // none: the default name colour
    std::optional<RoleIcon> roleIcon;
    std::optional<SparksLevel> level;
    QString statusMessage;
    std::optional<ActiveItem> game;
    std::optional<ActiveItem> music;
    QList<Chip> chips;
    int height = 0;
};

// What the rows of one rebuild share: the chip font's metrics and the readable colours of the
// role colours met so far (a community has few colours and thousands of members).
class MemberRowContext {
public:
    MemberRowContext();
    ~MemberRowContext();
    const QFontMetrics& chipMetrics() const { return *_chipMetrics; }
    // The readable text and fill of a role colour.
    std::pair<QColor, QColor> chipColors(const QString& colorText);
    std::optional<QColor> nameColor(const Json& roles);

private:
    std::unique_ptr<QFontMetrics> _chipMetrics;
    QHash<QString, std::pair<QColor, QColor>> _chips;
    QHash<QString, std::optional<QColor>> _names;
};

// `supporterLevel` is the member's level number in the community, when known.
MemberRowData memberRowDataOf(const Json& member, std::optional<qint64> supporterLevel, bool showRoleIcons,
                              int width, MemberRowContext& context);
void paintMemberRow(QPainter& painter, const QRect& box, const MemberRowData& row, bool hovered);
// The name of the hat or weapon under `point` on the row's avatar, else the empty text.
QString memberRowTooltipAt(const QRect& box, const MemberRowData& row, QPoint point);

} // namespace belmiq
