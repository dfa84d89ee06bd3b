/*
 * Builds and paints a member row in two steps. The first reads the JSON, resolves names, badges
 * and colours, places the role chips and fixes the height; the second draws from that result and
 * looks up only the banner afresh. Both rely on the same constants and line heights, so a change
 * to one step's geometry must be made in the other. The context is passed to the first step for
 * each row and keeps chip metrics and colours between them.
 */
#include "features/members/widgets/member_row.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/members/member_row_rules.h"
#include "shared/avatar/activity_icon.h"
#include "shared/avatar/name_badges.h"
#include "shared/avatar/user_avatar.h"
#include "shared/banners/banner_view.h"
#include "shared/clans/clan_cache.h"
#include "shared/clans/clan_tag_chip.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/sparks_level_badge.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

constexpr int kOuter = 4; // horizontal margin outside the row
constexpr int kInnerX = 10;
constexpr int kInnerY = 6;
constexpr int kAvatar = 34;
constexpr int kColumnGap = 12;
constexpr int kGameIcon = 36;
constexpr int kNameLine = 18;
constexpr int kStatusLine = 15;
constexpr int kChipHeight = 16;
constexpr int kRowGap = 2;
constexpr double kClanChipSize = 11;
const QColor kMusicGreen(0xFF1DB954);
const QColor kGameGreen(0xFF3BA55D);

QFont chipFont() {
    return appFont(10);
}

QFont nameFont() {
    QFont font = appFont(14);
    font.setWeight(QFont::Medium);
    return font;
}

// Where the text column starts, from the row's left edge: 4 + 10 + 34 + 12 = 60.
int columnLeft() {
    return kOuter + kInnerX + kAvatar + kColumnGap;
}

} // namespace

MemberRowContext::MemberRowContext()
    : _chipMetrics(std::make_unique<QFontMetrics>(chipFont())) {}

MemberRowContext::~MemberRowContext() = default;

// Cached by the raw text, so a text that does not parse is stored too, with the secondary text
// colour as its base. The entry keeps the colours computed at its first lookup.
std::pair<QColor, QColor> MemberRowContext::chipColors(const QString& colorText) {
    if (const auto found = _chips.constFind(colorText); found != _chips.cend())
        return *found;
    const QColor base = roleColorOf(colorText).value_or(AppColors::textSecondary());
    return *_chips.insert(colorText, {AppColors::roleText(base), AppColors::roleFill(base)});
}

std::optional<QColor> MemberRowContext::nameColor(const Json& roles) {
    const std::optional<QString> hex = highestRoleColorText(roles);
    if (!hex)
        return std::nullopt;
    if (const auto found = _names.constFind(*hex); found != _names.cend())
        return *found;
    const std::optional<QColor> parsed = roleColorOf(*hex);
    // Stores a failed parse as an empty colour, so the same bad text is not parsed again for the
    // next row.
    return *_names.insert(*hex, parsed ? std::optional(AppColors::roleText(*parsed)) : std::nullopt);
}

MemberRowData memberRowDataOf(const Json& member, std::optional<qint64> supporterLevel, bool showRoleIcons,
                              int width, MemberRowContext& context) {
    MemberRowData row;
    const Json profile = member.is_object() ? member.value("profiles", Json()) : Json();
    row.userId = memberText(member, "user_id");
    row.name = memberText(profile, "display_name");
    // Falls back from display name to username to a fixed word, so the row has a name even without
    // a profile.
    if (row.name.isEmpty())
        row.name = memberText(profile, "username");
    if (row.name.isEmpty())
        row.name = QStringLiteral("User");
    const QString avatar = memberText(profile, "avatar_url");
    if (!avatar.isEmpty())
        row.avatarUrl = avatar;
    row.bot = memberFlag(member, "is_bot");
    row.owner = member.is_object() && member.value("role", Json()) == "owner";
    row.guest = memberFlag(profile, "is_guest");
    row.clan = clanForMember(row.userId, &profile, row.bot);
    // A bot's presence comes from a flag on the member itself; its profile is not asked.
    row.status =
        row.bot ? (memberFlag(member, "bot_online") ? QStringLiteral("online") : QStringLiteral("offline"))
                : getActualUserStatus(profile);
    row.offline = row.status == u"offline";
    row.hatId = resolveWornHatFromMember(member);
    row.hatTint = hatTintOf(row.userId);
    row.weaponId = weaponOf(row.userId);
    const Json roles = member.is_object() ? member.value("roles", Json()) : Json();
    row.nameColor = context.nameColor(roles);
    if (showRoleIcons)
        row.roleIcon = highestRoleIconOfMaps(roles);
    // Bots get no level, even when one is passed in.
    if (supporterLevel && !row.bot)
        row.level = defaultSparksLevel(*supporterLevel);
    row.statusMessage = memberText(profile, "status_message");
    row.game = getActiveActivity(profile);
    row.music = getActiveMusic(profile);

    // What remains for text and chips: at width 240 this is 240 - 60 - 10 - 4 = 166, or 122 with a
    // game icon and its gap of 8. The floor of 40 keeps the chips from shrinking to nothing in a
    // very narrow row.
    const int columnWidth =
        std::max(40, width - columnLeft() - kInnerX - kOuter - (row.game ? kGameIcon + 8 : 0));
    // Follows the lower edge of the text lines. Each optional line counted here must match one
    // drawn by paintMemberRow: the name, a status message and a game end at 6 + 18 + 15 + 15 = 54.
    int y = kInnerY + kNameLine;
    y += (row.statusMessage.isEmpty() ? 0 : kStatusLine) + (row.game ? kStatusLine : 0) +
         (row.music ? kStatusLine : 0);
    if (roles.is_array()) {
        const QFontMetrics& metrics = context.chipMetrics();
        int x = 0;
        int top = y + 2;
        bool any = false;
        for (const Json& role : roles) {
            if (!role.is_object() || memberFlag(role, "is_default"))
                continue;
            const QString name = memberText(role, "name");
            // The 10 extra pixels are padding, which painting takes off again. A name too long for
            // the column is capped here and elided there.
            const int chipWidth = std::min(columnWidth, metrics.horizontalAdvance(name) + 10);
            // Wraps as text does. In a column of 166, chips of 80 and 70 sit at 0 and 84; a third
            // of 60 would start at 158 and end at 218, so it moves to the next line, 18 lower.
            if (x > 0 && x + chipWidth > columnWidth) {
                x = 0;
                top += kChipHeight + 2;
            }
            const auto [textColor, fill] = context.chipColors(memberText(role, "color"));
            // The box is relative to the row's top-left corner, so the data stays valid wherever
            // the row is scrolled.
            row.chips.append({name, textColor, fill, QRect(columnLeft() + x, top, chipWidth, kChipHeight)});
            x += chipWidth + 4;
            any = true;
        }
        // Without a chip to show, as when all roles are default ones, the height does not grow.
        if (any)
            y = top + kChipHeight;
    }
    // The avatar sets the least height: a bare name gives max(40, 24) + 6 + 2 = 48, while one line
    // of chips under it reaches 42 and gives 50. The last 2 pixels are the gap to the next row,
    // which the painted card leaves free.
    row.height = std::max(kInnerY + kAvatar, y) + kInnerY + kRowGap;
    return row;
}

namespace {

// The avatar keeps its hat and weapon inside its own square, so the rows stay the same height.
UserAvatarSpec memberAvatarOf(const MemberRowData& row) {
    UserAvatarSpec avatar;
    avatar.name = row.name;
    avatar.radius = kAvatar / 2.0;
    // An offline member's avatar carries no status at all and is drawn at half opacity.
    if (!row.offline)
        avatar.status = row.status;
    avatar.avatarUrl = row.avatarUrl;
    avatar.hatId = row.hatId;
    avatar.hatTint = row.hatTint;
    avatar.weaponId = row.weaponId;
    avatar.fitCosmetics = true;
    avatar.opacity = row.offline ? 0.5 : 1;
    return avatar;
}

// Shared by painting and the tooltip, so that both place the avatar at the same point.
QPointF memberAvatarTopLeft(const QRect& box) {
    return QPointF(box.left() + kOuter + kInnerX, box.top() + kInnerY);
}

} // namespace

QString memberRowTooltipAt(const QRect& box, const MemberRowData& row, QPoint point) {
    // Rebuilds the same avatar description that is painted, so the hover areas fit the hat and
    // weapon on screen.
    return UserAvatar::cosmeticTooltipAt(memberAvatarTopLeft(box), memberAvatarOf(row), point);
}

void paintMemberRow(QPainter& painter, const QRect& box, const MemberRowData& row, bool hovered) {
    // Paired with the restore at the end, so fonts, pens and hints do not leak into the next row.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(box).adjusted(kOuter, 0, -kOuter, -kRowGap);
    // The clan banner the member flies, still: the sidebar repaints on every banner change.
    if (const BannerItem* banner = bannerById(bannerOf(row.userId)))
        paintBannerBackdrop(painter, card, *banner, bannerStillTime(banner->id), 8, 0.55,
                            QGuiApplication::layoutDirection() == Qt::RightToLeft);
    // Drawn over the banner but under the avatar and text, and faint enough for the banner to show
    // through.
    if (hovered) {
        QPainterPath path;
        path.addRoundedRect(card, 8, 8);
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.05);
        painter.fillPath(path, tint);
    }
    UserAvatar::paint(painter, memberAvatarTopLeft(box), memberAvatarOf(row), ImageStore::instance());
    const int top = box.top() + kInnerY;

    const int left = box.left() + columnLeft();
    const int right = box.right() - kOuter - kInnerX - (row.game ? kGameIcon + 8 : 0);
    const QFont name = nameFont();
    const QFontMetrics nameMetrics(name);
    // Badges after the name, measured first so a long name gives way to them.
    double badges = 0;
    // Each term here is the gap plus the width by which x advances when that badge is drawn below.
    // A badge changed in one place only would overlap its neighbour or leave a hole.
    if (row.roleIcon)
        badges += 4 + 16;
    if (row.level)
        badges += 6 + SparksLevelIcon::size().width();
    if (row.owner)
        badges += 4 + 14;
    if (row.bot)
        badges += 6 + NameBadge::size(NameBadge::Kind::bot).width();
    if (row.guest)
        badges += 6 + NameBadge::size(NameBadge::Kind::guest).width();
    if (row.clan)
        badges += 6 + clanTagChipSize(*row.clan, kClanChipSize).width();
    const int nameAdvance = nameMetrics.horizontalAdvance(row.name);
    // At width 240 the column runs from 60 to 225; a role icon (20) and an owner star (18) leave
    // at most 225 - 60 - 38 = 127 for the name. The floor keeps the width from going negative when
    // the badges need more than the room.
    const int nameWidth = std::max(0, std::min(nameAdvance, right - left - int(badges)));
    // Offline wins over the role colour, so the whole name is muted.
    const QColor nameColor = row.offline
                                 ? AppColors::textSecondary()
                                 : row.nameColor.value_or(AppColors::pick(Qt::white, QColor(0xFF1E1F22)));
    painter.setFont(name);
    painter.setPen(nameColor);
    // Elided only when it does not fit: measuring and eliding round differently.
    painter.drawText(QRect(left, top, nameWidth + 2, kNameLine), Qt::AlignLeft | Qt::AlignVCenter,
                     nameAdvance <= nameWidth ? row.name
                                              : nameMetrics.elidedText(row.name, Qt::ElideRight, nameWidth));
    // Starts at the end of the name's width, so the badges follow a short name directly instead of
    // lining up at the right.
    double x = left + nameWidth;
    const double middle = top + kNameLine / 2.0;
    if (row.roleIcon) {
        x += 4;
        RoleIconBadge::paint(painter, QRectF(x, middle - 8, 16, 16), *row.roleIcon, false,
                             ImageStore::instance());
        x += 16;
    }
    if (row.level) {
        x += 6;
        SparksLevelIcon::paint(painter, QPointF(x, middle - 8), *row.level);
        x += SparksLevelIcon::size().width();
    }
    if (row.owner) {
        x += 4;
        paintPeopleIcon(painter, PeopleIcon::star, QRectF(x, middle - 7, 14, 14),
                        AppColors::statusText(QColor(0xFFFFC107)));
        x += 14;
    }
    for (const auto& [shown, kind] :
         {std::pair{row.bot, NameBadge::Kind::bot}, {row.guest, NameBadge::Kind::guest}}) {
        if (!shown)
            continue;
        x += 6;
        const QSizeF size = NameBadge::size(kind);
        NameBadge::paint(painter, QPointF(x, middle - size.height() / 2), kind);
        x += size.width();
    }
    if (row.clan) {
        x += 6;
        const QSizeF size = clanTagChipSize(*row.clan, kClanChipSize);
        paintClanTagChip(painter, QPointF(x, middle - size.height() / 2), *row.clan, kClanChipSize);
        x += size.width();
    }

    int y = top + kNameLine;
    const int width = std::max(0, right - left);
    const QFont small = appFont(11);
    const QFontMetrics smallMetrics(small);
    painter.setFont(small);
    // Draws at the current y and then moves it down one line, so the order of the calls is the
    // order on screen and an absent line leaves no gap. The indent narrows the text as well,
    // keeping its right edge in place.
    const auto line = [&](const QString& textLine, const QColor& color, int indent) {
        painter.setPen(color);
        painter.drawText(QRect(left + indent, y, width - indent, kStatusLine),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(textLine, Qt::ElideRight, width - indent));
        y += kStatusLine;
    };
    if (!row.statusMessage.isEmpty())
        line(row.statusMessage, AppColors::textSecondary(), 0);
    if (row.game)
        line(l10n::tr(QStringLiteral("activity_playing")) + u' ' + row.game->name, kGameGreen, 0);
    if (row.music) {
        // Must come before the call to `line`, which moves y on. The 1.5 centres the 12 pixel icon
        // in the 15 pixel line, and the indent of 16 below is that icon plus a gap of 4.
        ActivityIcon::paint(painter, QRectF(left, y + 1.5, 12, 12), row.music->icon, 2,
                            QString(QChar(0x266A)), kMusicGreen, ImageStore::instance());
        line(l10n::tr(QStringLiteral("activity_listening")) + u' ' + row.music->name, kMusicGreen, 16);
    }
    painter.setFont(chipFont());
    for (const MemberRowData::Chip& chip : row.chips) {
        // Moves the box from row coordinates to the painter's.
        const QRectF chipBox = QRectF(chip.box).translated(box.left(), box.top());
        QPainterPath path;
        path.addRoundedRect(chipBox, 4, 4);
        painter.fillPath(path, chip.fill);
        painter.setPen(chip.text);
        const QFontMetrics metrics(chipFont());
        // Takes off the padding added at layout: an advance of 50 made a chip of 60 and has 50
        // again here. So only a chip capped at the column width is elided.
        const int room = int(chipBox.width()) - 10;
        painter.drawText(chipBox.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                         metrics.horizontalAdvance(chip.name) <= room
                             ? chip.name
                             : metrics.elidedText(chip.name, Qt::ElideRight, room));
    }
    // Fills the space that both the column width at layout and `right` above keep free, level with
    // the top of the avatar.
    if (row.game)
        ActivityIcon::paint(
            painter, QRectF(box.right() - kOuter - kInnerX - kGameIcon, top, kGameIcon, kGameIcon),
            row.game->icon, 6, QStringLiteral("\U0001F3AE"), kGameGreen, ImageStore::instance());
    painter.restore();
}

} // namespace belmiq
