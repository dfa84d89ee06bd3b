/*
 * Shows a small round badge for voice activity and, while the pointer is over it, a separate card
 * listing channels and the people in them. The chip holds the presence data; cardLines turns it
 * into flat lines, which feed the card and the chip's accessible name. The card measures those
 * lines in setLines and paints them with the same heights. Chip and card each report the pointer
 * entering and leaving, and a delayed hide closes the card once neither has it.
 */
#include "features/home/widgets/voice_activity_chip.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace belmiq {

namespace {

constexpr int kVoiceCardPadding = 10;
constexpr int kVoiceCardChannelHeight = 22;
constexpr int kVoiceCardPersonHeight = 24;
constexpr int kVoiceCardMoreHeight = 20;
constexpr int kVoiceCardIndent = 22;
constexpr int kVoiceCardAvatar = 18;
constexpr qreal kVoiceCardTextSize = 13;

// Gives an empty string for an entry that is not an object and for a missing or null key, so
// callers test only for emptiness. contains() has to come before the lookup.
QString voiceEntryText(const Json& entry, const char* key) {
    if (!entry.is_object() || !entry.contains(key) || entry[key].is_null())
        return QString();
    return jsonTextForm(entry[key]);
}

// A headset with a microphone arm, in a square of `side` at `origin`.
void paintVoiceHeadset(QPainter& painter, const QRectF& box, const QColor& color) {
    // All measures are shares of the side. In a side of 100 the band ends at x 18 and 82, y 48,
    // inside the ear pieces that span 12 to 30 and 70 to 88 from y 45, so the parts join.
    const qreal s = box.width();
    QPen pen(color, s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF band(box.left() + s * 0.18, box.top() + s * 0.16, s * 0.64, s * 0.64);
    // drawArc counts in sixteenths of a degree from three o'clock, anticlockwise: this is the
    // upper half circle.
    painter.drawArc(band, 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(box.left() + s * 0.12, box.top() + s * 0.45, s * 0.18, s * 0.26), s * 0.05, s * 0.05);
    painter.drawRoundedRect(QRectF(box.left() + s * 0.70, box.top() + s * 0.45, s * 0.18, s * 0.26), s * 0.05, s * 0.05);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Starts at the middle of the right ear piece's lower edge: 0.70 + 0.09 across and 0.45 + 0.26
    // down.
    QPainterPath arm(QPointF(box.left() + s * 0.79, box.top() + s * 0.71));
    arm.quadTo(QPointF(box.left() + s * 0.76, box.top() + s * 0.86), QPointF(box.left() + s * 0.55, box.top() + s * 0.86));
    painter.drawPath(arm);
}

// A speaker with one sound wave.
void paintVoiceSpeaker(QPainter& painter, const QRectF& box, const QColor& color) {
    const qreal s = box.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPainterPath body;
    body.moveTo(box.left() + s * 0.12, box.top() + s * 0.38);
    body.lineTo(box.left() + s * 0.30, box.top() + s * 0.38);
    body.lineTo(box.left() + s * 0.52, box.top() + s * 0.18);
    body.lineTo(box.left() + s * 0.52, box.top() + s * 0.82);
    body.lineTo(box.left() + s * 0.30, box.top() + s * 0.62);
    body.lineTo(box.left() + s * 0.12, box.top() + s * 0.62);
    body.closeSubpath();
    painter.drawPath(body);
    painter.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Runs from 50 degrees below three o'clock to 50 above, so the wave opens evenly to the right
    // of the cone.
    painter.drawArc(QRectF(box.left() + s * 0.40, box.top() + s * 0.28, s * 0.40, s * 0.44), -50 * 16, 100 * 16);
}

// The initial is drawn only for a person without an avatar address. With an address but no picture
// yet, the filled circle stays empty.
void paintVoiceFace(QPainter& painter, const QRectF& box, const QString& avatarUrl, const QString& username) {
    QPainterPath circle;
    circle.addEllipse(box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::primary());
    painter.drawPath(circle);
    if (!avatarUrl.isEmpty()) {
        // The avatar's picture as every view of people has it: moving with its owner's animation.
        if (const std::optional<QImage> picture =
                UserAvatar::pictureFor(painter, avatarUrl, box, ImageStore::instance())) {
            // The round clip must end here, as the caller paints cosmetics over the face
            // afterwards.
            painter.save();
            painter.setClipPath(circle);
            painter.drawImage(box, *picture);
            painter.restore();
        }
        return; // a picture that does not load leaves the plain circle
    }
    QFont font = appFont(box.height() * 0.5);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(AppColors::onFill(AppColors::primary()));
    painter.drawText(box, Qt::AlignCenter, UserAvatar::initialOf(username));
}

// The card's own small avatar, holding the person's weapon as every avatar of a person does.
void paintVoiceAvatar(QPainter& painter, const QRectF& box, const VoiceActivityLine& line) {
    UserAvatarSpec worn;
    worn.radius = box.width() / 2;
    UserAvatar::dress(worn, line.userId, std::nullopt);
    // The order makes the layers: cosmetics behind, the face, then cosmetics in front.
    UserAvatar::paintCosmeticsBehind(painter, box, worn);
    // cardLines writes "?" for a missing name; it is turned back into an empty name, so that
    // UserAvatar chooses the initial.
    paintVoiceFace(painter, box, line.avatarUrl, line.text == u"?" ? QString() : line.text);
    UserAvatar::paintCosmeticsOver(painter, box, worn);
}

} // namespace

VoiceActivityChip::VoiceActivityChip(QHash<QString, QList<Json>> presenceByChannel,
                                     QHash<QString, QString> channelNames, QWidget* parent)
    : QWidget(parent), _presence(std::move(presenceByChannel)), _names(std::move(channelNames)) {
    setObjectName(QStringLiteral("voice_activity_chip"));
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_Hover);
    refreshAccessibleName();
}

// Joins the text of all card lines, headings and the count of further people included, so the
// chip's content can be read without opening the card.
void VoiceActivityChip::refreshAccessibleName() {
    QStringList parts;
    for (const VoiceActivityLine& line : cardLines(_presence, _names))
        parts << line.text;
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

VoiceActivityChip::~VoiceActivityChip() {
    cancelHide();
    // The card is a window without a parent, so the chip has to delete it. It also refers back to
    // the chip and must not outlive it.
    delete _card;
}

VoiceActivityChip* VoiceActivityChip::showing(QHash<QString, QList<Json>> presenceByChannel,
                                              QHash<QString, QString> channelNames, QWidget* shown) {
    // Reusing the shown chip keeps its hover state and open card across a presence update. The
    // cast gives null for a null or different widget, and then a new chip is made.
    if (auto* chip = qobject_cast<VoiceActivityChip*>(shown)) {
        chip->setPresence(std::move(presenceByChannel), std::move(channelNames));
        return chip;
    }
    return new VoiceActivityChip(std::move(presenceByChannel), std::move(channelNames));
}

void VoiceActivityChip::setPresence(QHash<QString, QList<Json>> presenceByChannel,
                                    QHash<QString, QString> channelNames) {
    _presence = std::move(presenceByChannel);
    _names = std::move(channelNames);
    refreshAccessibleName();
    // A card that was opened once is kept when hidden, so it is refreshed here whether or not it
    // is visible.
    if (_card)
        _card->setLines(cardLines(_presence, _names));
}

bool VoiceActivityChip::isCardShown() const {
    return _card && _card->isVisible();
}

QList<VoiceActivityLine> VoiceActivityChip::cardLines(const QHash<QString, QList<Json>>& presenceByChannel,
                                                      const QHash<QString, QString>& channelNames) {
    QStringList channelIds = presenceByChannel.keys();
    // QHash has no stable order; sorting by id keeps the channels from changing places between
    // updates. Ids compare as text, so "10" comes before "9".
    channelIds.sort();
    QList<VoiceActivityLine> lines;
    for (const QString& channelId : std::as_const(channelIds)) {
        const QString name = channelNames.value(channelId);
        // A channel without a known name is headed by its id. The heading is added even when
        // nobody is in the channel.
        lines.append({VoiceActivityLine::Kind::channel, name.isEmpty() ? channelId : name, {}});
        // operator[] on a const QHash returns a value, and the const reference keeps that copy
        // alive through the loop.
        const QList<Json>& people = presenceByChannel[channelId];
        // Never exactly 4 of 5 or more: a list that is cut shows 3 and the count.
        const qsizetype shown = people.size() <= kShownPeopleLimit ? people.size() : kShownPeopleLimit - 1;
        for (qsizetype i = 0; i < shown; ++i) {
            const QString username = voiceEntryText(people[i], "username");
            lines.append({VoiceActivityLine::Kind::person,
                          username.isEmpty() ? QStringLiteral("?") : username,
                          voiceEntryText(people[i], "avatar_url"), voiceEntryText(people[i], "user_id")});
        }
        // With a limit of 4, four people are all listed, while five give three names and a count
        // of 2. The count is therefore never 1.
        if (shown < people.size())
            lines.append({VoiceActivityLine::Kind::more,
                          l10n::trArgs(QStringLiteral("voice_channel_and_x_more"),
                                       {{QStringLiteral("count"), QString::number(people.size() - shown)}}),
                          {}});
    }
    return lines;
}

QPoint VoiceActivityChip::cardPosition(const QRect& chipRect, const QSize& cardSize, Qt::LayoutDirection direction) {
    // All values are global. The card is centred on the chip's height, and nothing here holds it
    // inside the screen.
    const int top = chipRect.center().y() - cardSize.height() / 2;
    if (direction == Qt::RightToLeft)
        return {chipRect.left() - kCardGap - cardSize.width(), top};
    // QRect::right() is the last column inside: a chip at x 100 and 20 wide gives 119, so 1 is
    // added to measure the gap from 120.
    return {chipRect.right() + 1 + kCardGap, top};
}

// Called by the card as the pointer enters and leaves it. Entering goes through showCard, which
// cancels the hide that leaving the chip had scheduled.
void VoiceActivityChip::setOverCard(bool over) {
    _overCard = over;
    if (over)
        showCard();
    else
        scheduleHide();
}

void VoiceActivityChip::enterEvent(QEnterEvent* event) {
    _overChip = true;
    showCard();
    QWidget::enterEvent(event);
}

void VoiceActivityChip::leaveEvent(QEvent* event) {
    _overChip = false;
    scheduleHide();
    QWidget::leaveEvent(event);
}

void VoiceActivityChip::showCard() {
    cancelHide();
    if (!_card)
        _card = new VoiceActivityCard(*this);
    // The lines go in before the move, because setLines sets the card size that cardPosition
    // centres. The chip's global place is read anew each time, as the chip may have moved since.
    _card->setLines(cardLines(_presence, _names));
    const QRect chipRect(mapToGlobal(QPoint(0, 0)), size());
    _card->move(cardPosition(chipRect, _card->size(), layoutDirection()));
    if (!_card->isVisible())
        _card->show();
}

void VoiceActivityChip::scheduleHide() {
    cancelHide();
    // The delay lets the pointer cross the gap between chip and card. When it runs out, both flags
    // are checked again, and the card is hidden rather than deleted so that it can be shown again.
    _hideTimer = Clock::instance().singleShot(kHideDelayMs, this, [this] {
        _hideTimer = 0;
        if (_overChip || _overCard || !_card)
            return;
        _card->hide();
    });
}

void VoiceActivityChip::cancelHide() {
    // exchange() reads the id and zeroes the member in one step, so no id is cancelled twice.
    // Without a pending timer the id passed on is 0.
    Clock::instance().cancel(std::exchange(_hideTimer, 0));
}

void VoiceActivityChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppColors::panelBackground(), 1.5));
    painter.setBrush(AppColors::success());
    painter.drawEllipse(box);
    // A fifth is taken off each side, so the headset fills the middle 60 percent of the circle.
    const qreal inset = box.width() * 0.2;
    paintVoiceHeadset(painter, box.adjusted(inset, inset, -inset, -inset), AppColors::onFill(AppColors::success()));
}

VoiceActivityCard::VoiceActivityCard(VoiceActivityChip& chip)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), _chip(chip) {
    setObjectName(QStringLiteral("voice_activity_card"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A window without a parent does not inherit the chip's direction, so it is copied.
    setLayoutDirection(chip.layoutDirection());
    // Any picture that arrives repaints the card; it is not compared with the avatars listed.
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
}

// Both setLines and paintEvent take heights from here, which keeps the card exactly as tall as its
// painted lines.
int VoiceActivityCard::lineHeight(const VoiceActivityLine& line) const {
    switch (line.kind) {
    case VoiceActivityLine::Kind::channel:
        return kVoiceCardChannelHeight;
    case VoiceActivityLine::Kind::person:
        return kVoiceCardPersonHeight;
    case VoiceActivityLine::Kind::more:
        return kVoiceCardMoreHeight;
    }
    return 0;
}

void VoiceActivityCard::setLines(QList<VoiceActivityLine> lines) {
    _lines = std::move(lines);
    const QFontMetrics channelMetrics(appFont(kVoiceCardTextSize));
    int width = kMinWidth;
    // One channel with two people gives 20 + 22 + 2 * 24 = 90.
    int height = 2 * kVoiceCardPadding;
    for (const VoiceActivityLine& line : std::as_const(_lines)) {
        height += lineHeight(line);
        // A name 80 wide needs 80 + 22 + 18 + 6 = 126, or 146 with the padding. Names count up to
        // kNameMaxWidth, while other lines are held only by kMaxWidth in the resize below.
        const int textWidth = line.kind == VoiceActivityLine::Kind::person
                                  ? std::min(channelMetrics.horizontalAdvance(line.text), kNameMaxWidth) +
                                        kVoiceCardIndent + kVoiceCardAvatar + 6
                                  : channelMetrics.horizontalAdvance(line.text) + kVoiceCardIndent;
        width = std::max(width, textWidth + 2 * kVoiceCardPadding);
    }
    resize(std::min(width, kMaxWidth), height);
    update();
}

void VoiceActivityCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.setBrush(AppColors::cardBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int inner = width() - 2 * kVoiceCardPadding;
    // Rectangles are laid out left to right and mirrored for a right-to-left layout.
    const auto place = [&](int x, int y, int w, int h) {
        // In a card 200 wide, an avatar 18 wide at x 22 starts at 32, or mirrored at 200 - 10 - 22
        // - 18 = 150, which leaves the same 32 on the right.
        const int left = rtl ? width() - kVoiceCardPadding - x - w : kVoiceCardPadding + x;
        return QRect(left, y, w, h);
    };
    const Qt::Alignment textAlign = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    QFont font = appFont(kVoiceCardTextSize);
    int y = kVoiceCardPadding;
    for (const VoiceActivityLine& line : std::as_const(_lines)) {
        const int h = lineHeight(line);
        switch (line.kind) {
        case VoiceActivityLine::Kind::channel: {
            paintVoiceSpeaker(painter, place(0, y + (h - 16) / 2, 16, 16), AppColors::textSecondary());
            // The font object is shared by all lines, so each kind sets its own weight; otherwise
            // the heading's weight would carry over to the people below.
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(AppColors::onSurface());
            const QRect text = place(kVoiceCardIndent, y, inner - kVoiceCardIndent, h);
            painter.drawText(text, textAlign, QFontMetrics(font).elidedText(line.text, Qt::ElideRight, text.width()));
            break;
        }
        case VoiceActivityLine::Kind::person: {
            paintVoiceAvatar(
                painter,
                place(kVoiceCardIndent, y + (h - kVoiceCardAvatar) / 2, kVoiceCardAvatar, kVoiceCardAvatar),
                line);
            font.setWeight(QFont::Normal);
            painter.setFont(font);
            painter.setPen(AppColors::onSurface70());
            const int x = kVoiceCardIndent + kVoiceCardAvatar + 6;
            // In a card 200 wide, inner is 180 and x is 46, so a name has 134 or kNameMaxWidth,
            // whichever is less. Longer names end in dots.
            const QRect text = place(x, y, std::min(kNameMaxWidth, inner - x), h);
            painter.drawText(text, textAlign, QFontMetrics(font).elidedText(line.text, Qt::ElideRight, text.width()));
            break;
        }
        case VoiceActivityLine::Kind::more: {
            font.setWeight(QFont::Normal);
            painter.setFont(font);
            painter.setPen(AppColors::textSecondary());
            const QRect text = place(kVoiceCardIndent, y, inner - kVoiceCardIndent, h);
            painter.drawText(text, textAlign, line.text);
            break;
        }
        }
        y += h;
    }
}

void VoiceActivityCard::enterEvent(QEnterEvent* event) {
    // The chip keeps both hover flags, so the card only passes its own on and never hides itself.
    _chip.setOverCard(true);
    QWidget::enterEvent(event);
}

void VoiceActivityCard::leaveEvent(QEvent* event) {
    _chip.setOverCard(false);
    QWidget::leaveEvent(event);
}

} // namespace belmiq
