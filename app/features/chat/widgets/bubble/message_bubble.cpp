/*
 * Lays one chat message out as a list of placed pieces, paints them, and answers which piece or
 * character is under a point. `layout` first brings the parsed body up to date and then rebuilds
 * the pieces when the stored width differs; a stored width of -1 is how a change asks for that.
 * `paint`, `hitTest` and the selection methods read the same pieces, so what is clicked matches
 * what is drawn. While painting, the bubble notes the keys of the pictures, sounds and sealed
 * files it used, and the shared stores' signals matter to it just for those keys. Text positions
 * run through "name time" first and then the body.
 */
#include "features/chat/widgets/bubble/message_bubble.h"

#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/crypto/attachment_cache.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/breakpoints.h"
#include "core/utils/platform/internal_links.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/text/attachment_kind.h"
#include "core/utils/text/blank_lines.h"
#include "core/utils/text/hidden_roll.h"
#include "features/chat/widgets/bubble/hat_tip_line.h"
#include "features/chat/widgets/bubble/reaction_chip.h"
#include "features/chat/widgets/bubble/sealed_attachment_bytes.h"
#include "features/chat/widgets/bubble/sealed_media_files.h"
#include "shared/avatar/name_badges.h"
#include "shared/avatar/user_avatar.h"
#include "shared/clans/clan_cache.h"
#include "shared/clans/clan_tag_chip.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_tints.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/audio_playback.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/emoji_atom.h"
#include "shared/widgets/emoji_pictures.h"
#include "shared/widgets/emoji_text_line.h"
#include "shared/widgets/encrypted_media_gate.h"
#include "shared/widgets/media_glyphs.h"
#include "shared/widgets/paragraph_inline_objects.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text_sizes.h"
#include "shared/widgets/video_thumbnails.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// A hat tip reads as its line ("Ada tips their hat to Bob"), never as its raw marker.
std::optional<ShownBody> hatTipBodyOf(const ChatMessage& message, const BubbleContext& context) {
    const std::optional<HatTipShown> tip = HatTipShown::of(message, context.authorName, context.tipTargetName);
    // Without a whole marker `parsedBody` falls back to `shownBodyOf`. With one, just the text is
    // set: a tip has no invite or subdomain link, so no card is built from it.
    if (!tip)
        return std::nullopt;
    ShownBody shown;
    shown.text = tip->text();
    return shown;
}

constexpr double kRowPadLeft = 16;
constexpr double kRowPadRight = 16;
constexpr double kAvatarGap = 14;
// The left edge of the content column. All pieces but the avatar start from it, also in rows
// without a header, so grouped messages line up under the first one.
constexpr double kContentLeft = kRowPadLeft + 2 * MessageBubble::kAvatarRadius + kAvatarGap;
constexpr double kBlockGap = 16;
constexpr double kHeaderTopPad = 6;
constexpr double kGroupedTopPad = 2;
constexpr double kBottomPad = 3;
constexpr double kAuthorLineHeight = 22;
constexpr double kAuthorClanChipSize = 10;
constexpr double kNameFontSize = 15;
constexpr double kSmallFontSize = 12;
constexpr double kLabelHeight = 20;
// A reply quote: the author's line and up to two lines of the replied-to text, inside its box.
constexpr double kQuoteMaxWidth = 560;
constexpr int kQuoteTextLines = 2;
constexpr double kQuoteVerticalPad = 4;
constexpr double kQuoteStartPad = 10; // the accent line and a gap
constexpr double kQuoteEndPad = 8;
constexpr double kBodyFontSize = 15;
constexpr double kPieceGap = 4;
constexpr double kGridSpacing = 4;
constexpr double kMediaMaxHeight = 320;
constexpr double kFileCardHeight = 56;
constexpr double kLockedBoxHeight = 120;
constexpr double kMediaRadius = 8;
constexpr double kPendingOpacity = 0.54;

// Used to measure the name in `buildLayout` and to draw it in `paint`. Both must take the same
// font, or the pieces after the name would overlap it or stand too far off.
QFont nameFont() {
    QFont font = appFont(kNameFontSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont smallFont(bool italic = false) {
    QFont font = appFont(kSmallFontSize);
    font.setItalic(italic);
    return font;
}

// Its height is part of the quote's height in `buildLayout` and decides in `paint` where the
// quoted text begins, so a change here moves both together.
QFont quoteTitleFont() {
    QFont font = smallFont();
    font.setWeight(QFont::Bold);
    return font;
}

QString translatedEditedMark() {
    return u'(' + l10n::tr(QStringLiteral("edited")) + u')';
}

// The path alone is used, so a query is dropped: "/files/a%20b.pdf?x=1" becomes "a b.pdf". An
// address whose path ends in a slash has no file name and is shown whole.
QString bubbleFileNameOf(const QString& url) {
    const QString name = QFileInfo(QUrl(url).path()).fileName();
    return name.isEmpty() ? url : QUrl::fromPercentEncoding(name.toUtf8());
}

// The size may be larger than the box; the result then reaches past it evenly on both sides, which
// `paintRoundedImage` relies on.
QRectF centredIn(const QRectF& box, const QSizeF& size) {
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void paintRoundedImage(QPainter& painter, const QRectF& box, const QImage& image, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    // The image covers the box and the clip cuts the rest: a 100 x 100 image in a 200 x 100 box is
    // drawn 200 x 200, with 50 px lost above and below.
    const QSizeF covered = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(centredIn(box, covered), image);
    painter.restore();
}

void paintMediaPlaceholder(QPainter& painter, const QRectF& box, bool video) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(video ? QColor(0, 0, 0, 200) : AppColors::onSurfaceAlpha(0.06));
    painter.drawRoundedRect(box, kMediaRadius, kMediaRadius);
    if (video) {
        const QRectF disc = centredIn(box, QSizeF(48, 48));
        painter.setBrush(QColor(255, 255, 255, 56));
        painter.drawEllipse(disc);
        painter.setBrush(Qt::white);
        // The triangle is wider on its left, so its middle is moved 2 px to the right. Its
        // centroid then lies less than 1 px from the disc's centre and it looks centred.
        const QPointF c = disc.center() + QPointF(2, 0);
        painter.drawPolygon(QPolygonF({c + QPointF(-7, -10), c + QPointF(-7, 10), c + QPointF(10, 0)}));
    }
    painter.restore();
}

// Pictures are decoded for a pixel ratio of up to 2 at the largest size they are shown.
ImageRequest bubblePictureRequest(const QString& source, double mediaWidth) {
    ImageRequest request;
    request.url = source;
    // For a media width of 400 this is 800 x 640. `buildLayout` and `paint` pass the same media
    // width, so the size is measured on the same request that is drawn.
    request.decodeBound = QSize(int(mediaWidth * 2), int(kMediaMaxHeight * 2));
    // Attachments move: a GIF plays in the bubble.
    request.animate = true;
    return request;
}

ImageRequest bubbleMediaRequest(const QString& url, double mediaWidth) {
    return bubblePictureRequest(MessageBubble::displayUrlOf(url), mediaWidth);
}

// A sealed picture is decoded from its opened bytes, kept under its storage key, and named
// after the file that was sealed (a ".gif" moves); none until the bytes are there.
std::optional<ImageRequest> sealedMediaRequest(const AttachmentRef& sealed, const QString& url,
                                               double mediaWidth) {
    std::optional<QByteArray> bytes = SealedAttachmentBytes::instance().bytes(sealed, url);
    if (!bytes)
        return std::nullopt;
    ImageRequest request = bubblePictureRequest(sealed.n, mediaWidth);
    // The key is built by the same `keyOf` that `watchSealed` uses, from the reference and the
    // address together; the prefix keeps it apart from keys of plain addresses.
    request.cacheKey = QStringLiteral("sealed:") + AttachmentCache::keyOf(sealed, url);
    request.bytes = std::move(*bytes);
    return request;
}

// The picture an attachment shows: from its address, or from a sealed one's opened bytes.
std::optional<ImageRequest>
attachmentPictureRequest(const QString& url, const std::optional<AttachmentRef>& sealed, double mediaWidth) {
    if (sealed)
        return sealedMediaRequest(*sealed, url, mediaWidth);
    return bubbleMediaRequest(url, mediaWidth);
}

// The box of a sealed file that could not be opened: a lock above "e2ee_file_failed".
void paintLockedAttachment(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::onSurfaceAlpha(0.06));
    painter.drawRoundedRect(box, kMediaRadius, kMediaRadius);
    const QFont font = appFont(12);
    const double textHeight = QFontMetricsF(font).height();
    // Lock, gap and text are centred as one stack: 28 px of glyph and 8 px of gap put the text 36
    // px below the top.
    const double top = box.center().y() - (28 + 8 + textHeight) / 2;
    paintMediaGlyph(painter, MediaGlyph::lock, QRectF(box.center().x() - 14, top, 28, 28),
                    AppColors::textSecondary());
    painter.setFont(font);
    painter.setPen(AppColors::textSecondary());
    painter.drawText(QRectF(box.left(), top + 36, box.width(), textHeight), Qt::AlignCenter,
                     l10n::tr(QStringLiteral("e2ee_file_failed")));
    painter.restore();
}

// An upload stored sealed (".enc") that came without its file key.
bool isLockedAttachment(const BubbleAttachment& entry) {
    // With the file's reference at hand the attachment is not locked, even when it has yet to be
    // opened or failed to open; those states are asked from the stores of opened files.
    return !entry.sealedAttachment && isEncryptedObjectUrl(entry.url);
}

// The card of a sealed audio or video file, opened only on a tap: a play mark (a spinner while
// it opens, the lock when it could not), the file's name and what a tap does.
void paintSealedMediaCard(QPainter& painter, const QRectF& box, const AttachmentRef& sealed,
                          SealedMediaFiles::Stage stage, bool audio) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::onSurfaceAlpha(0.06));
    painter.drawRoundedRect(box, kMediaRadius, kMediaRadius);
    // A sound's card lines up with the file cards; a video's stands in the middle of its tile.
    const double width = audio ? box.width() - 20 : std::min(box.width() - 24, 320.0);
    // A video tile of 480 px gets a card of 320 px in its middle. A sound's card starts 8 px in
    // and ends 12 px before the right edge, the same insets as a file card.
    const double left = audio ? box.left() + 8 : box.center().x() - width / 2;
    const QRectF lead(left, box.center().y() - 20, 40, 40);
    if (stage == SealedMediaFiles::Stage::loading) {
        painter.setPen(QPen(AppColors::primary(), 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: from twelve o'clock three quarters round
        // clockwise. The arc stands still, since nothing here depends on the time.
        painter.drawArc(centredIn(lead, QSizeF(20, 20)), 90 * 16, -270 * 16);
    } else {
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.16f);
        painter.setBrush(tint);
        painter.drawRoundedRect(lead, 8, 8);
        paintMediaGlyph(painter,
                        stage == SealedMediaFiles::Stage::failed ? MediaGlyph::lock : MediaGlyph::play,
                        centredIn(lead, QSizeF(24, 24)),
                        AppColors::isLight() ? AppColors::primaryDark() : AppColors::primaryLight());
    }
    // The 50 px taken off are the 40 px lead box and the 10 px gap after it. The title's 22 px and
    // the subtitle's 16 px then fit into the 40 px height.
    const QRectF text(lead.right() + 10, lead.top(), width - 50, lead.height());
    QFont title = appFont(13);
    title.setWeight(QFont::Medium);
    const QString name = !sealed.n.isEmpty() ? sealed.n
                                             : l10n::tr(audio ? QStringLiteral("e2ee_media_audio")
                                                              : QStringLiteral("e2ee_media_video"));
    painter.setFont(title);
    painter.setPen(AppColors::onSurface());
    painter.drawText(QRectF(text.left(), text.top(), text.width(), 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(title).elidedText(name, Qt::ElideRight, text.width()));
    const QString subtitle =
        stage == SealedMediaFiles::Stage::failed    ? l10n::tr(QStringLiteral("e2ee_file_failed"))
        : stage == SealedMediaFiles::Stage::loading ? l10n::tr(QStringLiteral("e2ee_file_decrypting"))
                                                    : encryptedMediaSubtitle(sealed.s);
    painter.setFont(appFont(10));
    painter.setPen(AppColors::textTertiary());
    painter.drawText(QRectF(text.left(), text.top() + 22, text.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                     subtitle);
    painter.restore();
}

// A video's poster: its address with ".jpg" appended.
ImageRequest bubblePosterRequest(const QString& url, double mediaWidth) {
    // The suffix is added after the stored address was resolved, so "clip.mp4" becomes the
    // resolved address ending in "clip.mp4.jpg".
    ImageRequest request = bubbleMediaRequest(url, mediaWidth);
    request.url += QStringLiteral(".jpg");
    return request;
}

// The card's type glyph by the file name's extension.
MediaGlyph fileGlyphOf(const QString& name) {
    // The part after the last dot counts, in lower case: "Report.PDF" gives the pdf glyph, and
    // "a.tar.gz" is looked up as "gz" and gets the plain file glyph, as does a name without a dot.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (ext == u"json")
        return MediaGlyph::dataObject;
    if (ext == u"txt")
        return MediaGlyph::textDocument;
    if (ext == u"csv")
        return MediaGlyph::table;
    if (ext == u"xml" || ext == u"html" || ext == u"htm")
        return MediaGlyph::code;
    if (ext == u"pdf")
        return MediaGlyph::pdf;
    return MediaGlyph::file;
}

QString fileTypeLabelOf(const QString& name) {
    // "a.tar.gz" reads "GZ", and a name without a dot reads "FILE".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringLiteral("FILE") : name.mid(dot + 1).toUpper();
}

// The audio card's parts: the play button, the seek bar and the download icon.
struct AudioCardParts {
    QRectF play;
    QRectF title;
    QRectF bar;
    QRectF times;
    QRectF download;
};

// Shared by `paint` and `hitTest`, so the pointer meets the controls where they are drawn. In a
// card 420 px wide the play button spans 10 to 46 and the download icon 390 to 410, which leaves
// the title and the bar 390 - 10 - 56 = 324 px from 56 on. The width never falls below 10, so the
// bar keeps a size in a very narrow card.
AudioCardParts audioCardParts(const QRectF& card) {
    AudioCardParts parts;
    parts.play = QRectF(card.left() + 10, card.center().y() - 18, 36, 36);
    parts.download = QRectF(card.right() - 10 - 20, card.center().y() - 10, 20, 20);
    const double left = parts.play.right() + 10;
    const double width = std::max(10.0, parts.download.left() - 10 - left);
    parts.title = QRectF(left, card.top() + 6, width, 16);
    parts.bar = QRectF(left, card.top() + 24, width, 10);
    parts.times = QRectF(left, parts.bar.bottom() + 1, width, 14);
    return parts;
}

} // namespace

// A profile whose picture is not text shows the initial.
std::optional<QString> MessageBubble::authorAvatarUrlOf(const ChatMessage& message) {
    try {
        return message.authorAvatarUrl();
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

// One placed part of the row. Rectangles are in row coordinates, with the origin at the row's top
// left and the block gap included; `paint` moves the painter there first. The order in the list is
// both the painting order and the order in which `hitTest` looks.
struct MessageBubble::Piece {
    enum class Kind {
        avatar,
        replyQuote,
        forwarded,
        invoked,
        name,
        roleIcon,
        botBadge,
        guestBadge,
        clanChip,
        time,
        failed,
        edited,
        deleted,
        media,
        file,
        body,
        reaction,
        embed,
        extras,
    };
    Kind kind = Kind::body;
    QRectF rect;
    QString text;
    int index = -1; // reaction or attachment
    AttachmentKind attachment = AttachmentKind::image;
    QString url;
    std::optional<AttachmentRef> sealed;
    bool locked = false; // sealed without its key
};

// The result of one `buildLayout`. A width of -1 marks it as out of date while its pieces stay
// readable, so hit tests between a change and the next layout still answer from what was last laid
// out.
struct MessageBubble::Layout {
    double width = -1;
    double height = 0;
    std::vector<Piece> pieces;
    // Where the paragraph's own coordinates begin in the row. Set only when a body piece is
    // placed, so check for that piece before using it.
    QPointF bodyOrigin;
    double contentWidth = 0;
    // Kept so that `paint` asks for pictures with the width the layout measured them with.
    double mediaWidth = 0;

    // The first piece of a kind, meant for kinds a row has once; null when there is none. The
    // pointer is good until the next layout replaces the list.
    const Piece* find(Piece::Kind kind) const {
        for (const Piece& piece : pieces) {
            if (piece.kind == kind)
                return &piece;
        }
        return nullptr;
    }
};

MessageBubble::MessageBubble(const ChatMessage& message, BubbleContext context, QObject* parent)
    : QObject(parent)
    , _message(message)
    , _context(std::move(context)) {
    makeReactionAtoms();
    ImageStore& images = ImageStore::instance();
    // The image store is shared, so its signals also come for pictures of other rows and are
    // filtered by the noted keys. A picture that arrives may change the row's height, because a
    // single picture takes its natural proportions; hence the new layout.
    const auto imageArrived = [this](const QString& key) {
        if (_watchedImages.contains(key))
            invalidate(true);
    };
    connect(&images, &ImageStore::imageReady, this, imageArrived);
    connect(&images, &ImageStore::imageFailed, this, imageArrived);
    // Sounds and video frames share the set with pictures under a prefix of their own. They change
    // nothing in the geometry, so a repaint is enough.
    connect(&AudioPlayback::instance(), &AudioPlayback::changed, this, [this](const QString& source) {
        if (_watchedImages.contains(QStringLiteral("audio:") + source))
            emit changed(false);
    });
    connect(&VideoThumbnails::instance(), &VideoThumbnails::changed, this, [this](const QString& source) {
        if (_watchedImages.contains(QStringLiteral("video:") + source))
            emit changed(false);
    });
}

// Defined here because Layout and Piece are complete only in this file, and deleting the layout
// needs the full type.
MessageBubble::~MessageBubble() = default;

void MessageBubble::repaintWhenPicturesAreDue() {
    // One request at a time: painting can find several pictures missing in a row, and the first of
    // them is enough for the repaint.
    if (std::exchange(_awaitingPictures, true))
        return;
    EmojiPictures::instance().repaintWhenDue(this, [this] {
        // Cleared before the signal, so a repaint that still misses a picture can ask again.
        _awaitingPictures = false;
        emit changed(false);
    });
}

// Keeps one atom per reaction at the same index. Layout, painting and hit testing use an index
// into `_context.reactions` for this list too, so the two must change together.
void MessageBubble::makeReactionAtoms() {
    _reactionAtoms.clear();
    for (const BubbleReaction& reaction : std::as_const(_context.reactions)) {
        auto atom = std::make_unique<EmojiAtom>(reaction.emoji, ReactionChip::kEmojiSize);
        // A custom emoji can change the chip's width, and with it where the following chips stand,
        // so its change asks for a new layout.
        if (CustomEmojiInline* custom = atom->custom())
            connect(custom, &CustomEmojiInline::changed, this, [this] { invalidate(true); });
        _reactionAtoms.push_back(std::move(atom));
    }
}

// Replaces the reactions without sending `changed`: the caller lays out and repaints. Until then
// the old pieces hold indices of the old list, so `layout` has to run before the next `hitTest`.
void MessageBubble::setReactions(QList<BubbleReaction> reactions, QHash<QString, QString> reactorNames) {
    _context.reactions = std::move(reactions);
    _context.reactorNames = std::move(reactorNames);
    makeReactionAtoms();
    // The next layout places the pieces again; the body's paragraph keeps its lines for the width.
    if (_layout)
        _layout->width = -1;
}

QString MessageBubble::displayUrlOf(const QString& storedUrl) {
    return ApiConfig::instance().resolveAttachmentUrl(storedUrl);
}

bool MessageBubble::isDeleted() const {
    return _message.deletedAt.has_value();
}

bool MessageBubble::isMediaOnly() const {
    return isMediaOnlyContent(_message.content);
}

// Decides in `buildLayout`, `textLength` and `textInRange` alike whether the message has body
// text, so selection and drawing agree for deleted and media-only messages.
bool MessageBubble::drawsBody() const {
    return !isDeleted() && !isMediaOnly() && !_message.content.isEmpty();
}

// Called while painting, so a row that was never painted notes no pictures and does not react when
// they arrive. The set makes repeated paints of the same picture harmless.
void MessageBubble::watchImage(const QString& entryKey) {
    _watchedImages.insert(entryKey);
}

// Bubbles of channels never meet a sealed file: only one that does listens for opened files.
void MessageBubble::watchSealed(const AttachmentRef& sealed, const QString& url) {
    // The empty set stands for "not connected yet". `paint` calls this each time, so without the
    // test every repaint would add another pair of connections; the insert has to stay after it.
    if (_watchedSealed.isEmpty()) {
        const auto settled = [this](const QString& key) {
            if (_watchedSealed.contains(key))
                invalidate(true);
        };
        connect(&SealedAttachmentBytes::instance(), &SealedAttachmentBytes::settled, this, settled);
        connect(&SealedMediaFiles::instance(), &SealedMediaFiles::changed, this, settled);
    }
    _watchedSealed.insert(AttachmentCache::keyOf(sealed, url));
}

// False for a file that is not sealed. A sealed one waits in every stage but ready, also after a
// failure, so its card stays one big target for a tap.
bool MessageBubble::sealedMediaWaits(const Piece& piece) {
    return piece.sealed &&
           SealedMediaFiles::instance().stage(*piece.sealed, piece.url) != SealedMediaFiles::Stage::ready;
}

// The name under which AudioPlayback knows the sound: the resolved address, or for a sealed file
// the path of its opened copy. It is empty while there is no copy, so `paint` asks
// `sealedMediaWaits` first.
QString MessageBubble::audioSourceOf(const Piece& piece) {
    if (!piece.sealed)
        return displayUrlOf(piece.url);
    const std::optional<MediaSource> opened = SealedMediaFiles::instance().source(*piece.sealed, piece.url);
    return opened ? opened->path : QString();
}

// Complements `hitTest`, which reports just an address. None can mean that no attachment is at the
// point or that the one there is not sealed.
std::optional<AttachmentRef> MessageBubble::sealedAttachmentAt(const QPointF& point) const {
    if (!_layout)
        return std::nullopt;
    for (const Piece& piece : _layout->pieces)
        if ((piece.kind == Piece::Kind::media || piece.kind == Piece::Kind::file) &&
            piece.rect.contains(point))
            return piece.sealed;
    return std::nullopt;
}

// With `sizeChanged` the pieces are built again at the next `layout`, even for the same width.
// Without it they stay as they are and the row is just painted again.
void MessageBubble::invalidate(bool sizeChanged) {
    if (sizeChanged && _layout)
        _layout->width = -1;
    emit changed(sizeChanged);
}

std::shared_ptr<const ParsedBody> MessageBubble::parsedBody() {
    if (!_shown)
        _shown = hatTipBodyOf(_message, _context)
                     .value_or(shownBodyOf(_message.content, _context.isOwn, _context.currentUserId));
    // The text and the mention data are fixed for the bubble; the theme and the spoilers are not.
    const ThemePalette& palette = AppColors::palette();
    // The spoiler state and the palette are compared with those of the last parse, so revealing
    // spoilers or switching the theme needs no reset of its own: the next call notices it.
    if (_parsed && _parsedPalette == palette && _parsedSpoilers == _spoilersRevealed)
        return _parsed;
    auto parsed = BodyParseCache::instance().parsed(
        BodyParseInput{_shown->text, _spoilersRevealed, kBodyFontSize, _context.mentionNames});
    if (_shown->inviteLink || _shown->subdomainLink) {
        // The parsed body comes from the cache and is shared with other bubbles, so the links are
        // put on a copy. The copy still shares the runs.
        auto withLinks = std::make_shared<ParsedBody>(*parsed);
        withLinks->inviteLink = _shown->inviteLink;
        withLinks->subdomainLink = _shown->subdomainLink;
        parsed = std::move(withLinks);
    }
    _parsed = std::move(parsed);
    _parsedPalette = palette;
    _parsedSpoilers = _spoilersRevealed;
    // The paragraph was made from the old runs and colours, so it goes too, and the pieces
    // measured with it are marked out of date. `body` makes the new one when it is next asked.
    _body.reset();
    if (_layout)
        _layout->width = -1;
    return _parsed;
}

void MessageBubble::openLink(QWidget* context, const QString& url) {
    // The app's own handling comes first; an address it does not take goes to `openUrl`.
    if (!tryOpenInternalLink(context, url))
        openUrl(url, context);
}

// Also drops the shown text, so the next parse asks again what is known of the join link's server
// and may keep or remove the link differently. The old paragraph goes when `parsedBody` finds
// nothing parsed.
void MessageBubble::refreshBody() {
    _shown.reset();
    _parsed.reset();
    invalidate(true);
}

int MessageBubble::jumboCount() {
    return parsedBody()->jumboCount;
}

// The place the owner puts its extra widgets, in row coordinates. None before the first layout,
// without extras, or for a deleted or hidden message, which gets no such piece.
std::optional<QRectF> MessageBubble::extrasRect() {
    if (_context.extrasHeight <= 0 || !_layout)
        return std::nullopt;
    const Piece* extras = _layout->find(Piece::Kind::extras);
    return extras ? std::optional(extras->rect) : std::nullopt;
}

// None when the row has no embed piece, so the owner can tell whether there is a place for its
// widget.
std::optional<QRectF> MessageBubble::embedRect() {
    if (!_layout)
        return std::nullopt;
    const Piece* embed = _layout->find(Piece::Kind::embed);
    return embed ? std::optional(embed->rect) : std::nullopt;
}

ParagraphLayout& MessageBubble::body() {
    // Has to come before the test of `_body`, because a new parse resets it. For the same reason
    // do not keep the returned reference across a theme switch or a spoiler reveal.
    const auto parsed = parsedBody();
    if (!_body) {
        ParagraphStyle style;
        // A body with a jumbo count above 0 gets the large size and no extra line spacing; other
        // text gets 15 px with a line height of 1.25.
        style.fontSize = parsed->jumboCount > 0 ? kJumboFontSize : kBodyFontSize;
        style.textColor = AppColors::onSurface();
        style.codeBlockFill = AppColors::deepBackground();
        style.codeBlockBorder = AppColors::divider();
        style.rollChipFill = AppColors::primary().lighter(100);
        style.rollChipFill.setAlphaF(0.18);
        style.rollChipText = AppColors::isLight() ? AppColors::primaryDark() : AppColors::primaryLight();
        style.lineHeight = parsed->jumboCount > 0 ? 1.0 : 1.25;
        _body = std::make_unique<ParagraphLayout>(parsed->runs, parsed->text, style,
                                                  [this] { invalidate(true); });
    }
    return *_body;
}

void MessageBubble::revealSpoilers() {
    if (_spoilersRevealed)
        return;
    // One way and for the whole message: nothing here hides the spoilers again. The flag differs
    // from the one of the last parse, so the next layout parses the body anew.
    _spoilersRevealed = true;
    invalidate(true);
}

// A header row of a deleted message still has its avatar but no author line, so its text positions
// hold no name or time.
bool MessageBubble::showsAuthorLine() const {
    return _context.showHeader && !isDeleted() && !_context.hiddenInGroup;
}

// The line as selection counts it, with the full name even where the drawn one is shortened.
// Badges, the clan tag and the marks have no positions.
QString MessageBubble::authorLineText() const {
    if (!showsAuthorLine())
        return {};
    return _context.authorName + u' ' + _context.timeLabel;
}

// One more than the line's length, for the break between it and the body: with "Ada" and "12:30"
// the line has 9 characters and the body starts at 10. Without an author line it starts at 0.
int MessageBubble::bodyStart() const {
    return showsAuthorLine() ? int(authorLineText().size()) + 1 : 0;
}

double MessageBubble::layout(double width) {
    // A theme switch or new mention data changes the parse key and so the layout.
    parsedBody();
    // The parse above may have set the stored width to -1, so this test has to follow it.
    if (!_layout || _layout->width != width)
        buildLayout(width);
    return _layout->height;
}

// Walks down the row with a running `y`: each block adds its pieces there and moves `y` past them.
// The new layout is built aside and moved into place at each exit, so `_layout` holds a complete
// one at any time.
void MessageBubble::buildLayout(double width) {
    auto layout = std::make_unique<Layout>();
    layout->width = width;
    // Its content is drawn in another bubble of the group, so the row gets no pieces and a height
    // of 0. The width is stored all the same, which spares a rebuild.
    if (_context.hiddenInGroup) {
        _layout = std::move(layout);
        return;
    }
    // Even a very narrow row counts as 40 px wide, so text and media keep a positive width. The
    // context may cap it; without a limit the row's own width stands in.
    const double contentWidth =
        std::min(std::max(40.0, width - kContentLeft - kRowPadRight), _context.contentWidthLimit.value_or(width));
    layout->contentWidth = contentWidth;
    const double mediaWidth = std::min(contentWidth, messageMediaMaxWidth(_context.windowWidth));
    layout->mediaWidth = mediaWidth;
    auto& pieces = layout->pieces;
    // A header row that starts a block begins at 16 + 6 = 22, a grouped row inside one at 2.
    double y =
        (_context.startsNewBlock ? kBlockGap : 0) + (_context.showHeader ? kHeaderTopPad : kGroupedTopPad);
    // The returned reference points into the vector and may dangle after the next `add`, so fill
    // in the piece's other fields right away.
    const auto add = [&](Piece::Kind kind, QRectF rect, QString text = {}) -> Piece& {
        Piece piece;
        piece.kind = kind;
        piece.rect = rect;
        piece.text = std::move(text);
        pieces.push_back(std::move(piece));
        return pieces.back();
    };
    // The failed-send mark (a retry pill, or a bare "!" without a retry) on a line from `top`
    // of `lineHeight`, starting at `x`; the x after it.
    const auto addFailedMark = [&](double x, double top, double lineHeight) {
        const QString label = _context.canRetry
                                  ? QStringLiteral("\u21BB ") + l10n::tr(QStringLiteral("retry"))
                                  : QStringLiteral("!");
        // The pill is 14 px wider than its label, 7 px on each side of the centred text. A bare
        // mark at x 200 is 16 px wide and returns 222.
        const double w = _context.canRetry ? QFontMetricsF(smallFont()).horizontalAdvance(label) + 14 : 16;
        add(Piece::Kind::failed, QRectF(x, top + 2, w, lineHeight - 4), label);
        return x + w + 6;
    };

    if (isDeleted()) {
        if (_context.showHeader)
            add(Piece::Kind::avatar, QRectF(kRowPadLeft, y, 2 * kAvatarRadius, 2 * kAvatarRadius));
        // Beside an avatar the label's box is as tall as the avatar, so the text, centred in it,
        // stands level with the avatar's middle.
        const double height = _context.showHeader ? 2 * kAvatarRadius : kLabelHeight;
        add(Piece::Kind::deleted, QRectF(kContentLeft, y, contentWidth, height),
            QStringLiteral("\u2298  ") + l10n::tr(QStringLiteral("message_deleted")));
        // A deleted message ends here: no quote, attachments, body, extras or reactions are
        // placed.
        layout->height = y + height + kBottomPad;
        _layout = std::move(layout);
        return;
    }

    if (_context.replyTo) {
        const ChatMessage& reply = *_context.replyTo;
        QString quoted;
        if (reply.deletedAt) {
            quoted = l10n::tr(QStringLiteral("message_deleted"));
        } else {
            // Hidden rolls in the quote depend on who wrote the quoted message, not on who wrote
            // this one.
            const bool viewerIsAuthor = _context.currentUserId && reply.authorId == *_context.currentUserId;
            quoted = dmRollDisplay(reply.content, viewerIsAuthor, _context.currentUserId,
                                   [](const QString& key) { return l10n::tr(key); });
            // A reply to a bare attachment shows a bracketed word in place of its content.
            quoted = isMediaOnlyContent(quoted) ? u'[' + l10n::tr(QStringLiteral("attachment")) + u']'
                                                : collapseBlankLines(quoted);
        }
        // The quote's line is made again only when its text changed, so a layout for another width
        // keeps the one there is.
        if (!_quoteLine || _quoteLine->text() != quoted)
            _quoteLine = std::make_unique<EmojiTextLine>(quoted, smallFont(), kQuoteTextLines);
        const double width = std::min(contentWidth, kQuoteMaxWidth);
        // The padding takes 10 + 8 px: a quote at its full 560 px wraps its text at 542. `paint`
        // arrives at the same width from the box, so the height reserved here fits.
        _quoteLine->layout(width - kQuoteStartPad - kQuoteEndPad);
        const double height =
            2 * kQuoteVerticalPad + QFontMetricsF(quoteTitleFont()).height() + _quoteLine->height();
        add(Piece::Kind::replyQuote, QRectF(kContentLeft, y, width, height), quoted);
        y += height + kPieceGap;
    }
    if (_message.forwarded) {
        add(Piece::Kind::forwarded, QRectF(kContentLeft, y, contentWidth, kLabelHeight),
            QStringLiteral("\u21AA  ") + l10n::tr(QStringLiteral("forwarded")));
        y += kLabelHeight;
    }
    if (_message.invokedBy) {
        const QString name = _context.invokerName && !_context.invokerName->isEmpty()
                                 ? *_context.invokerName
                                 : l10n::tr(QStringLiteral("message_invoked_somebody"));
        // With a command the line names it; without one it names the bot, which is this message's
        // author.
        const bool hasCommand = _message.invokedCommand && !_message.invokedCommand->isEmpty();
        const QString text = hasCommand
                                 ? l10n::trArgs(QStringLiteral("message_invoked_command"),
                                                {{QStringLiteral("name"), name},
                                                 {QStringLiteral("command"), *_message.invokedCommand}})
                                 : l10n::trArgs(QStringLiteral("message_invoked_control"),
                                                {{QStringLiteral("name"), name},
                                                 {QStringLiteral("bot"), _context.authorName}});
        add(Piece::Kind::invoked, QRectF(kContentLeft, y, contentWidth, kLabelHeight),
            QStringLiteral("@  ") + text);
        y += kLabelHeight;
    }

    if (_context.showHeader) {
        add(Piece::Kind::avatar, QRectF(kRowPadLeft, y, 2 * kAvatarRadius, 2 * kAvatarRadius));
        const QFontMetricsF nameMetrics(nameFont());
        const double nameLimit = messageBubbleMaxWidth(_context.windowWidth) / 2;
        // The piece holds the shortened name, while positions go on counting the full one; `paint`
        // clamps the selection to the characters that are drawn.
        const QString name = nameMetrics.elidedText(_context.authorName, Qt::ElideRight, nameLimit);
        double x = kContentLeft;
        // Names and times repeat from row to row: their widths are measured once.
        TextSizes& widths = TextSizes::instance();
        const double nameWidth = widths.advance(name, nameFont());
        add(Piece::Kind::name, QRectF(x, y, nameWidth, kAuthorLineHeight), name);
        x += nameWidth + 6;
        const bool deletedUser = _message.isDeletedUser();
        // A deleted user's role icon is left out, except on the viewer's own messages.
        if (_context.roleIcon && !(deletedUser && !_context.isOwn)) {
            add(Piece::Kind::roleIcon, QRectF(x, y + (kAuthorLineHeight - 16) / 2, 16, 16),
                _context.roleIcon->roleName);
            x += 16 + 6;
        }
        for (const auto& [kind, shown] : {std::pair{Piece::Kind::botBadge, _message.authorIsBot()},
                                          std::pair{Piece::Kind::guestBadge, _message.authorIsGuest()}}) {
            // A badge that is not shown takes no room, so the next piece moves up to its place.
            if (!shown)
                continue;
            const QSizeF size = NameBadge::size(kind == Piece::Kind::botBadge ? NameBadge::Kind::bot
                                                                              : NameBadge::Kind::guest);
            add(kind, QRectF(QPointF(x, y + (kAuthorLineHeight - size.height()) / 2), size));
            x += size.width() + 6;
        }
        if (!deletedUser) {
            // The clan lookup takes a pointer to the profile, null when the message came without
            // one.
            const Json* profile = _message.profiles ? &*_message.profiles : nullptr;
            if (const std::optional<ClanTag> clan =
                    clanForMember(_message.authorId, profile, _message.authorIsBot())) {
                const QSizeF size = clanTagChipSize(*clan, kAuthorClanChipSize);
                // The piece keeps just the tag's text, from which `paint` makes a tag whose other
                // fields are empty.
                add(Piece::Kind::clanChip,
                    QRectF(QPointF(x, y + (kAuthorLineHeight - size.height()) / 2), size), clan->tag);
                x += size.width() + 6;
            }
        }
        const double timeWidth = widths.advance(_context.timeLabel, smallFont());
        add(Piece::Kind::time, QRectF(x, y, timeWidth, kAuthorLineHeight), _context.timeLabel);
        x += timeWidth + 6;
        // The mark returns the x after it, so an edited mark on the same line follows it and does
        // not cover it.
        if (_message.isFailed)
            x = addFailedMark(x, y, kAuthorLineHeight);
        if (_message.editedAt)
            add(Piece::Kind::edited,
                QRectF(x, y, widths.advance(translatedEditedMark(), smallFont(true)), kAuthorLineHeight),
                translatedEditedMark());
        // Moves past the author line and not past the taller avatar: attachments and body stand
        // beside the avatar, and its lower edge is taken into account at the end.
        y += kAuthorLineHeight;
    }

    // Attachments: the message's own, then those of the media-only messages grouped into it.
    QList<BubbleAttachment> entries;
    if (_message.hasAttachment())
        entries.append({*_message.attachmentUrl, _message.attachmentKey, _message.sealedAttachment});
    entries.append(_context.groupedAttachments);
    if (!entries.isEmpty()) {
        y += 2;
        // Pictures, videos and locked files come first, then audio and file cards, each group in
        // the order of `entries`. The number stored with each is its index in `entries`, which the
        // piece keeps.
        QList<std::pair<int, AttachmentKind>> visual;
        QList<std::pair<int, AttachmentKind>> documents;
        for (int i = 0; i < entries.size(); ++i) {
            const std::optional<AttachmentRef>& sealed = entries[i].sealedAttachment;
            const AttachmentKind kind =
                attachmentKindFor(sealed ? std::optional(sealed->m) : std::nullopt, entries[i].url,
                                  i == 0 ? std::optional(_message.content) : std::nullopt);
            // A locked file (sealed, its key not here) is a box whatever it holds: its bytes
            // are ciphertext, nothing to play or save.
            const bool document = (kind == AttachmentKind::audio || kind == AttachmentKind::file) &&
                                  !isLockedAttachment(entries[i]);
            (document ? documents : visual).append({i, kind});
        }
        if (visual.size() == 1) {
            const auto [index, kind] = visual.first();
            const bool locked = isLockedAttachment(entries[index]);
            // The box used for a video, and for a picture until it is there: 16:9 at the media
            // width, 400 x 225 for 400 px, and no higher than 320.
            QSizeF box(mediaWidth,
                       locked ? kLockedBoxHeight : std::min(kMediaMaxHeight, mediaWidth * 9 / 16));
            const std::optional<ImageRequest> request =
                kind == AttachmentKind::video || locked
                    ? std::nullopt
                    : attachmentPictureRequest(entries[index].url, entries[index].sealedAttachment,
                                               mediaWidth);
            if (request) {
                if (ImageStore::instance().state(*request) == ImageState::ready) {
                    // The state is tested first because the image is used here without a check of
                    // its own.
                    const QSize natural = ImageStore::instance().image(*request)->size();
                    // In a media width of 400, a 1600 x 1200 picture becomes 400 x 300. One of 200
                    // x 100 would be blown up to 400 x 200; half its size is smaller than that
                    // both ways, so it is shown at 100 x 50.
                    box = QSizeF(natural).scaled(QSizeF(mediaWidth, kMediaMaxHeight), Qt::KeepAspectRatio);
                    // Small pictures stay small.
                    if (natural.width() / 2.0 < box.width() && natural.height() / 2.0 < box.height())
                        box = QSizeF(natural) / 2;
                }
            }
            Piece& piece = add(Piece::Kind::media, QRectF(QPointF(kContentLeft, y), box));
            piece.index = index;
            piece.attachment = kind;
            piece.url = entries[index].url;
            piece.sealed = entries[index].sealedAttachment;
            piece.locked = locked;
            y += box.height() + kPieceGap;
        } else if (visual.size() > 1) {
            // Two columns for up to four tiles, three from five on. At a media width of 400 three
            // tiles make cells of (400 - 4) / 2 = 198 by 148.5 px, and the third one starts the
            // second row 152.5 px lower.
            const int columns = visual.size() <= 4 ? 2 : 3;
            const double cell = (mediaWidth - kGridSpacing * (columns - 1)) / columns;
            for (int i = 0; i < visual.size(); ++i) {
                const QRectF rect(kContentLeft + (i % columns) * (cell + kGridSpacing),
                                  y + (i / columns) * (0.75 * cell + kGridSpacing), cell, 0.75 * cell);
                Piece& piece = add(Piece::Kind::media, rect);
                piece.index = visual[i].first;
                piece.attachment = visual[i].second;
                piece.url = entries[visual[i].first].url;
                piece.sealed = entries[visual[i].first].sealedAttachment;
                piece.locked = isLockedAttachment(entries[visual[i].first]);
            }
            // Rounded up, so a row that is not full counts: five tiles in three columns give (5 +
            // 2) / 3 = 2. The spacing is counted between the rows only, and the usual gap follows
            // the last one.
            const int rows = int((visual.size() + columns - 1) / columns);
            y += rows * 0.75 * cell + (rows - 1) * kGridSpacing + kPieceGap;
        }
        for (const auto& [index, kind] : documents) {
            const std::optional<AttachmentRef>& sealed = entries[index].sealedAttachment;
            // A card is at most 420 px wide, however wide the media column is. Its text is the
            // file's name, which also decides the glyph and the type label in `paint`.
            Piece& piece =
                add(Piece::Kind::file, QRectF(kContentLeft, y, std::min(mediaWidth, 420.0), kFileCardHeight),
                    sealed ? sealed->n : bubbleFileNameOf(entries[index].url));
            piece.index = index;
            piece.attachment = kind;
            piece.url = entries[index].url;
            piece.sealed = sealed;
            y += kFileCardHeight + kPieceGap;
        }
        // Each block above ended with a gap for what follows; a media-only message has no body, so
        // the gap is taken back.
        if (isMediaOnly())
            y -= kPieceGap;
    }

    // An embed stands in place of the body and not beside it. Its height comes from the context,
    // so the owner has to know it before the layout.
    if (_context.embedHeight > 0 && !isDeleted()) {
        add(Piece::Kind::embed, QRectF(kContentLeft, y, contentWidth, _context.embedHeight));
        y += _context.embedHeight;
    } else if (drawsBody()) {
        const QSizeF size = body().layout(contentWidth);
        layout->bodyOrigin = QPointF(kContentLeft, y);
        // As wide as the content column even when the text is short, so a point to the right of a
        // short line still falls on the body.
        add(Piece::Kind::body, QRectF(layout->bodyOrigin, QSizeF(contentWidth, size.height())));
        y += size.height();
    }
    if (!_context.showHeader && _message.isFailed) {
        // A send that continues a block has no author line: its mark goes under the body.
        addFailedMark(kContentLeft, y, kLabelHeight);
        y += kLabelHeight;
    }
    // In a header row this mark is on the author line; here it gets a line of its own below the
    // body and below a failed mark.
    if (!_context.showHeader && _message.editedAt) {
        const QString mark = translatedEditedMark();
        add(Piece::Kind::edited,
            QRectF(kContentLeft, y, TextSizes::instance().advance(mark, smallFont(true)), 16), mark);
        y += 16;
    }

    if (_context.extrasHeight > 0 && !isDeleted()) {
        y += kPieceGap;
        add(Piece::Kind::extras, QRectF(kContentLeft, y, contentWidth, _context.extrasHeight));
        y += _context.extrasHeight;
    }

    if (!_context.reactions.isEmpty()) {
        y += kPieceGap;
        double x = kContentLeft;
        for (int i = 0; i < _context.reactions.size(); ++i) {
            const double w =
                ReactionChip::widthFor(*_reactionAtoms[std::size_t(i)], _context.reactions[i].count);
            // The test of `x` lets the first chip of a line stay however wide it is; without it
            // such a chip would leave an empty line above. In a column of 100 px, chips of 40 px
            // go to 0 and 44, and the third would end at 128, so it wraps.
            if (x > kContentLeft && x + w > kContentLeft + contentWidth) {
                x = kContentLeft;
                y += ReactionChip::kHeight + kPieceGap;
            }
            add(Piece::Kind::reaction, QRectF(x, y, w, ReactionChip::kHeight)).index = i;
            x += w + kPieceGap;
        }
        y += ReactionChip::kHeight;
    }

    // A short message is still as tall as its avatar. With a header the avatar was added above, so
    // the piece found is not null.
    const double avatarBottom = _context.showHeader ? layout->find(Piece::Kind::avatar)->rect.bottom() : 0;
    layout->height = std::max(y, avatarBottom) + kBottomPad;
    _layout = std::move(layout);
}

void MessageBubble::paint(QPainter& painter, const QRectF& rect, const BubblePaintState& state) {
    // Brings the pieces in line with the width being painted, so `paint` works without a `layout`
    // call before it.
    layout(rect.width());
    if (_context.hiddenInGroup)
        return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The wash leaves out the 16 px gap above a new block, which separates the blocks and does not
    // belong to the row.
    const QRectF row(0, _context.startsNewBlock ? kBlockGap : 0, rect.width(),
                     _layout->height - (_context.startsNewBlock ? kBlockGap : 0));
    // A highlighted row keeps its wash and the 2 px line while the pointer is over it; the hover
    // colour does not add to it.
    if (state.highlighted) {
        QColor wash = AppColors::primary();
        wash.setAlphaF(0.10);
        painter.fillRect(row, wash);
        painter.fillRect(QRectF(row.topLeft(), QSizeF(2, row.height())), AppColors::primary());
    } else if (state.hovered) {
        painter.fillRect(row, AppColors::onSurfaceAlpha(AppColors::isLight() ? 0.04 : 0.03));
    }
    // Set after the wash and before the pieces, so the content of a message still being sent is
    // faded but its background is not. The final restore ends it.
    if (_message.isPending)
        painter.setOpacity(kPendingOpacity);

    QColor selectionFill = AppColors::primary();
    selectionFill.setAlphaF(0.35);
    const int authorLength = int(authorLineText().size());
    ImageStore& images = ImageStore::instance();
    const bool deletedUser = _message.isDeletedUser();

    for (const Piece& piece : _layout->pieces) {
        switch (piece.kind) {
        case Piece::Kind::avatar: {
            const UserAvatarSpec spec = authorAvatar();
            if (!deletedUser && spec.avatarUrl && !spec.avatarUrl->isEmpty()) {
                // The picture's key is taken for the ratio of the device painted on, so its
                // arrival repaints this row.
                const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
                watchImage(UserAvatar::imageRequestFor(*spec.avatarUrl, kAvatarRadius, ratio).entryKey());
            }
            UserAvatar::paint(painter, piece.rect.topLeft(), spec, images);
            break;
        }
        case Piece::Kind::replyQuote: {
            painter.save();
            // From the start side of the interface's language: the accent, and beside it the
            // author's line over the quoted lines.
            const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
            const bool rightToLeft = direction == Qt::RightToLeft;
            const Qt::Alignment start = Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
            QPainterPath box;
            box.addRoundedRect(piece.rect, 4, 4);
            painter.fillPath(box, AppColors::onSurfaceAlpha(0.05));
            const double accentX = rightToLeft ? piece.rect.right() - 3 : piece.rect.left();
            painter.fillRect(QRectF(accentX, piece.rect.top(), 3, piece.rect.height()), AppColors::primary());
            const QFont title = quoteTitleFont();
            const QString author = _context.replyAuthorName.value_or(QStringLiteral("Unknown"));
            const QFontMetricsF titleMetrics(title);
            const QRectF inner = rightToLeft ? piece.rect.adjusted(kQuoteEndPad, kQuoteVerticalPad,
                                                                   -kQuoteStartPad, -kQuoteVerticalPad)
                                             : piece.rect.adjusted(kQuoteStartPad, kQuoteVerticalPad,
                                                                   -kQuoteEndPad, -kQuoteVerticalPad);
            const QRectF authorLine(inner.left(), inner.top(), inner.width(), titleMetrics.height());
            painter.setFont(title);
            painter.setPen(AppColors::isLight() ? AppColors::primaryDark() : AppColors::primaryLight());
            painter.drawText(authorLine, start | Qt::AlignVCenter,
                             titleMetrics.elidedText(author, Qt::ElideRight, inner.width()));
            if (_quoteLine) {
                const QRectF textBox = inner.adjusted(0, authorLine.height(), 0, 0);
                // Laid out again for the drawn box, since the same line object could have been
                // given another width meanwhile.
                _quoteLine->layout(textBox.width());
                // A false return means not all of the line's emoji could be drawn yet, so one
                // later repaint is asked for.
                if (!_quoteLine->paint(painter, textBox, AppColors::textSecondary(), direction))
                    repaintWhenPicturesAreDue();
            }
            painter.restore();
            break;
        }
        case Piece::Kind::forwarded:
        case Piece::Kind::invoked:
            // "Forwarded" is in italics, the line about an invoked command upright.
            painter.setFont(smallFont(piece.kind == Piece::Kind::forwarded));
            painter.setPen(AppColors::textSecondary());
            painter.drawText(
                piece.rect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(painter.font()).elidedText(piece.text, Qt::ElideRight, piece.rect.width()));
            break;
        case Piece::Kind::name:
        case Piece::Kind::time: {
            const bool isName = piece.kind == Piece::Kind::name;
            QFont font = isName ? nameFont() : smallFont();
            QColor color = AppColors::textTertiary();
            if (isName) {
                // The name of another, deleted user is in italics and the pale colour, even if a
                // role colour is known. After that the role colour goes first, then own and other
                // messages differ.
                if (!_context.isOwn && deletedUser) {
                    font.setItalic(true);
                } else if (_context.roleColor) {
                    color = AppColors::roleText(*_context.roleColor);
                } else {
                    color = _context.isOwn ? AppColors::onSurface70() : AppColors::textSecondaryHigh();
                }
            }
            // The selected part of "name time", in this piece's own characters.
            const int pieceStart = isName ? 0 : int(_context.authorName.size()) + 1;
            // Clamping makes the part empty when the selection misses this piece. With "Ada" and
            // "12:30", a selection from 2 to 6 marks "a" in the name and, counted from 4, "12" in
            // the time.
            const int from = std::clamp(state.selectionFrom - pieceStart, 0, int(piece.text.size()));
            const int to =
                std::clamp(std::min(state.selectionTo, authorLength) - pieceStart, 0, int(piece.text.size()));
            const QFontMetricsF metrics(font);
            // Both the name and the smaller time stand on the baseline of the name's font; centred
            // each by its own font, they would not line up.
            const double baseline =
                piece.rect.top() + (kAuthorLineHeight + QFontMetricsF(nameFont()).ascent() -
                                    QFontMetricsF(nameFont()).descent()) /
                                       2;
            if (to > from) {
                const double left = piece.rect.left() + metrics.horizontalAdvance(piece.text.left(from));
                const double right = piece.rect.left() + metrics.horizontalAdvance(piece.text.left(to));
                painter.fillRect(QRectF(left, piece.rect.top() + 2, right - left, kAuthorLineHeight - 4),
                                 selectionFill);
            }
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(QPointF(piece.rect.left(), baseline), piece.text);
            break;
        }
        case Piece::Kind::roleIcon:
            // The context's icon is used without a check, because this piece is placed only when
            // there is one.
            RoleIconBadge::paint(painter, piece.rect, *_context.roleIcon, false, images);
            break;
        case Piece::Kind::clanChip:
            paintClanTagChip(painter, piece.rect.topLeft(), ClanTag{piece.text, {}, {}}, kAuthorClanChipSize);
            break;
        case Piece::Kind::botBadge:
        case Piece::Kind::guestBadge:
            NameBadge::paint(painter, piece.rect.topLeft(),
                             piece.kind == Piece::Kind::botBadge ? NameBadge::Kind::bot
                                                                 : NameBadge::Kind::guest);
            break;
        case Piece::Kind::failed: {
            painter.save();
            const QColor red = AppColors::danger();
            // The same flag chose the pill or the bare mark in `buildLayout`, so the shape drawn
            // fits the reserved width.
            if (_context.canRetry) {
                QColor fill = red;
                fill.setAlphaF(0.14);
                painter.setPen(QPen(red, 1));
                painter.setBrush(fill);
                painter.drawRoundedRect(piece.rect, piece.rect.height() / 2, piece.rect.height() / 2);
                painter.setPen(red);
                painter.setFont(smallFont());
                painter.drawText(piece.rect, Qt::AlignCenter, piece.text);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(red);
                const QRectF disc = centredIn(piece.rect, QSizeF(14, 14));
                painter.drawEllipse(disc);
                QFont font = smallFont();
                font.setWeight(QFont::Bold);
                painter.setFont(font);
                painter.setPen(Qt::white);
                painter.drawText(disc, Qt::AlignCenter, piece.text);
            }
            painter.restore();
            break;
        }
        case Piece::Kind::edited:
            painter.setFont(smallFont(true));
            painter.setPen(AppColors::textTertiary());
            painter.drawText(piece.rect, Qt::AlignLeft | Qt::AlignVCenter, piece.text);
            break;
        case Piece::Kind::deleted:
            painter.setFont(smallFont(true));
            painter.setPen(AppColors::textTertiary());
            painter.drawText(piece.rect, Qt::AlignLeft | Qt::AlignVCenter, piece.text);
            break;
        case Piece::Kind::media: {
            // The order of the cases matters: a locked file comes first, since without its key
            // nothing else can be tried, and sealed videos come before plain ones, which would
            // look for a poster at the address.
            if (piece.locked) {
                paintLockedAttachment(painter, piece.rect);
                break;
            }
            if (piece.sealed && piece.attachment == AttachmentKind::video) {
                // Its address holds ciphertext and no poster: the card until opened, then the
                // dark tile with its play disc.
                watchSealed(*piece.sealed, piece.url);
                const SealedMediaFiles::Stage stage =
                    SealedMediaFiles::instance().stage(*piece.sealed, piece.url);
                if (stage == SealedMediaFiles::Stage::ready)
                    paintMediaPlaceholder(painter, piece.rect, true);
                else
                    paintSealedMediaCard(painter, piece.rect, *piece.sealed, stage, false);
                break;
            }
            if (piece.attachment == AttachmentKind::video) {
                const ImageRequest poster = bubblePosterRequest(piece.url, _layout->mediaWidth);
                VideoThumbnails& thumbnails = VideoThumbnails::instance();
                const QString source = displayUrlOf(piece.url);
                const QString posterKey = VideoThumbnails::posterCacheKey(source, std::nullopt, false);
                std::optional<QImage> image;
                // A poster once found missing is not asked for again. The mark is kept in the
                // shared store, so other bubbles with the same video skip the request too.
                if (!thumbnails.isPosterMissing(posterKey)) {
                    watchImage(poster.entryKey());
                    image = images.image(poster);
                    // A failure is marked here and tested again just below, so the same paint
                    // already goes on to the video's frame.
                    if (!image && images.state(poster) == ImageState::failed)
                        thumbnails.markPosterMissing(posterKey);
                }
                // Without a poster the video's own first frame stands in.
                if (!image && thumbnails.isPosterMissing(posterKey)) {
                    // Noted before the frame is asked for, so the signal that it has arrived finds
                    // the key.
                    watchImage(QStringLiteral("video:") + source);
                    image = thumbnails.liveFrame(source);
                }
                if (image) {
                    paintRoundedImage(painter, piece.rect, *image, kMediaRadius);
                    painter.save();
                    painter.setPen(Qt::NoPen);
                    const QRectF disc = centredIn(piece.rect, QSizeF(48, 48));
                    painter.setBrush(QColor(0, 0, 0, 150));
                    painter.drawEllipse(disc);
                    // The uneven insets move the play mark 1 px to the right, which makes the
                    // triangle look centred.
                    paintMediaGlyph(painter, MediaGlyph::play, disc.adjusted(12, 12, -10, -12), Qt::white);
                    painter.restore();
                } else {
                    // No poster (yet): the dark tile with its play disc.
                    paintMediaPlaceholder(painter, piece.rect, true);
                }
                break;
            }
            // Asked before the request is made: a picture that failed to open has no bytes, and
            // would otherwise show the waiting placeholder for good.
            if (piece.sealed && SealedAttachmentBytes::instance().failed(*piece.sealed, piece.url)) {
                paintLockedAttachment(painter, piece.rect);
                break;
            }
            const std::optional<ImageRequest> request =
                attachmentPictureRequest(piece.url, piece.sealed, _layout->mediaWidth);
            // Noted whether or not the bytes are there, so that the row is laid out again when the
            // file has been opened or has failed.
            if (piece.sealed)
                watchSealed(*piece.sealed, piece.url);
            if (request)
                watchImage(request->entryKey());
            if (const auto image = request ? images.image(*request) : std::nullopt) {
                paintRoundedImage(painter, piece.rect, *image, kMediaRadius);
            } else {
                paintMediaPlaceholder(painter, piece.rect, false);
            }
            break;
        }
        case Piece::Kind::file: {
            painter.save();
            painter.setPen(QPen(AppColors::divider(), 1));
            painter.setBrush(AppColors::cardBackground());
            // The half pixel inset keeps the 1 px outline inside the piece.
            painter.drawRoundedRect(piece.rect.adjusted(0.5, 0.5, -0.5, -0.5), kMediaRadius, kMediaRadius);
            const QColor accent = AppColors::isLight() ? AppColors::primaryDark() : AppColors::primaryLight();
            if (piece.attachment == AttachmentKind::audio && sealedMediaWaits(piece)) {
                // The painter is restored on each way out of this case. Here it comes first, since
                // the card saves and sets its own state; the outline already drawn stays under it.
                painter.restore();
                watchSealed(*piece.sealed, piece.url);
                paintSealedMediaCard(painter, piece.rect, *piece.sealed,
                                     SealedMediaFiles::instance().stage(*piece.sealed, piece.url), true);
                break;
            }
            if (piece.attachment == AttachmentKind::audio) {
                const QString source = audioSourceOf(piece);
                // The prefix must match the one the constructor tests, or the bar would stand
                // still while the sound plays.
                watchImage(QStringLiteral("audio:") + source);
                const AudioPlayerState audio = AudioPlayback::instance().state(source);
                const AudioCardParts parts = audioCardParts(piece.rect);
                painter.setPen(Qt::NoPen);
                painter.setBrush(audio.error ? AppColors::danger() : AppColors::primary());
                painter.drawEllipse(parts.play);
                paintMediaGlyph(painter,
                                audio.error     ? MediaGlyph::error
                                : audio.playing ? MediaGlyph::pause
                                                : MediaGlyph::play,
                                parts.play.adjusted(8, 8, -8, -8), Qt::white);
                // The seek bar: the played part in the accent colour, with its knob.
                const QRectF track(parts.bar.left(), parts.bar.center().y() - 2, parts.bar.width(), 4);
                painter.setBrush(AppColors::onSurfaceAlpha(0.14));
                painter.drawRoundedRect(track, 2, 2);
                // At a quarter of the sound a bar of 324 px is filled for 81 px, and the 10 px
                // knob spans 76 to 86.
                const double played = track.width() * audio.progress();
                painter.setBrush(AppColors::primary());
                painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(played, track.height())), 2, 2);
                painter.drawEllipse(QRectF(track.left() + played - 5, track.center().y() - 5, 10, 10));
                QFont name = appFont(12);
                name.setWeight(QFont::Medium);
                painter.setFont(name);
                painter.setPen(AppColors::onSurface());
                painter.drawText(
                    parts.title, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(name).elidedText(piece.text, Qt::ElideMiddle, parts.title.width()));
                painter.setFont(appFont(10));
                painter.setPen(AppColors::textTertiary());
                painter.drawText(parts.times, Qt::AlignLeft | Qt::AlignVCenter,
                                 formatMediaDuration(audio.positionMs));
                painter.drawText(parts.times, Qt::AlignRight | Qt::AlignVCenter,
                                 formatMediaDuration(audio.durationMs));
                paintMediaGlyph(painter, MediaGlyph::download, parts.download, AppColors::textSecondary());
                painter.restore();
                break;
            }
            const QRectF icon(piece.rect.left() + 8, piece.rect.top() + 8, 40, 40);
            painter.setPen(Qt::NoPen);
            QColor tint = AppColors::primary();
            tint.setAlphaF(0.16f);
            painter.setBrush(tint);
            painter.drawRoundedRect(icon, 8, 8);
            paintMediaGlyph(painter, fileGlyphOf(piece.text), icon.adjusted(9, 9, -9, -9), accent);
            const QRectF download(piece.rect.right() - 12 - 20, piece.rect.center().y() - 10, 20, 20);
            // In a card of 420 px the icon ends at 48 and the download glyph starts at 388, so the
            // text gets 58 to 380.
            const QRectF text(icon.right() + 10, piece.rect.top() + 8,
                              download.left() - 8 - icon.right() - 10, piece.rect.height() - 16);
            QFont title = appFont(13);
            title.setWeight(QFont::Medium);
            painter.setFont(title);
            painter.setPen(AppColors::onSurface());
            painter.drawText(QRectF(text.left(), text.top(), text.width(), 22),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(title).elidedText(piece.text, Qt::ElideRight, text.width()));
            painter.setFont(appFont(10));
            painter.setPen(AppColors::textTertiary());
            painter.drawText(QRectF(text.left(), text.top() + 22, text.width(), 16),
                             Qt::AlignLeft | Qt::AlignVCenter, fileTypeLabelOf(piece.text));
            paintMediaGlyph(painter, MediaGlyph::download, download, AppColors::textSecondary());
            painter.restore();
            break;
        }
        case Piece::Kind::body: {
            // Body positions begin after the author line: with a body start of 10, a selection
            // from 2 to 14 marks the body's characters 0 to 4. A selection that ends before the
            // body becomes 0 to 0.
            const int from = state.selectionFrom - bodyStart();
            const int to = state.selectionTo - bodyStart();
            body().paint(painter, piece.rect.topLeft(), std::max(from, 0), std::max(to, 0), selectionFill);
            break;
        }
        case Piece::Kind::reaction: {
            const BubbleReaction& reaction = _context.reactions[piece.index];
            // A viewer without a known id owns no reaction.
            const bool own = _context.currentUserId && reaction.userIds.contains(*_context.currentUserId);
            if (!ReactionChip::paint(painter, piece.rect, *_reactionAtoms[std::size_t(piece.index)],
                                     reaction.count, own))
                repaintWhenPicturesAreDue();
            break;
        }
        case Piece::Kind::embed:
        case Piece::Kind::extras:
            // The owner's widgets stand here.
            break;
        }
    }
    painter.restore();
}

// Used for painting and for the hat and weapon hit test, so the tooltip belongs to what is drawn.
UserAvatarSpec MessageBubble::authorAvatar() const {
    UserAvatarSpec spec;
    spec.radius = kAvatarRadius;
    const bool deletedUser = _message.isDeletedUser();
    if (deletedUser || isDeleted()) {
        spec.name = QString();
        spec.opacity = deletedUser ? 0.5 : 1;
    }
    // A deleted user gets a nameless avatar at half opacity, without picture, hat or weapon.
    if (deletedUser)
        return spec;
    spec.name = _context.authorName;
    spec.avatarUrl = authorAvatarUrlOf(_message);
    // The hat in the message's own profile data goes first; the one from the context fills in when
    // there is none.
    spec.hatId = _message.profiles ? resolveHatFromProfile(*_message.profiles) : std::nullopt;
    if (!spec.hatId)
        spec.hatId = _context.wornHatId;
    spec.hatTint = hatTintOf(_message.authorId);
    spec.weaponId = weaponOf(_message.authorId);
    return spec;
}

// Answers from the last layout and gives an empty hit before the first one. `point` is in row
// coordinates. The first piece that contains it decides, also when its answer is that nothing can
// be done there.
BubbleHit MessageBubble::hitTest(const QPointF& point) {
    if (!_layout)
        return {};
    // The hat and the weapon reach past the avatar's box; the pointer on them names them.
    if (const Piece* avatar = _layout->find(Piece::Kind::avatar);
        avatar && !_message.isDeletedUser() && !isDeleted()) {
        const QString cosmetic = UserAvatar::cosmeticTooltipAt(avatar->rect.topLeft(), authorAvatar(), point);
        if (!cosmetic.isEmpty())
            return {BubbleHit::Kind::author, _message.authorId, cosmetic, Qt::PointingHandCursor,
                    avatar->rect};
    }
    for (const Piece& piece : _layout->pieces) {
        if (!piece.rect.contains(point))
            continue;
        switch (piece.kind) {
        case Piece::Kind::avatar:
        case Piece::Kind::name:
            // The avatar of a deleted message or user stays visible but leads nowhere.
            if (_message.isDeletedUser() || isDeleted())
                return {};
            return {BubbleHit::Kind::author, _message.authorId, {}, Qt::PointingHandCursor, piece.rect};
        case Piece::Kind::replyQuote:
            // The hit is reported even when the reply cannot be jumped to; just the cursor
            // differs, so the owner has to check that itself.
            return {BubbleHit::Kind::replyQuote,
                    _context.replyTo->id,
                    {},
                    _context.canJumpToReply ? Qt::PointingHandCursor : Qt::ArrowCursor,
                    piece.rect};
        case Piece::Kind::failed:
            // Without a retry the kind is none, but the tooltip still says that sending failed.
            return {_context.canRetry ? BubbleHit::Kind::retry : BubbleHit::Kind::none,
                    {},
                    l10n::tr(_context.canRetry ? QStringLiteral("failed_send_retry")
                                               : QStringLiteral("failed_send")),
                    _context.canRetry ? Qt::PointingHandCursor : Qt::ArrowCursor,
                    piece.rect};
        case Piece::Kind::edited:
            return {BubbleHit::Kind::editedMark, _message.id, {}, Qt::PointingHandCursor, piece.rect};
        case Piece::Kind::roleIcon:
            return {BubbleHit::Kind::none, {}, piece.text, Qt::ArrowCursor, piece.rect};
        case Piece::Kind::media:
            if (piece.locked)
                return {};
            // A sealed file is reported by its address as well; `sealedAttachmentAt` at the same
            // point gives its reference.
            return {piece.attachment == AttachmentKind::video ? BubbleHit::Kind::video
                                                              : BubbleHit::Kind::image,
                    displayUrlOf(piece.url),
                    {},
                    Qt::PointingHandCursor,
                    piece.rect};
        case Piece::Kind::file: {
            // A file that is not a sound has no controls of its own: the whole card is one target.
            if (piece.attachment != AttachmentKind::audio)
                return {BubbleHit::Kind::file, displayUrlOf(piece.url), piece.text, Qt::PointingHandCursor,
                        piece.rect};
            // The whole card of a sealed file not yet opened is its tap to open.
            if (sealedMediaWaits(piece))
                return {BubbleHit::Kind::audio, displayUrlOf(piece.url), piece.text, Qt::PointingHandCursor,
                        piece.rect};
            const AudioCardParts parts = audioCardParts(piece.rect);
            if (parts.play.contains(point))
                return {
                    BubbleHit::Kind::audio, displayUrlOf(piece.url), {}, Qt::PointingHandCursor, parts.play};
            // The thin bar takes the pointer 6 px above and below, 22 px in all. The rectangle
            // returned is the bar itself, so a seek position is measured along what is drawn.
            if (parts.bar.adjusted(0, -6, 0, 6).contains(point))
                return {BubbleHit::Kind::audioSeek,
                        displayUrlOf(piece.url),
                        {},
                        Qt::PointingHandCursor,
                        parts.bar};
            // The icon takes the pointer 4 px around it. Between the controls the card gives no
            // hit.
            if (parts.download.adjusted(-4, -4, 4, 4).contains(point))
                return {BubbleHit::Kind::file, displayUrlOf(piece.url), piece.text, Qt::PointingHandCursor,
                        parts.download};
            return {};
        }
        case Piece::Kind::reaction: {
            const BubbleReaction& reaction = _context.reactions[piece.index];
            return {BubbleHit::Kind::reaction, reaction.emoji,
                    ReactionChip::tooltip(*_reactionAtoms[std::size_t(piece.index)], reaction.userIds,
                                          _context.reactorNames),
                    Qt::PointingHandCursor, piece.rect};
        }
        case Piece::Kind::body: {
            ParagraphLayout& text = body();
            const QPointF local = point - _layout->bodyOrigin;
            // In this mode a point beside the text gives a negative position, so the empty rest of
            // a line does not count as the last link on it.
            const int position = text.positionAt(local, true);
            const ParagraphRun* run = position < 0 ? nullptr : text.runAt(position);
            if (!run)
                return {};
            // The run's rectangle is in the paragraph's coordinates and is moved into the row's,
            // like the rectangles of the other hits.
            const QRectF at = text.runRectAt(position).translated(_layout->bodyOrigin);
            if (const auto* styled = std::get_if<StyledRun>(run)) {
                switch (styled->role) {
                case RunRole::link:
                    return {BubbleHit::Kind::link, styled->target, styled->target, Qt::PointingHandCursor,
                            at};
                case RunRole::mention:
                    // A mention is only marked: clicking it does nothing, so it shows no click cursor.
                    return {BubbleHit::Kind::mention, styled->target, {}, Qt::ArrowCursor, at};
                case RunRole::spoiler:
                    // After the reveal the text stays marked as a spoiler but is no longer a
                    // target.
                    if (!_spoilersRevealed)
                        return {BubbleHit::Kind::spoiler, {}, {}, Qt::PointingHandCursor, at};
                    return {};
                case RunRole::text:
                    return {};
                }
            }
            const auto* embedded = std::get_if<EmbeddedRun>(run);
            if (!embedded)
                return {};
            if (const auto* emoji = embedded->customEmoji())
                return {BubbleHit::Kind::customEmoji, emoji->emojiId, u':' + emoji->emojiName + u':',
                        Qt::ArrowCursor, at};
            // An embedded run that is no custom emoji is taken for a roll, so a new kind of
            // embedded run needs a branch before this line.
            return {BubbleHit::Kind::rollChip, embedded->roll()->notation(), embedded->roll()->breakdown(),
                    Qt::ArrowCursor, at};
        }
        default:
            return {};
        }
    }
    return {};
}

// The end of the range `textPositionAt` works in: with a body start of 10 and a body of 5
// characters it is 15.
int MessageBubble::textLength() {
    return bodyStart() + (drawsBody() ? body().length() : 0);
}

// Unlike `hitTest`, this finds a position for any point, so a drag that leaves the text still
// selects up to the nearest end. Before the first layout it is 0.
int MessageBubble::textPositionAt(const QPointF& point) {
    if (!_layout)
        return 0;
    const Piece* name = _layout->find(Piece::Kind::name);
    const Piece* bodyPiece = _layout->find(Piece::Kind::body);
    if (name && point.y() < name->rect.bottom() && (!bodyPiece || point.y() < bodyPiece->rect.top())) {
        if (point.y() < name->rect.top())
            return 0;
        // Within the author line: by character, over the name and then the time.
        const Piece* time = _layout->find(Piece::Kind::time);
        for (const auto& [piece, start, font] :
             {std::tuple{name, 0, nameFont()},
              std::tuple{time, int(_context.authorName.size()) + 1, smallFont()}}) {
            // A point past a piece's right edge goes on to the next one. A point in the room
            // between name and time, where the badges are, lands on the start of the time.
            if (!piece || point.x() > piece->rect.right())
                continue;
            const QFontMetricsF metrics(font);
            const double x = point.x() - piece->rect.left();
            int i = 0;
            // Each character is split at its middle: with characters 8 px wide, x 11 is past the
            // middle of the first (4) but not of the second (12), so the position is 1.
            while (i < piece->text.size() && metrics.horizontalAdvance(piece->text.left(i)) +
                                                     metrics.horizontalAdvance(piece->text.at(i)) / 2 <
                                                 x)
                ++i;
            return start + i;
        }
        return int(authorLineText().size());
    }
    // Without a body the row is split by height: the upper half selects from the start, the lower
    // half up to the end.
    if (!bodyPiece)
        return point.y() < _layout->height / 2 ? 0 : textLength();
    if (point.y() > bodyPiece->rect.bottom())
        return textLength();
    // The paragraph is asked for the nearest position here and not for a strict hit, and its
    // answer is moved behind the author line.
    return bodyStart() + body().positionAt(point - _layout->bodyOrigin, false);
}

// Takes the ends in either order. With "Ada", "12:30" and the body "hello", 2 to 14 gives a line
// break, "a 12:30", another break and "hell". The leading break lets the texts of several rows be
// put one after another.
QString MessageBubble::textInRange(int from, int to) {
    if (to < from)
        std::swap(from, to);
    QStringList parts;
    if (showsAuthorLine()) {
        // The name and the time join with one blank; badges and marks are not text.
        QStringList authorParts;
        const int nameLength = int(_context.authorName.size());
        const auto slice = [&](const QString& text, int start) {
            // Clamped on both ends, so a range that misses this part gives an empty string, which
            // is then left out together with its blank.
            const int a = std::clamp(from - start, 0, int(text.size()));
            const int b = std::clamp(to - start, 0, int(text.size()));
            return text.mid(a, b - a);
        };
        for (const QString& part :
             {slice(_context.authorName, 0), slice(_context.timeLabel, nameLength + 1)}) {
            if (!part.isEmpty())
                authorParts.append(part);
        }
        if (!authorParts.isEmpty())
            parts.append(authorParts.join(u' '));
    }
    // A range that ends on the author line stops here; otherwise its end counted from the body
    // would be zero or negative.
    if (drawsBody() && to > bodyStart()) {
        const QString text = body().textOf(std::max(from - bodyStart(), 0), to - bodyStart());
        if (!text.isEmpty())
            parts.append(text);
    }
    if (parts.isEmpty())
        return {};
    return u'\n' + parts.join(u'\n');
}

} // namespace belmiq
