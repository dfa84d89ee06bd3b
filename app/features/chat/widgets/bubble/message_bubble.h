#pragma once

#include "core/models/chat_message.h"
#include "core/models/role.h"
#include "core/theme/theme_palette.h"
#include "core/utils/text/mention_names.h"
#include "features/chat/widgets/bubble/body_parse_cache.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace belmiq {

struct UserAvatarSpec;
class ImageStore;
class ParagraphLayout;
class EmojiAtom;
class EmojiTextLine;

// A reaction summary of a message: the emoji (a unicode emoji or a custom emoji token), how many
// reacted and who.
struct BubbleReaction {
    QString emoji;
    qint64 count = 0;
    QStringList userIds;
};

// An attachment of a later media-only message drawn inside this bubble.
struct BubbleAttachment {
    QString url;
    std::optional<QString> attachmentKey;
    std::optional<AttachmentRef> sealedAttachment; // see ChatMessage
};

// Everything a bubble shows besides the message itself. Fixed for one bubble: the owner makes a
// new bubble (or calls setContext) when any of it changes.
struct BubbleContext {
    QString authorName;
    std::optional<QColor> roleColor;
    std::optional<RoleIcon> roleIcon;
    bool isOwn = false;
    QString timeLabel;
    bool showHeader = true;      // the row starts an author block: avatar and author line
    bool startsNewBlock = false; // extra space above
    bool hiddenInGroup = false;  // a media-only message drawn inside an earlier bubble
    bool isDm = false;
    std::optional<QString> currentUserId;
    std::optional<QString> invokerName;
    std::optional<QString> wornHatId; // from the member list, when the profile names no hat
    std::optional<ChatMessage> replyTo;
    std::optional<QString> replyAuthorName;
    QList<BubbleReaction> reactions;
    QHash<QString, QString> reactorNames; // user id -> name shown in reaction tooltips
    QList<BubbleAttachment> groupedAttachments;
    std::optional<QString> tipTargetName; // whom a hat tip is for, as the chat knows them
    // Handed to the markup parser; compared by identity.
    std::shared_ptr<const MentionNames> mentionNames;
    double windowWidth = 1280; // media and name widths follow the window
    // Which actions exist: a missing one draws no affordance.
    bool canRetry = false;
    bool canJumpToReply = false;
    // This much room stands where the body was, for a widget of the owner (the edit field while
    // the message is edited in place, a poll's card); see embedRect.
    int embedHeight = 0;
    // This much room stands under the body for the owner's widgets of the message's embeds, bot
    // components and link previews; see extrasRect.
    int extrasHeight = 0;
    // The body, its media and the extras keep to this width (a site card's, shown under the text).
    std::optional<double> contentWidthLimit;
};

// How a bubble is drawn this time.
struct BubblePaintState {
    bool hovered = false;
    bool highlighted = false; // jump target or a mention of the viewer
    // Selected text in the bubble's own positions (see MessageBubble); empty when from >= to.
    int selectionFrom = 0;
    int selectionTo = 0;
};

// What lies under a point of a bubble.
struct BubbleHit {
    enum class Kind {
        none,
        link,        // target: the URL
        mention,     // target: the name as typed, with "@"
        spoiler,     // a hidden spoiler: activating reveals every spoiler of the message
        customEmoji, // target: the emoji id
        rollChip,    // tooltip: the roll's breakdown
        image,       // target: the attachment's display URL
        video,       // target: the attachment's display URL
        file,        // target: the attachment's display URL: download it
        audio,       // target: the attachment's display URL: play or pause it
        audioSeek,   // target: the attachment's display URL; rect: the seek bar
        reaction,    // target: the reaction's emoji
        author,      // the avatar or the name
        replyQuote,
        retry,
        editedMark,
    };

    Kind kind = Kind::none;
    QString target;
    QString tooltip;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QRectF rect; // where the hit thing is, in bubble coordinates

    bool operator==(const BubbleHit&) const = default;
};

// One message row of a chat list, laid out and painted rather than built from widgets, so a list
// can draw thousands. The verbs are those of a row renderer:
//
//   layout(width)          -> height; cached for the last width (and the parsed body is shared
//                             across bubbles through BodyParseCache).
//   paint(painter, rect, state)
//                          -> draws the row into rect (rect.width() is the laid-out width).
//   hitTest(point)         -> what is under a point given in row coordinates (origin at the
//                             row's top-left), with the cursor to show and a tooltip.
//   textPositionAt(point)  -> the nearest selectable text position, for drag selection.
//   textInRange(from, to)  -> the text a selection of [from, to) copies.
//
// Selectable text positions: the author line "name time" first (0 .. authorLineLength), when the
// header is shown, then the body starting at bodyStart(). A copied range yields a line break, the
// selected part of "name time", a line break and the selected body; nothing when nothing of this
// bubble is selected, so a list concatenates the texts of its bubbles in order.
//
// The bubble never acts itself: links, mentions, reactions, retry and the rest are reported by
// hitTest and carried out by the owner; revealSpoilers() is the one state change it keeps.
// `changed` asks for a repaint; with `sizeChanged` the owner must lay out again (an image or an
// emoji arrived).
class MessageBubble : public QObject {
    Q_OBJECT
public:
    MessageBubble(const ChatMessage& message, BubbleContext context, QObject* parent = nullptr);
    ~MessageBubble() override;

    const ChatMessage& message() const { return _message; }
    const BubbleContext& context() const { return _context; }

    double layout(double width);
    void paint(QPainter& painter, const QRectF& rect, const BubblePaintState& state);
    BubbleHit hitTest(const QPointF& point);
    int textPositionAt(const QPointF& point);
    QString textInRange(int from, int to);
    int textLength();
    int bodyStart() const;

    // New reactions (and the names of who reacted): only the reaction strip and the height are
    // laid out again, the text keeps its layout.
    void setReactions(QList<BubbleReaction> reactions, QHash<QString, QString> reactorNames);

    // Shows every spoiler of this message from now on (parses again).
    void revealSpoilers();
    // What activating a link hit does: the app's own links (a server's address, a join link)
    // open inside the app, others in the browser.
    static void openLink(QWidget* context, const QString& url);

    // Works out the shown body again: call when a join link's server turned out to be
    // supercharged, so the link stays in the text.
    void refreshBody();
    bool spoilersRevealed() const { return _spoilersRevealed; }

    // The parse this bubble draws; the same object for an equal body and parse inputs.
    std::shared_ptr<const ParsedBody> parsedBody();
    // 1 to 3 for a message of emoji only (drawn large), else 0.
    int jumboCount();
    // Where the owner's widget goes while the context asks for room, in bubble coordinates.
    std::optional<QRectF> embedRect();
    // Where the owner's widgets under the body go while the context asks for room.
    std::optional<QRectF> extrasRect();

    // The sealed file of the picture or file card at a point: what activating it opens or
    // saves is its opened bytes, not what lies at its address.
    std::optional<AttachmentRef> sealedAttachmentAt(const QPointF& point) const;

    // The address an attachment is shown and fetched from: a stored path resolved against the
    // community server.
    static QString displayUrlOf(const QString& storedUrl);
    // The author's picture as the message's profile map names it; none for a malformed map.
    static std::optional<QString> authorAvatarUrlOf(const ChatMessage& message);

    static constexpr double kAvatarRadius = 18;
    static constexpr double kJumboFontSize = 40;

signals:
    void changed(bool sizeChanged);

private:
    struct Piece;
    struct Layout;

    void makeReactionAtoms();
    // Asks for one repaint once emoji pictures refused to this paint can be drawn.
    void repaintWhenPicturesAreDue();
    bool isDeleted() const;
    bool isMediaOnly() const;
    bool drawsBody() const;
    ParagraphLayout& body();
    void invalidate(bool sizeChanged);
    void buildLayout(double width);
    void watchImage(const QString& entryKey);
    // The author's avatar as the row shows it: picture, hat, weapon; a "?" for a deleted author.
    UserAvatarSpec authorAvatar() const;
    void watchSealed(const AttachmentRef& sealed, const QString& url);
    // A sealed audio or video file whose card waits for the tap that opens it.
    static bool sealedMediaWaits(const Piece& piece);
    // What the audio card plays: the address, or a sealed file's opened copy.
    static QString audioSourceOf(const Piece& piece);
    bool showsAuthorLine() const;
    QString authorLineText() const;

    ChatMessage _message;
    BubbleContext _context;
    bool _spoilersRevealed = false;
    std::optional<ShownBody> _shown;
    std::shared_ptr<const ParsedBody> _parsed;
    std::optional<ThemePalette> _parsedPalette;
    bool _parsedSpoilers = false;
    std::unique_ptr<ParagraphLayout> _body;
    std::unique_ptr<Layout> _layout;
    std::vector<std::unique_ptr<EmojiAtom>> _reactionAtoms;
    std::unique_ptr<EmojiTextLine> _quoteLine; // the replied-to message's text
    bool _awaitingPictures = false;
    QSet<QString> _watchedImages;
    QSet<QString> _watchedSealed; // by AttachmentCache::keyOf
};

} // namespace belmiq
