/*
 * Draws, measures and hit-tests chat rows by handing each one to a cached drawing object. Height,
 * paint and hit test all ask for a welcome first, then a hat tip line, and fall back to a message
 * bubble. The three caches are keyed by the row's key, and stamps decide whether an object may be
 * reused or must be rebuilt. Positions arrive in the list's coordinates and are shifted to the
 * row's own before the objects see them. Changes inside an object leave through rowChanged, while
 * taps on media go on to the viewers, the audio player or a download.
 */
#include "features/chat/widgets/bubble_row_renderer.h"

#include "core/api/token_manager.h"
#include "core/crypto/attachment_cache.h"
#include "core/l10n/translations.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/profile_cache.h"
#include "features/chat/widgets/bubble/hat_tip_animations.h"
#include "features/chat/widgets/bubble/hat_tip_line.h"
#include "features/chat/widgets/bubble/message_bubble.h"
#include "features/chat/widgets/bubble/sealed_attachment_bytes.h"
#include "features/chat/widgets/bubble/sealed_media_files.h"
#include "features/chat/widgets/bubble/welcome_message_bubble.h"
#include "shared/widgets/audio_playback.h"
#include "shared/widgets/fullscreen_image_viewer.h"
#include "shared/widgets/fullscreen_video_viewer.h"

#include <QHash>
#include <QPainter>
#include <cmath>
#include <tuple>

namespace belmiq {

// The two stamps split the work of a change: bodyStamp says whether the bubble itself can stay,
// stamp whether its reactions are current.
struct BubbleRowRenderer::Entry {
    size_t stamp = 0;
    size_t bodyStamp = 0;
    std::unique_ptr<MessageBubble> bubble;
};

// An entry without a line is a valid cached answer, so a broken marker is not parsed again until
// the row's stamp changes.
struct BubbleRowRenderer::TipEntry {
    size_t stamp = 0;
    std::unique_ptr<HatTipLine> line; // none: a broken marker, drawn as a bubble
};

struct BubbleRowRenderer::WelcomeEntry {
    size_t stamp = 0;
    std::unique_ptr<WelcomeMessageBubble> welcome;
};

namespace {

// Reads the reactions leniently: anything but an array gives an empty list, and an entry without a
// text emoji is skipped. The count comes from its own field and is not worked out from the ids, so
// count 3 with user_ids ["a", 7] gives a count of 3 and the one user "a".
QList<BubbleReaction> bubbleReactionsOf(const Json& reactions) {
    QList<BubbleReaction> out;
    if (!reactions.is_array())
        return out;
    for (const Json& entry : reactions) {
        if (!entry.is_object() || !entry.contains("emoji") || !entry["emoji"].is_string())
            continue;
        BubbleReaction reaction;
        reaction.emoji = QString::fromStdString(entry["emoji"].get<std::string>());
        // The type is tested before the value is read; a missing or non-integer count leaves the
        // reaction's default in place.
        if (const auto count = entry.find("count"); count != entry.end() && count->is_number_integer())
            reaction.count = count->get<qint64>();
        if (const auto users = entry.find("user_ids"); users != entry.end() && users->is_array())
            for (const Json& id : *users)
                if (id.is_string())
                    reaction.userIds << QString::fromStdString(id.get<std::string>());
        out << reaction;
    }
    return out;
}

// Translates a welcome's hit into the list's terms. The switch has no default, so a value outside
// the listed kinds reaches the last return and counts as no hit.
std::optional<RowHit> rowHitOf(const WelcomeMessageBubble::Hit& hit) {
    using Kind = WelcomeMessageBubble::Hit::Kind;
    switch (hit.kind) {
    case Kind::none:
        return std::nullopt;
    case Kind::image:
        return RowHit{RowHit::Target::image, hit.value, Qt::ArrowCursor, {}};
    case Kind::tipButton:
        return RowHit{RowHit::Target::tip, hit.value, Qt::PointingHandCursor, hit.tooltip};
    case Kind::tipper:
        return RowHit{RowHit::Target::other, hit.value, Qt::ArrowCursor, {}};
    case Kind::reaction:
        return RowHit{RowHit::Target::reaction, hit.value, Qt::PointingHandCursor, hit.tooltip};
    case Kind::react:
        return RowHit{RowHit::Target::react, hit.value, Qt::PointingHandCursor, hit.tooltip};
    }
    return std::nullopt;
}

// Kinds without a row target of their own, such as spoiler, video, audio and file, become `other`.
// The row still reports a hit with the bubble's cursor, and activate() asks the bubble again for
// the exact kind.
RowHit::Target rowTargetOf(BubbleHit::Kind kind) {
    switch (kind) {
    case BubbleHit::Kind::link:
        return RowHit::Target::link;
    case BubbleHit::Kind::mention:
        return RowHit::Target::mention;
    case BubbleHit::Kind::retry:
        return RowHit::Target::retry;
    case BubbleHit::Kind::replyQuote:
        return RowHit::Target::replyQuote;
    case BubbleHit::Kind::author:
        return RowHit::Target::author;
    case BubbleHit::Kind::image:
        return RowHit::Target::image;
    case BubbleHit::Kind::reaction:
        return RowHit::Target::reaction;
    case BubbleHit::Kind::editedMark:
        return RowHit::Target::editedMark;
    default:
        return RowHit::Target::other;
    }
}

} // namespace

// The limit is a total cost per cache. Entries are inserted at the default cost of 1, so each of
// the three caches holds up to 600 rows.
BubbleRowRenderer::BubbleRowRenderer(QObject* parent)
    : QObject(parent)
    , _bubbles(kCachedBubbles)
    , _tipLines(kCachedBubbles)
    , _welcomes(kCachedBubbles)
    , _tips(new HatTipAnimations(this)) {
    // A tick changes how the tip is drawn but not its height, hence false for the size.
    connect(_tips, &HatTipAnimations::ticked, this, [this](const QString& key) { emit rowChanged(key, false); });
}

// Defined here because the caches delete their entries on destruction, and the entry types are
// complete only in this file.
BubbleRowRenderer::~BubbleRowRenderer() = default;

// Gathers all that a bubble needs besides the message itself. It is read once when the bubble is
// built; later changes reach a cached bubble only through setReactions or a rebuild under a new
// bodyStamp.
BubbleContext BubbleRowRenderer::contextOf(const ChatListRow& row) {
    BubbleContext context;
    context.authorName = row.authorName;
    context.isOwn = row.isOwn;
    // Reactions of the viewer are drawn as theirs.
    context.currentUserId = TokenManager::instance().currentUserId();
    context.timeLabel = row.timeLabel;
    context.roleColor = row.roleColor;
    context.roleIcon = row.roleIcon;
    context.showHeader = row.showHeader;
    context.startsNewBlock = row.startsNewBlock;
    context.hiddenInGroup = row.hiddenInGroup;
    // Without a quoted message the reply fields keep their defaults, so the jump is offered only
    // when there is a quote.
    if (row.replyTo) {
        context.replyTo = *row.replyTo;
        context.replyAuthorName = row.replyAuthorName;
        context.canJumpToReply = true;
    }
    std::tie(context.reactions, context.reactorNames) = reactionsOf(row);
    for (const GroupedAttachment& attachment : row.groupedAttachments)
        context.groupedAttachments << BubbleAttachment{attachment.url, attachment.attachmentKey,
                                                       attachment.sealedAttachment};
    context.tipTargetName = row.tipTargetName;
    context.canRetry = row.message.isFailed;
    context.embedHeight = row.embedHeight;
    context.extrasHeight = row.extrasHeight;
    context.contentWidthLimit = row.contentWidthLimit;
    return context;
}

std::pair<QList<BubbleReaction>, QHash<QString, QString>> BubbleRowRenderer::reactionsOf(const ChatListRow& row) {
    QList<BubbleReaction> reactions = bubbleReactionsOf(row.reactions);
    // Who reacted, by the names the profile cache knows; the others show as their ids.
    QHash<QString, QString> names;
    // Each user's profile is searched for display_name, then nickname, then username, and the
    // first one accepted ends the search. A user already in the map, for example from an earlier
    // emoji, is not looked up again.
    for (const BubbleReaction& reaction : std::as_const(reactions))
        for (const QString& userId : reaction.userIds)
            if (!names.contains(userId))
                if (const std::optional<Json> profile = ChatProfiles::profileJsonForAuthor(userId))
                    for (const char* key : {"display_name", "nickname", "username"})
                        if (const auto name = profile->find(key);
                            name != profile->end() && name->is_string() && !name->empty()) {
                            names.insert(userId, jsonToQString(*name));
                            break;
                        }
    // The explicit moves are needed: inside a braced return value the two locals would otherwise
    // be copied.
    return {std::move(reactions), std::move(names)};
}

// Returns the cached bubble, refreshed if needed, or builds one. With bodyStamp still 7 and stamp
// going from 9 to 10 the bubble stays and only gets new reactions; with bodyStamp 8 it is
// replaced. The cache owns the result, so the reference must not be kept past a call that may
// insert into or clear the cache.
MessageBubble& BubbleRowRenderer::bubbleFor(const ChatListRow& row) {
    if (Entry* cached = _bubbles.object(row.key); cached && cached->bodyStamp == row.bodyStamp) {
        // Only the reactions changed: the bubble keeps its laid-out text.
        if (cached->stamp != row.stamp) {
            auto [reactions, names] = reactionsOf(row);
            cached->bubble->setReactions(std::move(reactions), std::move(names));
            // Recorded so that the next call for the same row skips the reaction update.
            cached->stamp = row.stamp;
        }
        return *cached->bubble;
    }
    auto* entry = new Entry{row.stamp, row.bodyStamp, std::make_unique<MessageBubble>(row.message, contextOf(row))};
    MessageBubble& bubble = *entry->bubble;
    // The key is captured by value because the row belongs to the caller and may be gone when the
    // bubble reports a change. The connection ends when the cache deletes the bubble.
    connect(&bubble, &MessageBubble::changed, this,
            [this, key = row.key](bool sizeChanged) { emit rowChanged(key, sizeChanged); });
    // The cache takes ownership and deletes an older entry under the same key. The new entry costs
    // 1 of 600, so it is not refused, and the reference returned below stays valid.
    _bubbles.insert(row.key, entry);
    return bubble;
}

// Null has two meanings, a row of another kind or a marker that can't be read, and callers treat
// both alike by going on to the bubble. The cache keeps the ownership.
HatTipLine* BubbleRowRenderer::tipLineFor(const ChatListRow& row) {
    if (row.kind != ChatListRow::Kind::tip)
        return nullptr;
    if (TipEntry* cached = _tipLines.object(row.key); cached && cached->stamp == row.stamp)
        return cached->line.get();
    auto* entry = new TipEntry{row.stamp, nullptr};
    if (std::optional<HatTipShown> shown = HatTipShown::of(row.message, row.authorName, row.tipTargetName)) {
        entry->line = std::make_unique<HatTipLine>(row.message, std::move(*shown), row.authorName);
        connect(entry->line.get(), &HatTipLine::changed, this,
                [this, key = row.key] { emit rowChanged(key, false); });
    }
    // Inserted even when no line was made, which is what stores the failed parse.
    _tipLines.insert(row.key, entry);
    return entry->line.get();
}

// There is no separate body stamp here: any new stamp rebuilds the whole welcome, while a bubble
// can take new reactions in place.
WelcomeMessageBubble* BubbleRowRenderer::welcomeFor(const ChatListRow& row) {
    if (row.kind != ChatListRow::Kind::welcome)
        return nullptr;
    if (WelcomeEntry* cached = _welcomes.object(row.key); cached && cached->stamp == row.stamp)
        return cached->welcome.get();
    auto* entry = new WelcomeEntry{row.stamp, std::make_unique<WelcomeMessageBubble>(row)};
    connect(entry->welcome.get(), &WelcomeMessageBubble::changed, this,
            [this, key = row.key](bool sizeChanged) { emit rowChanged(key, sizeChanged); });
    _welcomes.insert(row.key, entry);
    return entry->welcome.get();
}

// The width is that of the whole window, not of the list. Without a widget as parent there is no
// window to measure, and the button stays hidden.
bool BubbleRowRenderer::showsReactButton(bool hovered) const {
    const auto* list = qobject_cast<QWidget*>(parent());
    return hovered && list && list->window()->width() >= WelcomeMessageBubble::kHoverWindowWidth;
}

int BubbleRowRenderer::heightForWidth(const ChatListRow& row, int width) {
    if (WelcomeMessageBubble* welcome = welcomeFor(row))
        return int(std::ceil(welcome->layout(width)));
    if (HatTipLine* tip = tipLineFor(row))
        return int(std::ceil(tip->layout(width)));
    return int(std::ceil(bubbleFor(row).layout(width)));
}

void BubbleRowRenderer::paint(QPainter& painter, const QRect& rect, const ChatListRow& row,
                              const RowPaintState& state) {
    if (WelcomeMessageBubble* welcome = welcomeFor(row)) {
        welcome->paint(painter, QRectF(rect), showsReactButton(state.hovered));
        return;
    }
    if (HatTipLine* tip = tipLineFor(row)) {
        // Requested before the strength is read, so the paint below already uses the state of the
        // animation under this row's key.
        if (tip->hat())
            _tips->playOnce(row.key);
        tip->paint(painter, QRectF(rect), _tips->strength(row.key));
        return;
    }
    MessageBubble& bubble = bubbleFor(row);
    // The bubble may be newly built or last laid out for another width, so it is fitted to this
    // row before painting.
    bubble.layout(rect.width());
    BubblePaintState bubbleState;
    bubbleState.hovered = state.hovered;
    bubbleState.highlighted = state.highlighted;
    // Without a selection both ends keep the defaults of BubblePaintState.
    if (state.selection) {
        bubbleState.selectionFrom = state.selection->from;
        bubbleState.selectionTo = state.selection->to;
    }
    bubble.paint(painter, QRectF(rect), bubbleState);
}

// Layout comes before each test because the hit areas depend on the row's width. The point is made
// relative to the row: (130, 240) in a row that starts at (100, 200) is tested as (30, 40).
std::optional<RowHit> BubbleRowRenderer::hitTest(const ChatListRow& row, const QRect& rect, QPoint point) {
    if (WelcomeMessageBubble* welcome = welcomeFor(row)) {
        welcome->layout(rect.width());
        // The list asks only while the pointer is over the row: its react button is shown.
        return rowHitOf(welcome->hitTest(QPointF(point - rect.topLeft()), showsReactButton(true)));
    }
    if (HatTipLine* tip = tipLineFor(row)) {
        tip->layout(rect.width());
        // On a tip line only the avatar reacts, and only when the tip has a hat; the rest of the
        // row gives no hit.
        if (!tip->hat() || !tip->avatarRect().contains(QPointF(point - rect.topLeft())))
            return std::nullopt;
        return RowHit{RowHit::Target::other, QStringLiteral("hat_tip"), Qt::PointingHandCursor, {}};
    }
    MessageBubble& bubble = bubbleFor(row);
    bubble.layout(rect.width());
    const BubbleHit hit = bubble.hitTest(QPointF(point - rect.topLeft()));
    if (hit.kind == BubbleHit::Kind::none)
        return std::nullopt;
    return RowHit{rowTargetOf(hit.kind), hit.target, hit.cursor, hit.tooltip};
}

namespace {

// The address is taken by value because it must live in the coroutine's frame: the caller's string
// may be gone by the time the download resumes it.
QCoro::Task<> downloadAttachment(QString url) {
    const bool saved = co_await downloadUrl(url);
    if (!saved)
        showTransientNotice(l10n::tr(QStringLiteral("download_failed")));
}

// What lies at a sealed file's address is ciphertext: the file saved is the opened one.
QCoro::Task<> saveSealedAttachment(AttachmentRef sealed, QString url) {
    // Declared outside the try block so that the bytes are still there for saving. Both parameters
    // are copies for the same reason as in downloadAttachment.
    QByteArray bytes;
    try {
        QCoro::Task<QByteArray> opening = AttachmentCache::instance().load(sealed, url);
        bytes = co_await std::move(opening);
    } catch (const AttachmentUnavailable&) {
        showTransientNotice(l10n::tr(QStringLiteral("e2ee_file_failed")));
        // Nothing is saved when the file can't be opened. Only AttachmentUnavailable is handled
        // here; other exceptions pass on to whoever runs the task.
        co_return;
    }
    QCoro::Task<bool> saving = saveBytes(std::move(bytes), sealed.n);
    co_await std::move(saving);
}

// What the audio player knows the file by: its address, or a sealed one's opened copy.
QString audioKeyOf(const std::optional<AttachmentRef>& sealed, const QString& url) {
    // An unsealed file is known by its address. A sealed one not opened yet has no path to give,
    // and the result is an empty string.
    if (!sealed)
        return url;
    const std::optional<MediaSource> opened = SealedMediaFiles::instance().source(*sealed, url);
    return opened ? opened->path : QString();
}

// A sealed file's address holds ciphertext: the first tap opens it into a private file, a tap
// on the opened one plays that file.
void playSealedVideo(QWidget* context, const AttachmentRef& sealed, const QString& url) {
    // Opening is only started here and not waited for, so the tap that starts it does not play
    // anything. With an opened file but no window the function just returns and doesn't open the
    // file again.
    SealedMediaFiles& files = SealedMediaFiles::instance();
    if (const std::optional<MediaSource> opened = files.source(sealed, url)) {
        if (context)
            openFullscreenVideo(context, opened->path, true, true);
        return;
    }
    files.open(sealed, url);
}

// Same two steps as for a video, but playback needs no window. Further taps on the opened file
// toggle it under its path, the same key audioKeyOf gives for seeking.
void playSealedAudio(const AttachmentRef& sealed, const QString& url) {
    SealedMediaFiles& files = SealedMediaFiles::instance();
    if (const std::optional<MediaSource> opened = files.source(sealed, url))
        AudioPlayback::instance().toggle(opened->path, true);
    else
        files.open(sealed, url);
}

} // namespace

// Returns true when the tap was one the bubble's own content takes, even if nothing could be shown
// yet. Tips return false although the hat may move, and so do links, mentions and the other kinds
// left to the default.
bool BubbleRowRenderer::activate(const ChatListRow& row, const QRect& rect, QPoint point) {
    if (tipLineFor(row)) {
        // A tap on the hat tips it; the line keeps its height.
        if (hitTest(row, rect, point))
            _tips->play(row.key);
        return false;
    }
    MessageBubble& bubble = bubbleFor(row);
    bubble.layout(rect.width());
    const QPointF at(point - rect.topLeft());
    const BubbleHit hit = bubble.hitTest(at);
    // The viewers open over the window of the list this renderer draws.
    auto* context = qobject_cast<QWidget*>(parent());
    // Asked at the same point as the hit and after the same layout, so both speak of one
    // attachment: the hit gives the address, this tells whether its content must be opened first.
    const std::optional<AttachmentRef> sealed = bubble.sealedAttachmentAt(at);
    switch (hit.kind) {
    case BubbleHit::Kind::spoiler:
        bubble.revealSpoilers();
        return true;
    case BubbleHit::Kind::image:
        if (context && sealed) {
            // Not opened yet: nothing to show.
            if (const std::optional<QByteArray> bytes =
                    SealedAttachmentBytes::instance().bytes(*sealed, hit.target))
                openFullscreenImageBytes(context, *bytes,
                                         sealed->n.isEmpty() ? QStringLiteral("image") : sealed->n);
        } else if (context) {
            openFullscreenImage(context, hit.target);
        }
        return true;
    case BubbleHit::Kind::video:
        // The sealed case goes before the window check because opening the file needs no window;
        // playSealedVideo checks it before showing the viewer.
        if (sealed)
            playSealedVideo(context, *sealed, hit.target);
        else if (context)
            openFullscreenVideo(context, hit.target);
        return true;
    case BubbleHit::Kind::audio:
        if (sealed)
            playSealedAudio(*sealed, hit.target);
        else
            AudioPlayback::instance().toggle(hit.target);
        return true;
    case BubbleHit::Kind::audioSeek:
        // The tap becomes a fraction of the bar: x 150 on a bar from 100 with a width of 200 gives
        // 0.25. The lower bound of 1.0 keeps an empty bar from causing a division by zero.
        AudioPlayback::instance().seek(audioKeyOf(sealed, hit.target),
                                       (at.x() - hit.rect.left()) / std::max(1.0, hit.rect.width()));
        return true;
    case BubbleHit::Kind::file:
        // Both downloads outlive this call, so the tasks hold their own copies of the address and
        // the attachment.
        if (sealed)
            spawn(saveSealedAttachment(*sealed, hit.target), this,
                  QStringLiteral("saving a sealed attachment"));
        else
            spawn(downloadAttachment(hit.target), this, QStringLiteral("downloading an attachment"));
        return true;
    default:
        return false;
    }
}

// Calls play() on each entry of the pointer, where paint() uses playOnce(); lines without a hat
// are left still.
void BubbleRowRenderer::entered(const ChatListRow& row) {
    if (HatTipLine* tip = tipLineFor(row); tip && tip->hat())
        _tips->play(row.key);
}

// Text positions are asked of the message bubble whatever the row's kind. The position depends on
// where lines break, so the layout must match the row's width first.
int BubbleRowRenderer::textPositionAt(const ChatListRow& row, const QRect& rect, QPoint point) {
    MessageBubble& bubble = bubbleFor(row);
    bubble.layout(rect.width());
    return bubble.textPositionAt(QPointF(point - rect.topLeft()));
}

int BubbleRowRenderer::textLength(const ChatListRow& row) {
    return bubbleFor(row).textLength();
}

QString BubbleRowRenderer::textOf(const ChatListRow& row, RowTextRange range) {
    return bubbleFor(row).textInRange(range.from, range.to);
}

std::optional<QRect> BubbleRowRenderer::embedRect(const ChatListRow& row, const QRect& rect) {
    if (row.embedHeight <= 0 || row.kind == ChatListRow::Kind::welcome)
        return std::nullopt;
    MessageBubble& bubble = bubbleFor(row);
    bubble.layout(rect.width());
    const std::optional<QRectF> embed = bubble.embedRect();
    if (!embed)
        return std::nullopt;
    return embed->translated(rect.topLeft()).toAlignedRect();
}

// Works as embedRect does, with the extras' height deciding whether there is anything to place.
std::optional<QRect> BubbleRowRenderer::extrasRect(const ChatListRow& row, const QRect& rect) {
    if (row.extrasHeight <= 0 || row.kind == ChatListRow::Kind::welcome)
        return std::nullopt;
    MessageBubble& bubble = bubbleFor(row);
    bubble.layout(rect.width());
    const std::optional<QRectF> extras = bubble.extrasRect();
    if (!extras)
        return std::nullopt;
    return extras->translated(rect.topLeft()).toAlignedRect();
}

// Deletes the drawing objects, so pointers and references from the three lookups end here; the
// next call for a row builds its object anew. The animations in _tips are kept.
void BubbleRowRenderer::invalidateLayouts() {
    _bubbles.clear();
    _tipLines.clear();
    _welcomes.clear();
}

} // namespace belmiq
