/*
 * Lays out, paints and hit-tests one join row. The constructor copies what it needs from the row,
 * layout() turns that into rectangles in row coordinates, cached for one width, and paint() and
 * hitTest() read those rectangles. paint() calls layout() itself, while hitTest() relies on an
 * earlier call. The image keys collected in _watched decide which store signals concern this row:
 * one that can alter the height resets _width to -1, so the next layout() measures afresh, and
 * changed() passes on whether the size is affected.
 */
#include "features/chat/widgets/bubble/welcome_message_bubble.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/chat/widgets/actions/message_action_bar.h"
#include "features/chat/widgets/bubble/reaction_chip.h"
#include "features/chat/widgets/bubble_row_renderer.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_tip_text.h"
#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/emoji_atom.h"
#include "shared/widgets/welcome_name_on_image.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr double kWelcomeSidePad = 16;
constexpr double kWelcomeVerticalPad = 6;
constexpr double kWelcomeImageRadius = 8;
constexpr double kWelcomeTextGap = 6;
constexpr double kWelcomeSectionGap = 8;
constexpr double kWelcomeTimeGap = 2;
constexpr double kWelcomeReactionGap = 4;
constexpr double kWelcomeMyAvatarRadius = 11;
constexpr double kWelcomeTipperRadius = 12;
constexpr double kWelcomeButtonPadX = 12;
constexpr double kWelcomeButtonPadY = 6;
constexpr double kWelcomeButtonAvatarGap = 8;
constexpr double kWelcomeReactIcon = 18;
constexpr double kWelcomeReactButton = 26;

// The tip button's own colours: a light violet label, a violet border and fill once tipped.
constexpr QRgb kWelcomeTipLabel = 0xFFCDB7FF;
constexpr QRgb kWelcomeTippedBorder = 0xFF8445EE;
// The border's violet with alpha 0x29, which is 41 of 255 or about 16 percent.
constexpr QRgb kWelcomeTippedFill = 0x298445EE;

QFont welcomeRowTextFont() {
    QFont font = appFont(15);
    font.setBold(true);
    return font;
}

QFont welcomeRowTipLabelFont() {
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The welcome text stands on the chat's ground: white on a dark one, the body colour on a light
// one, where white would not read.
QColor welcomeRowTextColour() {
    return AppColors::isLight() ? AppColors::onSurface() : QColor(Qt::white);
}

// The light violet label reads on a dark ground only; a light one takes the deeper violet.
QColor welcomeRowTipLabelColour() {
    return QColor::fromRgba(AppColors::isLight() ? kWelcomeTippedBorder : kWelcomeTipLabel);
}

// Shared by the measuring in layout() and the drawing in paint(); with different flags the text
// could wrap into more lines than its box was measured for.
constexpr int kWelcomeTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// Both layout() and paint() build the avatar here, so the room kept for hats and weapons belongs
// to the avatar that is drawn.
UserAvatarSpec welcomeRowTipperAvatar(const WelcomeTipper& tipper) {
    UserAvatarSpec spec;
    spec.name = tipper.name.isEmpty() ? QStringLiteral("?") : tipper.name;
    spec.radius = kWelcomeTipperRadius;
    spec.avatarUrl = tipper.avatarUrl;
    UserAvatar::dress(spec, tipper.userId, tipper.hatId);
    return spec;
}

} // namespace

WelcomeMessageBubble::WelcomeMessageBubble(const ChatListRow& row, QObject* parent)
    : QObject(parent)
    , _content(row.message.content)
    , _overlay(row.message.welcomeOverlay())
    , _overlayName(row.welcomeName)
    , _timeLabel(row.timeLabel)
    , _currentUserId(TokenManager::instance().currentUserId())
    , _tips(row.welcomeTips) {
    if (row.message.hasAttachment())
        _imageUrl = MessageBubble::displayUrlOf(*row.message.attachmentUrl);
    auto [reactions, names] = BubbleRowRenderer::reactionsOf(row);
    _reactorNames = std::move(names);
    // The atom is built from reaction.emoji before the reaction is moved into its chip.
    for (BubbleReaction& reaction : reactions) {
        auto emoji = std::make_unique<EmojiAtom>(reaction.emoji, ReactionChip::kEmojiSize);
        if (CustomEmojiInline* custom = emoji->custom())
            connect(custom, &CustomEmojiInline::changed, this, [this] {
                // The atom's size feeds the chip's width, so the lines of chips may wrap
                // differently and have to be laid out again.
                _width = -1;
                emit changed(true);
            });
        _chips.push_back(Chip{{}, std::move(reaction), std::move(emoji)});
    }
    ImageStore& images = ImageStore::instance();
    // The store reports images of other rows too, so a key that was not passed to watch() is
    // ignored. Failure is handled like arrival because a failed welcome image gives up its box and
    // brings the text back.
    const auto arrived = [this](const QString& key) {
        if (const auto watched = _watched.constFind(key); watched != _watched.cend()) {
            if (*watched)
                _width = -1;
            emit changed(*watched);
        }
    };
    connect(&images, &ImageStore::imageReady, this, arrived);
    connect(&images, &ImageStore::imageFailed, this, arrived);
}

// Defined here, where EmojiAtom is a complete type; the header only declares it, and the chips'
// unique_ptr needs the full type to delete it.
WelcomeMessageBubble::~WelcomeMessageBubble() = default;

ImageRequest WelcomeMessageBubble::imageRequest() const {
    ImageRequest request;
    request.url = _imageUrl;
    // With an image width of 300 the bound is 600 by 1200.
    request.decodeBound = QSize(int(kImageWidth * 2), int(kImageWidth * 4));
    return request;
}

// The answer can change over time: once the image has failed this turns false, and layout() then
// gives the welcome text its own place. A name of blanks only counts as no name.
bool WelcomeMessageBubble::namesImage() const {
    return !_imageUrl.isEmpty() && _overlay && _overlayName && !_overlayName->trimmed().isEmpty() &&
           ImageStore::instance().state(imageRequest()) != ImageState::failed;
}

// Inserting an existing key replaces its entry, so repeated paints do not make the table grow.
void WelcomeMessageBubble::watch(const QString& entryKey, bool sizeChanges) {
    _watched.insert(entryKey, sizeChanges);
}

// Requires _tips to hold a value. The callers reach it only for a row with a tip button, which
// layout() places only when there are tips and the viewer has a hat.
UserAvatarSpec WelcomeMessageBubble::myAvatar() const {
    UserAvatarSpec me;
    me.name = _tips->myName;
    me.radius = kWelcomeMyAvatarRadius;
    me.avatarUrl = _tips->myAvatarUrl;
    UserAvatar::dress(me, _currentUserId.value_or(QString()), _tips->myHatId);
    return me;
}

QString WelcomeMessageBubble::tipLabel(bool tipped) const {
    return hatTipButtonLabel(hatById(_tips ? _tips->myHatId : std::nullopt), tipped);
}

// Walks down the row with y as the running top edge; each section that is present adds its gap and
// its height, and an absent one leaves a null rectangle that paint() and hitTest() pass over.
double WelcomeMessageBubble::layout(double width) {
    if (width == _width)
        return _height;
    _width = width;
    // A width of 400 leaves 400 - 32 = 368; a width of 60 would leave 28 and is raised to 40, so
    // the text still has room to wrap.
    const double inner = std::max(40.0, width - 2 * kWelcomeSidePad);
    const double centre = width / 2;
    double y = kWelcomeVerticalPad;

    _image = QRectF();
    if (!_imageUrl.isEmpty()) {
        const ImageRequest request = imageRequest();
        // Watched even when the state is already failed, and with true, because this image decides
        // both the height of its box and whether the text is shown.
        watch(request.entryKey(), true);
        ImageStore& images = ImageStore::instance();
        // A picture that failed draws nothing; until it comes a 16:9 box holds its place.
        if (images.state(request) != ImageState::failed) {
            const double w = std::min(kImageWidth, inner);
            // At the full width of 300 the placeholder is 168.75 high; a loaded picture of 600 by
            // 400 makes it 300 * 400 / 600 = 200 instead.
            double h = w * 9 / 16;
            if (const std::optional<QImage> image = images.image(request); image && !image->isNull())
                h = w * image->height() / std::max(1, image->width());
            _image = QRectF(centre - w / 2, y, w, h);
            y += h;
        }
    }
    _text = QRectF();
    if (!namesImage()) {
        if (!_image.isNull())
            y += kWelcomeTextGap;
        // The height of 1e6 is only a bound that no text should reach, so the wrapping at the
        // inner width alone decides the measured height.
        const QRectF bounds = QFontMetricsF(welcomeRowTextFont())
                                  .boundingRect(QRectF(0, 0, inner, 1e6), kWelcomeTextFlags, _content);
        _text = QRectF(kWelcomeSidePad, y, inner, std::ceil(bounds.height()));
        y += _text.height();
    }

    _tipButton = QRectF();
    _tippers = QRectF();
    if (_tips) {
        if (_tips->myHatId) {
            y += kWelcomeSectionGap;
            // The hat and the weapon on the avatar reach above the button.
            const UserAvatarSpec me = myAvatar();
            // The button's own padding already gives 6 above the avatar, so a reach of 10 adds 4
            // and a reach of 4 adds nothing.
            y += std::max(0.0, std::ceil(UserAvatar::reachOf(me).top) - kWelcomeButtonPadY);
            // As wide as the longer of its two labels, so that a tip does not move it.
            const QFontMetricsF metrics(welcomeRowTipLabelFont());
            const double label = std::max(metrics.horizontalAdvance(tipLabel(false)),
                                          metrics.horizontalAdvance(tipLabel(true)));
            // This comes to 24 + 22 + 8 = 54 plus the label, and the height to 22 + 12 = 34.
            const double w =
                kWelcomeButtonPadX * 2 + 2 * kWelcomeMyAvatarRadius + kWelcomeButtonAvatarGap + label;
            const double h = 2 * kWelcomeMyAvatarRadius + 2 * kWelcomeButtonPadY;
            _tipButton = QRectF(centre - w / 2, y, w, h);
            y += h;
        }
        if (!_tips->tippers.isEmpty()) {
            y += kWelcomeSectionGap;
            const qsizetype shown = std::min<qsizetype>(_tips->tippers.size(), kTippersShown);
            // The hats and the weapons reach above the avatars.
            double cosmeticsTop = 0;
            for (qsizetype i = 0; i < shown; ++i) {
                const UserAvatarSpec tipper = welcomeRowTipperAvatar(_tips->tippers[i]);
                cosmeticsTop = std::max(cosmeticsTop, UserAvatar::reachOf(tipper).top);
            }
            y += std::ceil(cosmeticsTop);
            // Each avatar is 24 wide and starts 15 after the one before, so the last sticks out 9
            // past its step: six take 6 * 15 + 9 = 99, the same as 5 * 15 + 24.
            const double w = kTipperShift * double(shown) + 9;
            _tippers = QRectF(centre - w / 2, y, w, 2 * kWelcomeTipperRadius);
            y += _tippers.height();
        }
    }

    _time = QRectF();
    if (!_timeLabel.isEmpty()) {
        y += kWelcomeTimeGap;
        const QFontMetricsF metrics(appFont(10));
        _time = QRectF(kWelcomeSidePad, y, inner, std::ceil(metrics.height()));
        y += _time.height();
    }

    if (!_chips.empty()) {
        y += kWelcomeReactionGap;
        // Centred lines of chips, wrapped at the inner width.
        std::size_t lineStart = 0;
        double lineWidth = 0;
        // Chips get their place only when their line is complete, because centring needs the whole
        // line's width. Until then each rectangle holds just its size.
        const auto finishLine = [&](std::size_t end) {
            double x = centre - lineWidth / 2;
            for (std::size_t k = lineStart; k < end; ++k) {
                _chips[k].rect.moveTopLeft(QPointF(x, y));
                x += _chips[k].rect.width() + kWelcomeReactionGap;
            }
        };
        for (std::size_t i = 0; i < _chips.size(); ++i) {
            const double w = ReactionChip::widthFor(*_chips[i].emoji, _chips[i].reaction.count);
            _chips[i].rect = QRectF(0, 0, w, ReactionChip::kHeight);
            if (i > lineStart && lineWidth + kWelcomeReactionGap + w > inner) {
                finishLine(i);
                y += ReactionChip::kHeight + kWelcomeReactionGap;
                lineStart = i;
                lineWidth = w;
            } else {
                lineWidth += (i > lineStart ? kWelcomeReactionGap : 0) + w;
            }
        }
        // The loop finishes a line only when another chip overflows it, so the last line is still
        // waiting here.
        finishLine(_chips.size());
        y += ReactionChip::kHeight;
    }
    _height = y + kWelcomeVerticalPad;
    return _height;
}

// Hangs on the last laid out width rather than on a section: at 400 the left edge is 400 - 16 - 26
// = 358. It adds nothing to the height.
QRectF WelcomeMessageBubble::reactButtonRect() const {
    return QRectF(_width - kWelcomeSidePad - kWelcomeReactButton, kWelcomeVerticalPad, kWelcomeReactButton,
                  kWelcomeReactButton);
}

void WelcomeMessageBubble::paint(QPainter& painter, const QRectF& rect, bool reactButton) {
    // Costs nothing while the width is unchanged, and renews the rectangles after an image or
    // emoji has reset _width.
    layout(rect.width());
    painter.save();
    // From here on everything is drawn in row coordinates, the same ones that hitTest() expects.
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ImageStore& images = ImageStore::instance();

    if (!_image.isNull()) {
        painter.save();
        QPainterPath corners;
        corners.addRoundedRect(_image, kWelcomeImageRadius, kWelcomeImageRadius);
        // Intersecting keeps a clip the caller has set, where replacing it could let the image
        // spill outside the exposed area.
        painter.setClipPath(corners, Qt::IntersectClip);
        if (const std::optional<QImage> image = images.image(imageRequest()); image && !image->isNull()) {
            // Scales the picture to cover the box and centres it: 400 by 400 in a box of 300 by
            // 200 becomes 300 by 300, and the clip cuts 50 off the top and the bottom.
            const QSizeF covered =
                QSizeF(image->size()).scaled(_image.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(
                QRectF(_image.center() - QPointF(covered.width() / 2, covered.height() / 2), covered),
                *image);
            // The name is written only over a picture that was drawn, not over the placeholder,
            // and inside the rounded clip.
            if (namesImage())
                paintWelcomeNameOnImage(painter, _image, *_overlayName, *_overlay);
        } else {
            painter.fillRect(_image, AppColors::onSurfaceAlpha(0.06));
        }
        // Ends the rounded clip, which would otherwise cut away the sections below the image.
        painter.restore();
    }
    if (!_text.isNull()) {
        painter.setFont(welcomeRowTextFont());
        painter.setPen(welcomeRowTextColour());
        painter.drawText(_text, kWelcomeTextFlags, _content);
    }

    if (!_tipButton.isNull()) {
        // A button rectangle exists only when _tips holds a value, so no further check is needed;
        // the same goes for the tippers below.
        const bool tipped = _tips->tippedByMe;
        painter.setPen(
            QPen(tipped ? QColor::fromRgba(kWelcomeTippedBorder) : AppColors::onSurfaceAlpha(0.16), 1));
        painter.setBrush(tipped ? QColor::fromRgba(kWelcomeTippedFill) : QColor(Qt::transparent));
        painter.drawRoundedRect(_tipButton.adjusted(0.5, 0.5, -0.5, -0.5), _tipButton.height() / 2,
                                _tipButton.height() / 2);
        const UserAvatarSpec me = myAvatar();
        const QPointF avatarAt(_tipButton.left() + kWelcomeButtonPadX, _tipButton.top() + kWelcomeButtonPadY);
        // The key depends on the device's pixel ratio, known only while painting, so avatars are
        // watched here and not in layout(). Their radius is fixed, hence false: an arrival asks
        // for a repaint without a new measurement.
        if (me.avatarUrl)
            watch(UserAvatar::imageRequestFor(*me.avatarUrl, me.radius, painter.device()->devicePixelRatioF())
                      .entryKey(),
                  false);
        UserAvatar::paint(painter, avatarAt, me, images);
        painter.setFont(welcomeRowTipLabelFont());
        painter.setPen(welcomeRowTipLabelColour());
        const double labelLeft = avatarAt.x() + 2 * kWelcomeMyAvatarRadius + kWelcomeButtonAvatarGap;
        painter.drawText(QRectF(labelLeft, _tipButton.top(),
                                _tipButton.right() - labelLeft - kWelcomeButtonPadX, _tipButton.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, tipLabel(tipped));
    }
    if (!_tippers.isNull()) {
        const qsizetype shown = std::min<qsizetype>(_tips->tippers.size(), kTippersShown);
        // Painting from first to last puts each avatar over the right part of the one before it;
        // hitTest() has to search in the opposite order.
        for (qsizetype i = 0; i < shown; ++i) {
            const UserAvatarSpec spec = welcomeRowTipperAvatar(_tips->tippers[i]);
            if (spec.avatarUrl)
                watch(UserAvatar::imageRequestFor(*spec.avatarUrl, spec.radius,
                                                  painter.device()->devicePixelRatioF())
                          .entryKey(),
                      false);
            UserAvatar::paint(painter, QPointF(_tippers.left() + kTipperShift * double(i), _tippers.top()),
                              spec, images);
        }
    }

    if (!_time.isNull()) {
        painter.setFont(appFont(10));
        painter.setPen(AppColors::textTertiary());
        painter.drawText(_time, Qt::AlignHCenter | Qt::AlignTop, _timeLabel);
    }
    for (const Chip& chip : _chips) {
        // Without a known current user no chip counts as the viewer's own.
        const bool own = _currentUserId && chip.reaction.userIds.contains(*_currentUserId);
        ReactionChip::paint(painter, chip.rect, *chip.emoji, chip.reaction.count, own);
    }
    // Painted last because it floats over the row's top right corner and may cover what lies
    // there.
    if (reactButton) {
        const QRectF button = reactButtonRect();
        painter.setPen(QPen(AppColors::divider(), 1));
        painter.setBrush(AppColors::cardBackground());
        painter.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        // The glyph of 18 in a button of 26 leaves (26 - 18) / 2 = 4 on each side.
        const double inset = (kWelcomeReactButton - kWelcomeReactIcon) / 2;
        paintActionGlyph(painter, MessageAction::react, button.adjusted(inset, inset, -inset, -inset),
                         AppColors::textSecondary(), false);
    }
    painter.restore();
}

WelcomeMessageBubble::Hit WelcomeMessageBubble::hitTest(const QPointF& point, bool reactButton) const {
    // Asked first because it is painted on top. The caller must pass the same flag as to paint(),
    // or a hidden button would take the hit.
    if (reactButton && reactButtonRect().contains(point))
        return {Hit::Kind::react, {}, l10n::tr(QStringLiteral("react"))};
    // A null rectangle contains no point, so sections that layout() left out cannot be hit.
    if (_tipButton.contains(point))
        return {Hit::Kind::tipButton, {}, tipLabel(false)};
    if (_tippers.contains(point)) {
        // The later avatars lie over the earlier ones.
        const qsizetype shown = std::min<qsizetype>(_tips->tippers.size(), kTippersShown);
        // At 20 from the left both the first avatar (0 to 24) and the second (15 to 39) match;
        // counting down finds the second, which is the one seen there.
        for (qsizetype i = shown - 1; i >= 0; --i)
            if (QRectF(_tippers.left() + kTipperShift * double(i), _tippers.top(), 2 * kWelcomeTipperRadius,
                       2 * kWelcomeTipperRadius)
                    .contains(point))
                return {Hit::Kind::tipper, _tips->tippers[i].userId, {}};
    }
    for (const Chip& chip : _chips)
        if (chip.rect.contains(point))
            return {Hit::Kind::reaction, chip.reaction.emoji,
                    ReactionChip::tooltip(*chip.emoji, chip.reaction.userIds, _reactorNames)};
    if (_image.contains(point))
        return {Hit::Kind::image, _imageUrl, {}};
    // Blank ground and the welcome text give the default hit, of kind none with empty strings.
    return {};
}

} // namespace belmiq
