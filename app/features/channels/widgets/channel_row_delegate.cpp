/*
 * Paints the rows of the channel list and works out where their buttons and marks lie. No
 * rectangle is stored: `buttonsOf` and `memberMarksOf` derive them from the row and its rect, and
 * painting and tooltips both call them, so what is drawn is also what answers the pointer. `paint`
 * and `sizeHint` choose by the row's kind, while the strength of hover and speech comes from two
 * callbacks asked by row key during painting. The index must come straight from a
 * `ChannelListModel`; with another model nothing is painted, and sizes and tooltips fall back to
 * the base class.
 */
#include "features/channels/widgets/channel_row_delegate.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/channels/widgets/channel_icons.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/voice/widgets/voice_member_badges.h"
#include "shared/avatar/user_avatar.h"
#include "shared/banners/banner_view.h"
#include "shared/clans/clan_tag_chip.h"
#include "shared/widgets/cached_image.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr int kRowButtonSize = 22;
// A voice member's line: its content 2 below the top and 6 above the bottom of the banner it lies
// on, ending 12 before the banner's end, which is the column's margin.
constexpr int kMemberIndent = 48;
constexpr int kMemberTop = 2;
constexpr int kMemberEnd = 12;
constexpr int kMemberAvatar = 20;
constexpr double kMemberClanSize = 9;
// The least width left to a name beside a clan tag; with less than this the tag is dropped.
constexpr int kMemberNameFloor = 28;
const QColor kMemberSpeakingGreen(0xFF10B981);

// `memberMarksOf` measures the volume badge with this font and `paintMember` draws it, so both
// must use the same one or the badge won't fit its rect.
QFont memberVolumeFont() {
    return appFont(13);
}

// Counted from the top of the row, so a change of row height leaves the line where it is: a row at
// 100 has its centre at 100 + 2 + 10 = 112.
int memberCentreY(const QRect& rowRect) {
    return rowRect.top() + kMemberTop + kMemberAvatar / 2;
}

int memberLeft(const QRect& rowRect) {
    return rowRect.left() + ChannelRowDelegate::kSideMargin + kMemberIndent;
}

// Shared by painting and the cosmetic tooltip, so the hit test looks where the picture is drawn.
QPointF memberAvatarTopLeft(const QRect& rowRect) {
    return QPointF(memberLeft(rowRect), memberCentreY(rowRect) - kMemberAvatar / 2.0);
}

QColor channelRowLockedGrey() {
    return AppColors::pick(QColor(0xFF616161), QColor(0xFF8A8D93));
}

QFont channelRowFont(qreal size, QFont::Weight weight = QFont::Normal, bool italic = false) {
    QFont font = appFont(size);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

// A red pill with the count in white, drawn ending at `right`; gives its left edge.
int paintMentionBadge(QPainter& p, int right, int centreY, const QString& text) {
    const QFont font = channelRowFont(10, QFont::Bold);
    // At least as wide as it is high, so a short count gives a circle: a text 5 wide would need 15
    // and gets 16, one 14 wide gets 24.
    const int width = std::max(16, QFontMetrics(font).horizontalAdvance(text) + 10);
    const QRectF pill(right - width, centreY - 8, width, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::dangerFill());
    p.drawRoundedRect(pill, 8, 8);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(pill, Qt::AlignCenter, text);
    return int(pill.left());
}

} // namespace

// Both callbacks get a row key and return a strength, where 0 draws nothing. Both must be set,
// since calling an empty `std::function` throws. The speaking strength is used directly as an
// alpha, so it belongs between 0 and 1.
ChannelRowDelegate::ChannelRowDelegate(std::function<qreal(const QString&)> highlight,
                                       std::function<qreal(const QString&)> speaking, QObject* parent)
    : QStyledItemDelegate(parent)
    , _highlight(std::move(highlight))
    , _speaking(std::move(speaking)) {}

// Works the row's geometry out afresh and shows the first hit, in the order chat, invite,
// cosmetic, marks. Anything else goes to the base class.
bool ChannelRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    const auto* model = qobject_cast<const ChannelListModel*>(index.model());
    if (model && event->type() == QEvent::ToolTip) {
        const Buttons buttons = buttonsOf(model->rowAt(index.row()), option.rect);
        if (buttons.chat && buttons.chat->contains(event->pos())) {
            QToolTip::showText(event->globalPos(), l10n::tr(QStringLiteral("voice_open_chat")), view);
            return true;
        }
        if (buttons.invite && buttons.invite->contains(event->pos())) {
            QToolTip::showText(event->globalPos(), l10n::tr(QStringLiteral("people_invite_voice")), view);
            return true;
        }
        const ChannelListRow& row = model->rowAt(index.row());
        // The member's hat or weapon under the pointer names itself, as on the members list.
        if (row.kind == ChannelListRow::Kind::voiceMember)
            if (const QString cosmetic = UserAvatar::cosmeticTooltipAt(memberAvatarTopLeft(option.rect),
                                                                       memberAvatarOf(row), event->pos());
                !cosmetic.isEmpty()) {
                QToolTip::showText(event->globalPos(), cosmetic, view);
                return true;
            }
        // The watch button has no tooltip of its own in this method: it shares its rect with the
        // sharing mark, whose text is found here.
        for (const MemberMark& mark : memberMarksOf(row, option.rect))
            if (!mark.tooltipKey.isEmpty() && mark.rect.contains(event->pos())) {
                const QString text =
                    mark.volume ? l10n::trArgs(mark.tooltipKey,
                                               {{QStringLiteral("percent"),
                                                 QString::number(voice_badges::volumePercent(*mark.volume))}})
                                : l10n::tr(mark.tooltipKey);
                QToolTip::showText(event->globalPos(), text, view);
                return true;
            }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// The one description of a member's avatar, used to paint it, to place the speaking ring and to
// hit-test its cosmetics. A change made in only one of those places would pull them apart.
UserAvatarSpec ChannelRowDelegate::memberAvatarOf(const ChannelListRow& row) {
    UserAvatarSpec avatar;
    avatar.name = row.memberName;
    avatar.radius = kMemberAvatar / 2.0;
    if (!row.avatarUrl.isEmpty())
        avatar.avatarUrl = row.avatarUrl;
    UserAvatar::dress(avatar, row.menuUserId, row.memberHatId);
    // Has to follow `dress`, since nothing before it sets a hat or weapon on the avatar.
    avatar.fitCosmetics = avatar.hatId || avatar.weaponId;
    return avatar;
}

// Lays the marks out from the end of the row towards the name, so the first in the list is the
// rightmost and the last is the leftmost. `paintMember` relies on that order to find where the
// name must stop.
QList<ChannelRowDelegate::MemberMark> ChannelRowDelegate::memberMarksOf(const ChannelListRow& row,
                                                                        const QRect& rowRect) {
    QList<MemberMark> marks;
    if (row.kind != ChannelListRow::Kind::voiceMember)
        return marks;
    int right = rowRect.right() - kSideMargin - kMemberEnd;
    const int centreY = memberCentreY(rowRect);
    const auto add = [&](ChannelIcon icon, const QColor& colour, const char* tooltipKey) {
        // A 14 wide box and a step of 18 leave 4 free between marks: with `right` at 300 the first
        // covers 286 to 299 and the next 268 to 281.
        marks.append({icon, QRect(right - 14, centreY - 7, 14, 14), colour, QLatin1String(tooltipKey), {}});
        right -= 18;
    };
    // Must stay the first mark added, because `buttonsOf` takes the first rect as the watch
    // button. The tooltip is "watch_stream" when the row has an identity, "join_to_watch" when it
    // has none but the share can be watched, and otherwise only says that the member is sharing.
    if (row.memberSharing)
        add(ChannelIcon::screenShare, AppColors::statusText(QColor(0xFF64B5F6)),
            !row.memberIdentity.isEmpty() ? "watch_stream"
            : memberShareWatchable(row)   ? "join_to_watch"
                                          : "sharing_screen");
    if (row.memberCamera)
        add(ChannelIcon::videoCamera, AppColors::statusText(QColor(0xFF81C784)), "camera_on");
    // Only the room the user is in has volumes of its own.
    if (!row.memberIdentity.isEmpty() && !row.memberIsSelf &&
        voice_badges::volumeBadgeShown(row.memberVolume)) {
        // Rounded up so that the badge is never wider than its rect.
        const int width =
            int(std::ceil(voice_badges::volumeBadgeSize(memberVolumeFont(), row.memberVolume, 14).width()));
        // A mark with a volume is painted as a badge, which is why its icon and colour go unused
        // in `paintMember`.
        marks.append({ChannelIcon::speaker, QRect(right - width, centreY - 7, width, 14), QColor(),
                      QStringLiteral("user_volume_badge_tooltip"), row.memberVolume});
        right -= width + 4;
    }
    const QColor forced = AppColors::statusText(QColor(0xFFFFA726));
    // Deafened outranks a closed microphone: a member with both gets only the headset mark. What
    // the server imposed is shown in the forced colour, what the member did in the usual one.
    if (row.memberDeafened)
        add(ChannelIcon::headsetOff, row.memberServerDeafened ? forced : AppColors::textSecondaryHigh(),
            row.memberServerDeafened                            ? "voice_server_deafened_tooltip"
            : row.memberIsSelf && !row.memberIdentity.isEmpty() ? "unmute_all_sound"
                                                                : "deafen");
    else if (!row.micEnabled)
        add(ChannelIcon::micOff, row.memberServerMuted ? forced : AppColors::statusText(QColor(0xFFEF5350)),
            row.memberServerMuted ? "voice_server_muted_tooltip" : "mute");
    return marks;
}

// Decides both whether the sharing mark works as a watch button and, for a row without an
// identity, whether its tooltip offers to join.
bool ChannelRowDelegate::memberShareWatchable(const ChannelListRow& row) {
    return !row.userId.isEmpty() && !row.memberGhost;
}

// Each rect is set only when the row offers that button. The result also depends on `_hoveredKey`,
// so the same row can give different buttons before and after the pointer enters it.
ChannelRowDelegate::Buttons ChannelRowDelegate::buttonsOf(const ChannelListRow& row, const QRect& rowRect) const {
    Buttons buttons;
    if (row.kind == ChannelListRow::Kind::sectionHeader && row.managed)
        buttons.plus = QRect(rowRect.right() - kSideMargin - kRowButtonSize, rowRect.top() + 10, kRowButtonSize,
                             kRowButtonSize);
    // `first()` needs a list that isn't empty; a voice member who is sharing always has the
    // sharing mark at its front.
    if (row.kind == ChannelListRow::Kind::voiceMember && row.memberSharing && memberShareWatchable(row))
        buttons.watch = memberMarksOf(row, rowRect).first().rect;
    if (!row.isSelectable())
        return buttons;
    // The extra indent of a thread's tile is left out here, as only the right edge and the
    // vertical centre are used, and those are the same for both.
    const QRect tile = rowRect.adjusted(kSideMargin, 1, -kSideMargin, -1);
    int right = tile.right() - 4;
    // Takes the next box from the end and moves `right` past it. `QRect::right()` is the last
    // pixel inside, hence the + 1: from 200 the first box covers 179 to 200 and the next 156 to
    // 177.
    const auto take = [&] {
        const QRect box(right - kRowButtonSize + 1, tile.center().y() - kRowButtonSize / 2, kRowButtonSize, kRowButtonSize);
        right = box.left() - 2;
        return box;
    };
    if (row.kind == ChannelListRow::Kind::thread) {
        buttons.more = take();
        return buttons;
    }
    // Comes before the tests below, so a locked channel has no buttons even for those who manage
    // it.
    if (row.locked)
        return buttons;
    // A game channel's menu holds only the managers' channel actions.
    if (row.channel.isText() || row.voice || row.managed)
        buttons.more = take();
    if (row.voice)
        buttons.chat = take();
    // Taken last, so that its coming and going with the pointer doesn't move the other buttons.
    if (row.voice && row.key == _hoveredKey)
        buttons.invite = take();
    return buttons;
}

QSize ChannelRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ChannelListModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    // A kind without a case here gets an invalid size, and in `paint` it draws nothing, so a new
    // kind has to be added to both switches.
    switch (model->rowAt(index.row()).kind) {
    case ChannelListRow::Kind::sectionHeader:
        return {option.rect.width(), kHeaderHeight};
    case ChannelListRow::Kind::channel:
        return {option.rect.width(), kChannelHeight};
    case ChannelListRow::Kind::thread:
        return {option.rect.width(), kThreadHeight};
    case ChannelListRow::Kind::voiceMember:
        return {option.rect.width(), kMemberHeight};
    case ChannelListRow::Kind::moreMembers:
        return {option.rect.width(), kMoreHeight};
    }
    return {};
}

void ChannelRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ChannelListModel*>(index.model());
    if (!model)
        return;
    const ChannelListRow& row = model->rowAt(index.row());
    // The paint methods change pen, brush, font and opacity without putting them back; the
    // `restore` at the end keeps that from reaching the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The check for an empty key keeps rows that have no key themselves from fading while no row
    // is meant to.
    if (!_fadedKey.isEmpty() && row.key == _fadedKey)
        painter->setOpacity(0.35);
    switch (row.kind) {
    case ChannelListRow::Kind::sectionHeader:
        paintHeader(*painter, option.rect, row);
        break;
    case ChannelListRow::Kind::channel:
    case ChannelListRow::Kind::thread:
        paintTile(*painter, option, row);
        break;
    case ChannelListRow::Kind::voiceMember:
        paintMember(*painter, option.rect, row);
        break;
    case ChannelListRow::Kind::moreMembers:
        paintMore(*painter, option.rect, row);
        break;
    }
    painter->restore();
}

void ChannelRowDelegate::paintHeader(QPainter& p, const QRect& r, const ChannelListRow& row) const {
    QFont font = channelRowFont(11, QFont::Bold);
    // Set before the font is measured, so that the elided title allows for the spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    p.setFont(font);
    p.setPen(AppColors::textTertiary());
    const Buttons buttons = buttonsOf(row, r);
    // With a plus button the title gives up the button's width and is elided before reaching it.
    const QRect text = r.adjusted(kSideMargin + 8, 12, -kSideMargin - (buttons.plus ? kRowButtonSize : 0), -4);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(row.title, Qt::ElideRight, text.width()));
    if (buttons.plus)
        paintChannelIcon(p, ChannelIcon::plus, QRectF(*buttons.plus).adjusted(3, 3, -3, -3), AppColors::textTertiary());
}

// Icon and name start from the left, buttons and marks from the right, and the name is painted
// last because it gets whatever room they leave.
void ChannelRowDelegate::paintTile(QPainter& p, const QStyleOptionViewItem& option, const ChannelListRow& row) const {
    const bool thread = row.kind == ChannelListRow::Kind::thread;
    const QRect tile = option.rect.adjusted(kSideMargin + (thread ? 20 : 0), 1, -kSideMargin, -1);
    // Moved in by half a pixel so that the 1 wide border runs along pixel centres and stays sharp.
    const QRectF surface = QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5);
    // A selected row never shows hover; its highlight isn't even asked for.
    if (row.selected) {
        p.setPen(QPen(AppColors::selectedBorder(), 1));
        p.setBrush(AppColors::selected());
        p.drawRoundedRect(surface, 8, 8);
    } else if (const qreal hover = _highlight(row.key); hover > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::onSurfaceAlpha(0.05 * hover));
        p.drawRoundedRect(surface, 8, 8);
    }
    // Both flags are needed: the focus ring appears only when focus was moved with the keyboard,
    // not after a click.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
        p.setPen(QPen(AppColors::primary(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

    // Kind icon and name colours.
    QColor iconColour;
    QColor nameColour;
    ChannelIcon kind = ChannelIcon::hash;
    if (thread) {
        kind = ChannelIcon::forum;
        iconColour = row.emphasis ? AppColors::onSurface() : AppColors::textTertiary();
        nameColour = row.emphasis ? AppColors::onSurface() : AppColors::textSecondary();
    } else {
        // Visibility is tested before the voice kind, so a private voice channel shows the lock
        // and not the speaker.
        if (row.channel.visibility == u"hidden")
            kind = ChannelIcon::eyeOff;
        else if (row.channel.visibility == u"private")
            kind = ChannelIcon::lock;
        else if (row.voice)
            kind = ChannelIcon::speaker;
        // Locked outranks emphasis: a locked channel stays grey even with something unread.
        iconColour = row.locked ? channelRowLockedGrey()
                                : (row.emphasis ? AppColors::onSurface() : AppColors::textSecondary());
        nameColour = row.locked ? channelRowLockedGrey()
                                : (row.emphasis ? AppColors::onSurface() : AppColors::textSecondaryHigh());
    }
    const int iconSize = thread ? 15 : 17;
    const int centreY = tile.center().y();
    paintChannelIcon(p, kind, QRectF(tile.left() + 8, centreY - iconSize / 2.0, iconSize, iconSize), iconColour);

    // Trailing marks, laid out from the end.
    const Buttons buttons = buttonsOf(row, option.rect);
    // Starts where `buttonsOf` starts. The buttons below must be handled in the order it took
    // them, so that `right` ends up before the leftmost one.
    int right = tile.right() - 4;
    const auto buttonColour = [&](bool hovered) { return hovered ? AppColors::onSurface() : AppColors::textTertiary(); };
    const bool rowHovered = (option.state & QStyle::State_MouseOver) != 0;
    if (buttons.more) {
        paintChannelIcon(p, ChannelIcon::more, QRectF(*buttons.more).adjusted(4, 4, -4, -4), buttonColour(rowHovered));
        right = buttons.more->left() - 2;
    }
    if (buttons.chat) {
        const ChannelIcon bubble = row.chatOpen ? ChannelIcon::chatBubbleFilled : ChannelIcon::chatBubble;
        // An open chat is shown by the filled bubble in the primary colour; the dot brightens the
        // bubble only while the chat is closed.
        const QColor colour = row.chatOpen ? AppColors::primary() : (row.dot ? AppColors::onSurface() : AppColors::textTertiary());
        paintChannelIcon(p, bubble, QRectF(*buttons.chat).adjusted(4, 4, -4, -4), colour);
        right = buttons.chat->left() - 2;
    }
    if (buttons.invite) {
        paintChannelIcon(p, ChannelIcon::personAdd, QRectF(*buttons.invite).adjusted(3.5, 3.5, -3.5, -3.5),
                         buttonColour(rowHovered));
        right = buttons.invite->left() - 2;
    }
    // These marks are only drawn and have no rect in `buttonsOf`, so they come after the buttons
    // and closer to the name.
    const auto mark = [&](ChannelIcon icon) {
        paintChannelIcon(p, icon, QRectF(right - 14, centreY - 7, 14, 14), AppColors::textTertiary());
        right -= 18;
    };
    const ChannelTileMarks marks = tileMarksOf(row);
    if (marks.bellOff)
        mark(ChannelIcon::bellOff);
    if (marks.atSign)
        mark(ChannelIcon::atSign);
    if (marks.mentionBadge)
        right = paintMentionBadge(p, right, centreY, *marks.mentionBadge) - 4;

    // Name, with the unread dot right after it.
    const QFont font = channelRowFont(thread ? 13 : 14, row.emphasis ? QFont::DemiBold : QFont::Normal);
    const QFontMetrics metrics(font);
    const int nameLeft = tile.left() + 8 + iconSize + 8;
    // The dot takes 12, a gap of 6 and its own 6. For a channel tile starting at 8 the name begins
    // at 8 + 8 + 17 + 8 = 41; with `right` at 200 and a dot, 147 is left for it.
    const int room = std::max(0, right - nameLeft - (row.dot ? 12 : 0));
    const QString name = metrics.elidedText(row.title, Qt::ElideRight, room);
    p.setFont(font);
    p.setPen(nameColour);
    p.drawText(QRect(nameLeft, tile.top(), room, tile.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (row.dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(thread ? AppColors::onSurface() : AppColors::secondary());
        // Placed by the width of the elided name, so it follows a short name directly instead of
        // standing at the end of the row.
        p.drawEllipse(QRectF(nameLeft + metrics.horizontalAdvance(name) + 6, centreY - 3, 6, 6));
    }
}

void ChannelRowDelegate::paintMember(QPainter& p, const QRect& r, const ChannelListRow& row) const {
    const int left = memberLeft(r);
    const int centreY = memberCentreY(r);
    // Multiplied, not set, so that a ghost in a faded row is fainter still: 0.35 * 0.5 = 0.175. It
    // covers everything painted below, banner included.
    if (row.memberGhost)
        p.setOpacity(p.opacity() * 0.5);
    // The member's banner, still: the column repaints on every banner change.
    if (const BannerItem* banner = bannerById(bannerOf(row.userId)))
        paintBannerBackdrop(p, QRectF(left, r.top(), r.right() - kSideMargin - left + 1, r.height()), *banner,
                            bannerStillTime(banner->id), 6, 0.45,
                            QGuiApplication::layoutDirection() == Qt::RightToLeft);

    const UserAvatarSpec avatar = memberAvatarOf(row);
    const QPointF topLeft = memberAvatarTopLeft(r);
    // Speech rings the picture itself, which a worn hat shrinks inside the box; the hat stays on top.
    if (const qreal speaking = row.memberIdentity.isEmpty() ? 0 : _speaking(row.key); speaking > 0) {
        const auto [drawn, at] = UserAvatar::drawnAt(topLeft, avatar);
        const QRectF circle(at, QSizeF(2 * drawn.radius, 2 * drawn.radius));
        QColor green = AppColors::statusText(kMemberSpeakingGreen);
        // The glow has half the strength of the outline: at 0.4 it is drawn with 0.2 and the ring
        // with 0.4.
        voice_badges::paintSpeakingGlow(p, circle, green, 0.5 * speaking, 2, 8);
        green.setAlphaF(speaking);
        p.setPen(QPen(green, 2));
        p.setBrush(Qt::NoBrush);
        // Grown by 1 so that the 2 wide pen starts at the picture's edge and lies wholly outside
        // it.
        p.drawEllipse(circle.adjusted(-1, -1, 1, 1));
    }
    UserAvatar::paint(p, topLeft, avatar, ImageStore::instance());

    // Stays in force when the member has no marks; it must match the start in `memberMarksOf`.
    // Otherwise the loop leaves it 4 before the leftmost mark.
    int right = r.right() - kSideMargin - kMemberEnd;
    for (const MemberMark& mark : memberMarksOf(row, r)) {
        if (mark.volume) {
            // `paintVolumeBadge` is given no font, so the painter must already hold the one its
            // rect was measured with.
            p.setFont(memberVolumeFont());
            voice_badges::paintVolumeBadge(p, mark.rect.topLeft(), *mark.volume, 14);
        } else {
            paintChannelIcon(p, mark.icon, QRectF(mark.rect), mark.colour);
        }
        right = mark.rect.left() - 4;
    }

    const QFont font = channelRowFont(13);
    const QFontMetrics metrics(font);
    const int nameLeft = left + kMemberAvatar + 8;
    const int room = std::max(0, right - nameLeft - 8);
    // The clan tag follows the name, which gives way to it down to a few letters; below that
    // the tag goes, so a line crowded with marks still names its member.
    int clanWidth =
        row.memberClan ? 5 + int(std::ceil(clanTagChipSize(*row.memberClan, kMemberClanSize).width())) : 0;
    // `clanWidth` includes the gap of 5 before the tag. With 60 of room a tag of 30 leaves 30 and
    // stays; one of 35 would leave 25, so it goes and the name gets all 60.
    if (room - clanWidth < kMemberNameFloor)
        clanWidth = 0;
    const QString name = metrics.elidedText(row.title, Qt::ElideRight, std::max(0, room - clanWidth));
    // Capped because even a lone ellipsis can be wider than a very small room. The clan tag is
    // placed from this width.
    const int nameWidth = std::min(room, metrics.horizontalAdvance(name));
    p.setFont(font);
    p.setPen(AppColors::textSecondary());
    p.drawText(QRect(nameLeft, centreY - 10, nameWidth + 1, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (clanWidth > 0) {
        // A positive `clanWidth` implies that the member has a clan, so `memberClan` can be
        // dereferenced here.
        const QSizeF chip = clanTagChipSize(*row.memberClan, kMemberClanSize);
        paintClanTagChip(p, QPointF(nameLeft + nameWidth + 5, centreY - chip.height() / 2), *row.memberClan,
                         kMemberClanSize);
    }
}

void ChannelRowDelegate::paintMore(QPainter& p, const QRect& r, const ChannelListRow& row) const {
    const QFont font = channelRowFont(12, QFont::Normal, true);
    p.setFont(font);
    p.setPen(AppColors::textSecondary());
    // The same indent as `memberLeft`, so this line starts level with the avatars above it.
    const QRect text = r.adjusted(kSideMargin + kMemberIndent, 0, -kSideMargin, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(row.title, Qt::ElideRight, text.width()));
}

} // namespace belmiq
