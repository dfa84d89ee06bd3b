#pragma once

#include "core/models/chat_message.h"
#include "core/models/reaction.h"
#include "core/models/role.h"
#include "features/chat/utils/message_grouping.h"

#include <QColor>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <type_traits>

namespace belmiq {

// A user as the chat shows them: the name ("someone" for a user it does not know), the hat
// they wear in the server and their picture.
struct ChatPerson {
    QString name;
    std::optional<QString> wornHatId;
    std::optional<QString> avatarUrl;
};

// Someone who tipped their hat on a welcome, as the chat knows them now.
struct WelcomeTipper {
    QString userId;
    std::optional<QString> hatId; // the hat they tipped, else the one they wear
    QString name;
    std::optional<QString> avatarUrl;

    bool operator==(const WelcomeTipper&) const = default;
};

// The tip section of a welcome for someone: who tipped, and the viewer's own button.
struct WelcomeTips {
    QList<WelcomeTipper> tippers; // in the order they tipped
    bool tippedByMe = false;
    std::optional<QString> myHatId; // no hat: no button
    QString myName;
    std::optional<QString> myAvatarUrl;

    bool operator==(const WelcomeTips&) const = default;
};

// One row of the channel's message list, with everything its drawing needs. A row holds the
// separators that stand above its message; row keys are message ids and stay stable while
// rows are added above and below.
struct ChatListRow {
    enum class Kind {
        bubble,      // an ordinary message, drawn by the message renderer; takes part in selection
        tip,         // a tip-hat row
        system,      // a plain system message with its thread links
        welcome,     // a member-join welcome
        blocked,     // a hidden message of a blocked author, with a reveal button
        loadingOlder // the spinner above the oldest row while an older page loads
    };

    static constexpr char kLoadingOlderKey[] = "loading_older";

    Kind kind = Kind::bubble;
    QString key;
    ChatMessage message;
    QString authorName;
    QString timeLabel;
    bool isOwn = false;
    bool showHeader = true;
    bool startsNewBlock = false;
    bool hiddenInGroup = false;
    QList<GroupedAttachment> groupedAttachments;
    Json reactions = Json::array();     // the message's reactions as JSON maps (emoji, count, user_ids)
    std::shared_ptr<const ChatMessage> replyTo; // the message it answers, when loaded or cached
    QString replyAuthorName;
    std::optional<QString> dateSeparator;   // created_at of the first message of a day
    std::optional<QString> unreadSeparator; // created_at of the first unread message
    bool highlighted = false;
    int embedHeight = 0;             // room in the body's stead for a widget (an edit field, a poll card)
    int extrasHeight = 0;            // room under the body for its embeds, bot components and link previews
    std::optional<int> contentWidthLimit; // the width the message's content keeps to, when set
    std::optional<QColor> roleColor; // the author's highest role colour
    std::optional<RoleIcon> roleIcon; // the author's highest role icon, where the server shows icons
    std::optional<QString> welcomeName; // a welcome's name for its image, "{server}" filled in
    std::optional<QString> tipTargetName; // whom a hat tip is for, as the chat knows them
    std::optional<WelcomeTips> welcomeTips; // a welcome for someone: its tip section

    // Changes whenever anything the row shows changes, its height included; the list drops a
    // cached height when it does. The builder fills `stamp` with it once per built row
    // (stampLayout), so measuring and painting compare a number instead of hashing the content
    // again.
    size_t layoutStamp() const;
    size_t stamp = 0;
    // The same without the reactions: while it holds, a renderer keeps the row's laid-out text
    // and lays out only the reaction strip again.
    size_t bodyLayoutStamp() const;
    size_t bodyStamp = 0;
    // Fills both stamps.
    void stampLayout();
    bool takesPartInSelection() const { return kind == Kind::bubble && !hiddenInGroup; }
};

// A list of 100,000 rows that grows at either end moves its rows; were a move allowed to throw,
// the containers would copy each row and its message instead.
static_assert(std::is_nothrow_move_constructible_v<ChatListRow> &&
              std::is_nothrow_move_constructible_v<ChatMessage>);

} // namespace belmiq

// Nothing in a row points into the row itself, so a growing list may move its block as it is.
Q_DECLARE_TYPEINFO(belmiq::ChatListRow, Q_RELOCATABLE_TYPE);
