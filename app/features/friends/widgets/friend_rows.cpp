/*
 * Builds the rows that the friend screens hand to a row list. A row is a plain value: key, height,
 * a paint function that runs later, and the clickable spots. The paint function carries copies of
 * what it needs, and takes most of its colours from the theme when it paints. Buttons are painted
 * by hand, so painting and click areas both get their boxes from the same helper, and the two must
 * keep agreeing.
 */
#include "features/friends/widgets/friend_rows.h"

#include "core/constants/app_colors.h"
#include "core/models/friend.h"
#include "core/models/user_status.h"
#include "core/theme/app_fonts.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace belmiq {

// The action comes out enabled and as an icon square; a caller that wants a text button sets those
// fields afterwards.
PersonRowAction iconAction(QString id, PeopleIcon icon, QColor color, QString tooltip) {
    PersonRowAction action;
    action.id = std::move(id);
    action.icon = icon;
    action.color = color;
    action.tooltip = std::move(tooltip);
    return action;
}

namespace friend_rows {

namespace {

constexpr int kPadding = 12;
constexpr int kTextButtonHeight = 30;

QFont weighted(qreal size, QFont::Weight weight) {
    QFont font = appFont(size);
    font.setWeight(weight);
    return font;
}

// The text plus 14 on either side. The font has to be the one the button's text is painted with,
// or the text won't fit its box.
int textButtonWidth(const PersonRowAction& action) {
    return QFontMetrics(weighted(13, QFont::DemiBold)).horizontalAdvance(action.text) + 28;
}

// The action boxes from the end of the row, in reading order.
QList<QRect> actionBoxes(const PersonRowSpec& spec, const QRect& box) {
    QList<QRect> boxes;
    int right = box.width() - kPadding;
    // Goes from the last action to the first, moving left, and prepends, so boxes[i] belongs to
    // actions[i]. In a row 300 wide with two icons the last box spans 256 to 288 and the first 216
    // to 248.
    for (qsizetype i = spec.actions.size() - 1; i >= 0; --i) {
        const PersonRowAction& action = spec.actions[i];
        const int width = action.outlinedText ? textButtonWidth(action) : kActionSize;
        const int height = action.outlinedText ? kTextButtonHeight : kActionSize;
        // The gap under the row is left out of the centring: in a row 60 high the visible part is
        // 56, and an icon of 32 starts at 12.
        const int contentHeight = box.height() - kRowGap;
        boxes.prepend(QRect(right - width, (contentHeight - height) / 2, width, height));
        right -= width + 8;
    }
    return boxes;
}

} // namespace

QString nameOf(const Friend& row) {
    if (!row.friendProfile)
        return QStringLiteral("User");
    // A display name that is set but empty falls through to the username.
    if (row.friendProfile->displayName && !row.friendProfile->displayName->isEmpty())
        return *row.friendProfile->displayName;
    if (!row.friendProfile->username.isEmpty())
        return row.friendProfile->username;
    return QStringLiteral("User");
}

// A friend without a profile counts as not connected.
bool isConnected(const Friend& row) {
    return row.friendProfile && getActualUserStatus(row.friendProfile->toJson()) != u"offline";
}

ListRow sectionLabel(const QString& key, const QString& title, qsizetype count, std::optional<QColor> color) {
    ListRow row;
    row.key = key;
    row.height = 28;
    const QString text = (title + QStringLiteral(" · ") + QString::number(count)).toUpper();
    row.paint = [text, color](QPainter& painter, const QRect& box, const ListRowState&) {
        QFont font = weighted(11, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        painter.setFont(font);
        // Without a colour of its own the label asks the theme at paint time.
        painter.setPen(color.value_or(AppColors::textTertiary()));
        painter.drawText(box.adjusted(kPadding + 4, 0, -kPadding, -4), Qt::AlignLeft | Qt::AlignBottom, text);
    };
    return row;
}

// Sets nothing but a height: a gap has no key, no painting and no hotspots.
ListRow gap(int height) {
    ListRow row;
    row.height = height;
    return row;
}

RowSwipe swipe(PeopleIcon icon, const QColor& color) {
    // The icon is captured by value because the function runs after this call has returned.
    return RowSwipe{color, [icon](QPainter& painter, const QRectF& box, const QColor& tint) {
                        paintPeopleIcon(painter, icon, box, tint);
                    }};
}

ListRow person(const PersonRowSpec& spec, int width) {
    ListRow row;
    row.key = spec.key;
    row.clickable = spec.clickable;
    const int avatar = int(2 * spec.avatarRadius);
    // The avatar plus 16, at least 52, plus the gap below: radius 20 gives 56 + 4 = 60, radius 18
    // gives 52 + 4 = 56.
    row.height = std::max(avatar + 16, 52) + kRowGap;
    // Captures a copy of the spec; the callers' specs are locals that are gone when the row is
    // painted.
    row.paint = [spec](QPainter& painter, const QRect& box, const ListRowState& state) {
        const QRectF content = QRectF(box).adjusted(8, 0, -8, -kRowGap);
        if (spec.bordered) {
            QColor border = AppColors::onSurface();
            border.setAlphaF(0.06);
            painter.setPen(QPen(border, 1));
            painter.setBrush(Qt::NoBrush);
            // The half pixel puts the one-pixel outline in the middle of a pixel row, where it
            // stays sharp.
            painter.drawRoundedRect(content.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        } else if (state.hovered) {
            QPainterPath path;
            path.addRoundedRect(content, 12, 12);
            painter.fillPath(path, AppColors::hover());
        }
        UserAvatarSpec avatarSpec;
        avatarSpec.name = spec.name;
        avatarSpec.radius = spec.avatarRadius;
        avatarSpec.status = spec.status;
        avatarSpec.avatarUrl = spec.avatarUrl;
        UserAvatar::dress(avatarSpec, spec.userId, std::nullopt);
        const double avatarTop = content.top() + (content.height() - 2 * spec.avatarRadius) / 2;
        UserAvatar::paint(painter, QPointF(content.left() + kPadding - 8 + 4, avatarTop), avatarSpec,
                          ImageStore::instance());

        const QList<QRect> boxes = actionBoxes(spec, box);
        // With radius 20 and the row at x = 0, the avatar spans 16 to 56 and the text starts at
        // 64, 8 after it.
        const int textLeft = int(content.left()) + 4 + int(2 * spec.avatarRadius) + 12;
        const int textRight =
            boxes.isEmpty() ? int(content.right()) - kPadding : box.left() + boxes.first().left() - 8;
        // A row too narrow for its buttons would give a negative width; zero keeps the rectangles
        // valid.
        const int textWidth = std::max(0, textRight - textLeft);
        const QFont nameFont = weighted(14, QFont::DemiBold);
        const QFont subFont = appFont(11);
        const int nameHeight = QFontMetrics(nameFont).height();
        // Includes the one pixel between the lines, so name and subtitle are centred as one block.
        const int subHeight = spec.subtitle.isEmpty() ? 0 : QFontMetrics(subFont).height() + 1;
        int y = int(content.top() + (content.height() - nameHeight - subHeight) / 2);
        painter.setFont(nameFont);
        painter.setPen(AppColors::onSurface());
        painter.drawText(QRect(textLeft, y, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(nameFont).elidedText(spec.name, Qt::ElideRight, textWidth));
        if (!spec.subtitle.isEmpty()) {
            y += nameHeight + 1;
            painter.setFont(subFont);
            painter.setPen(AppColors::textSecondary());
            painter.drawText(QRect(textLeft, y, textWidth, subHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(subFont).elidedText(spec.subtitle, Qt::ElideRight, textWidth));
        }
        for (qsizetype i = 0; i < spec.actions.size(); ++i) {
            const PersonRowAction& action = spec.actions[i];
            // The boxes are relative to the row, while painting happens in the list's coordinates.
            const QRectF button = QRectF(boxes[i]).translated(box.topLeft());
            const bool hovered = state.hoveredHotspot == action.id;
            const bool pressed = state.pressedHotspot == action.id;
            QColor tint = action.enabled ? action.color : AppColors::onSurface38();
            if (action.outlinedText) {
                QColor fill = tint;
                // At rest the fill is fully transparent and just the outline shows.
                fill.setAlphaF(pressed ? 0.2 : hovered ? 0.1 : 0);
                painter.setPen(QPen(action.enabled ? AppColors::divider() : AppColors::onSurface12(), 1));
                painter.setBrush(fill);
                painter.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
                painter.setFont(weighted(13, QFont::DemiBold));
                painter.setPen(tint);
                painter.drawText(button, Qt::AlignCenter, action.text);
                continue;
            }
            QColor fill = AppColors::onSurface();
            fill.setAlphaF(pressed ? 0.14 : hovered ? 0.1 : 0.05);
            QPainterPath path;
            path.addRoundedRect(button, 8, 8);
            painter.fillPath(path, fill);
            paintPeopleIcon(painter, action.icon, button.adjusted(8, 8, -8, -8), tint);
        }
    };
    // The click areas, computed for the given width. Painting computes its boxes from the row's
    // real width, so a row built for another width would show its buttons in one place and take
    // clicks in another; callers rebuild on a width change.
    const QList<QRect> boxes = actionBoxes(spec, QRect(0, 0, width, row.height));
    for (qsizetype i = 0; i < spec.actions.size(); ++i)
        row.hotspots.append(
            RowHotspot{spec.actions[i].id, boxes[i], spec.actions[i].tooltip, spec.actions[i].enabled});
    return row;
}

} // namespace friend_rows

} // namespace belmiq
