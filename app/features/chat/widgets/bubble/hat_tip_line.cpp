/*
 * Turns a hat-tip marker into the pieces of its sentence and draws them beside the author's
 * avatar. `HatTipShown::of` settles the hat and the wording, and the constructor fixes them into
 * one paragraph. `layout` must have run before `avatarRect` is asked, because the avatar is
 * centred in the height it stored; `paint` runs it itself. Painting also notes the key of the
 * avatar's picture, which the image store's signals are compared with.
 */
#include "features/chat/widgets/bubble/hat_tip_line.h"

#include "features/chat/widgets/bubble/message_bubble.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_overlay.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/paragraph_layout.h"

#include <cmath>

namespace belmiq {

namespace {

constexpr double kSidePad = 16;
constexpr double kVerticalPad = 6;
constexpr double kTextGap = 10;
constexpr double kTextSize = 13;
constexpr double kAvatarSide = 2 * HatTipLine::kAvatarRadius;
constexpr double kTextLeft = kSidePad + kAvatarSide + kTextGap;

// Appends each span to `source` and records where it landed: "Ada" and " tips" get the ranges 0 to
// 3 and 3 to 8. The paragraph must be given this same `source`, since the ranges index into it.
std::shared_ptr<const Paragraph> runsOf(const QList<HatTipSpan>& spans, QString& source) {
    auto runs = std::make_shared<Paragraph>();
    for (const HatTipSpan& span : spans) {
        RunStyle style;
        if (span.bold)
            style.fontWeight = QFont::Bold;
        const qsizetype start = source.size();
        source += span.text;
        runs->push_back(StyledRun{span.text, style, {}, TextRange{start, source.size()}});
    }
    return runs;
}

} // namespace

QString HatTipShown::text() const {
    QString joined;
    for (const HatTipSpan& span : spans)
        joined += span.text;
    return joined;
}

std::optional<HatTipShown> HatTipShown::of(const ChatMessage& message, const QString& senderName,
                                           const std::optional<QString>& targetName) {
    // The prefix test spares ordinary messages the marker parse.
    if (!message.content.startsWith(u"[tiphat"))
        return std::nullopt;
    const std::optional<HatTipMarker> marker = HatTipMarker::parse(message.content);
    if (!marker)
        return std::nullopt;
    // The hat named in the marker wins; the profile is asked only when the marker names none.
    std::optional<QString> hatId = marker->hatId;
    if (!hatId && message.profiles)
        hatId = resolveHatFromProfile(*message.profiles);
    HatTipShown shown;
    shown.hat = hatById(hatId);
    // Without a name from the chat the one sent with the tip stands; a tip for no user is for nobody.
    const std::optional<QString> target = targetName ? targetName
                                                     : (marker->targetUserId ? marker->targetName : std::nullopt);
    shown.spans = hatTipLineSpans(shown.hat, senderName, target);
    return shown;
}

HatTipLine::HatTipLine(const ChatMessage& message, HatTipShown shown, QString senderName, QObject* parent)
    : QObject(parent)
    , _authorId(message.authorId)
    , _avatarUrl(MessageBubble::authorAvatarUrlOf(message))
    , _shown(std::move(shown))
    , _senderName(std::move(senderName)) {
    QString source;
    std::shared_ptr<const Paragraph> runs = runsOf(_shown.spans, source);
    ParagraphStyle style;
    style.fontSize = kTextSize;
    style.textColor = QColor::fromRgba(kHatTipLineColour);
    _text = std::make_unique<ParagraphLayout>(std::move(runs), source, style);
    ImageStore& images = ImageStore::instance();
    const auto arrived = [this](const QString& key) {
        if (key == _watchedImage)
            emit changed();
    };
    connect(&images, &ImageStore::imageReady, this, arrived);
    connect(&images, &ImageStore::imageFailed, this, arrived);
}

// Defined here, where ParagraphLayout is a complete type; the header just declares it, and the
// unique_ptr needs the full type to delete it.
HatTipLine::~HatTipLine() = default;

std::optional<QString> HatTipLine::hatId() const {
    return _shown.hat ? std::optional(_shown.hat->id) : std::nullopt;
}

double HatTipLine::topPad() const {
    return kVerticalPad + std::ceil(UserAvatar::reachOf(hatId(), weaponOf(_authorId), kAvatarSide).top);
}

double HatTipLine::bottomPad() const {
    return kVerticalPad + std::ceil(UserAvatar::reachOf(hatId(), weaponOf(_authorId), kAvatarSide).bottom);
}

// The height is kept for the last width. The text starts at 16 + 30 + 10 = 56, so a row of 400
// leaves it 400 - 56 - 16 = 328 px; it never gets less than 40.
double HatTipLine::layout(double width) {
    if (width == _width)
        return _height;
    _width = width;
    const double textHeight = _text->layout(std::max(40.0, width - kTextLeft - kSidePad)).height();
    _height = topPad() + std::max(kAvatarSide, textHeight) + bottomPad();
    return _height;
}

// The avatar is centred on the text when that is taller: beside 50 px of text it starts (50 - 30)
// / 2 = 10 px below the top pad.
QRectF HatTipLine::avatarRect() const {
    const double content = _height - topPad() - bottomPad();
    return QRectF(kSidePad, topPad() + (content - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
}

void HatTipLine::paint(QPainter& painter, const QRectF& rect, double tipStrength) {
    layout(rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    UserAvatarSpec spec;
    spec.name = _senderName;
    spec.radius = kAvatarRadius;
    spec.avatarUrl = _avatarUrl;
    UserAvatar::dress(spec, _authorId, hatId());
    if (_shown.hat && tipStrength > 0)
        spec.hatTip = hatTipTransform(*_shown.hat, kAvatarSide, tipStrength, true);
    if (_avatarUrl && !_avatarUrl->isEmpty()) {
        // The picture's key is taken for the pixel ratio of the device painted on, so it is noted
        // at each paint and not once in the constructor.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        _watchedImage = UserAvatar::imageRequestFor(*_avatarUrl, kAvatarRadius, ratio).entryKey();
    }
    const QRectF avatar = avatarRect();
    UserAvatar::paint(painter, avatar.topLeft(), spec, ImageStore::instance());
    // Laid out at its own width again just to read the height, which centres the text as the
    // avatar is.
    const double textHeight = _text->layout(_text->width()).height();
    const double content = _height - topPad() - bottomPad();
    _text->paint(painter, QPointF(kTextLeft, topPad() + (content - textHeight) / 2));
    painter.restore();
}

} // namespace belmiq
