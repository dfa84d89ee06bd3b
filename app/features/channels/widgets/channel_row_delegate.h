#pragma once

#include "features/channels/widgets/channel_icons.h"
#include "features/channels/widgets/channel_list_rows.h"
#include "shared/avatar/user_avatar.h"

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace belmiq {

// Paints the column's lines: section headers, channel and thread tiles with their unread,
// mention, notification and access marks, the people in voice channels and the count line.
class ChannelRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 34;
    static constexpr int kChannelHeight = 37; // a 35 high tile and its gap
    static constexpr int kThreadHeight = 32;
    static constexpr int kMemberHeight = 28;
    static constexpr int kMoreHeight = 22;
    static constexpr int kSideMargin = 8;

    // The buttons at the end of a tile, where it has them.
    struct Buttons {
        std::optional<QRect> chat;
        std::optional<QRect> invite; // a voice tile under the pointer: invite friends into it
        std::optional<QRect> more;
        std::optional<QRect> plus; // a manager's header: create a channel
        std::optional<QRect> watch; // a sharing member's mark: join the channel to watch the share
    };

    // `highlight` gives the hover level (0..1) of a row key, for the hover fade; `speaking` how
    // far a member's row has gone to its speaking look (0..1).
    ChannelRowDelegate(std::function<qreal(const QString&)> highlight,
                       std::function<qreal(const QString&)> speaking, QObject* parent = nullptr);

    // A state mark at the end of a voice member's line; a tooltip key where it has one. The
    // low-volume badge carries the member's volume and is drawn instead of an icon.
    struct MemberMark {
        ChannelIcon icon;
        QRect rect;
        QColor colour;
        QString tooltipKey;
        std::optional<double> volume;
    };

    Buttons buttonsOf(const ChannelListRow& row, const QRect& rowRect) const;
    // From the end of the line: the share mark, the camera, the low-volume badge of a member the
    // user turned nearly silent, then the deafened headset or else the muted microphone; orange
    // when a moderator did it.
    static QList<MemberMark> memberMarksOf(const ChannelListRow& row, const QRect& rowRect);
    // A member row's avatar: the member's picture wearing their hat and holding their weapon,
    // fitted into the row's 20 px box so that neither reaches into the next row.
    static UserAvatarSpec memberAvatarOf(const ChannelListRow& row);
    // A share mark that acts: watching in the room, or joining to watch; the user's own stale
    // entry only says that they share.
    static bool memberShareWatchable(const ChannelListRow& row);
    // The row a drag started from, drawn faded while the drag lasts; empty for none.
    void setFadedKey(const QString& key) { _fadedKey = key; }
    // The tile under the pointer; empty for none.
    void setHoveredKey(const QString& key) { _hoveredKey = key; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintHeader(QPainter& p, const QRect& r, const ChannelListRow& row) const;
    void paintTile(QPainter& p, const QStyleOptionViewItem& option, const ChannelListRow& row) const;
    void paintMember(QPainter& p, const QRect& r, const ChannelListRow& row) const;
    void paintMore(QPainter& p, const QRect& r, const ChannelListRow& row) const;

    std::function<qreal(const QString&)> _highlight;
    std::function<qreal(const QString&)> _speaking;
    QString _fadedKey;
    QString _hoveredKey;
};

} // namespace belmiq
