/*
 * Lays out and paints one chip of the roster. New data comes in through setLook(), which measures
 * how far a held weapon sticks out of the avatar and sizes the widget by it. paintEvent() shifts
 * its drawing by the same lead, so the avatar stays in line with slotOffset().
 */
#include "features/voice/widgets/conquest/kingdom_roster_chip.h"

#include "core/constants/app_colors.h"
#include "features/voice/widgets/conquest/kingdom_board_painter.h"
#include "features/voice/widgets/marble_world/marble_glyphs.h"
#include "features/voice/widgets/voice_member_badges.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

const QColor kChipInk(0xFF4A3A28);
constexpr double kChipRadius = 10;
constexpr double kChipGap = 3;

QFont chipNumberFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(11);
    font.setWeight(QFont::ExtraBold);
    return font;
}

} // namespace

KingdomRosterChip::KingdomRosterChip(KingdomChipLook look, bool narrow, QWidget* parent)
    : QWidget(parent) {
    setLook(std::move(look), narrow);
    // An avatar arriving later repaints the chip that waits for it.
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, qOverload<>(&QWidget::update));
}

void KingdomRosterChip::setLook(KingdomChipLook look, bool narrow) {
    m_look = std::move(look);
    // The gesture handler is created with the first look that has an action and kept from then on;
    // a later look without actions hands it empty ones.
    if (!m_gestures && (m_look.onWatch || m_look.onMenu))
        m_gestures = new VoiceMemberGestures(this, m_look.onWatch, m_look.onMenu, narrow);
    else if (m_gestures)
        m_gestures->setActions(m_look.onWatch, m_look.onMenu, narrow);
    // The chip names its member, whatever the gestures say of the tap.
    setToolTip(m_look.name);
    setAccessibleName(m_look.name);
    const CosmeticReach reach =
        m_look.isBot ? CosmeticReach() : UserAvatar::reachOf(m_look.hat, m_look.weapon, 2 * kChipRadius);
    // The painting leaves one pixel at the left already, so only the rest needs room: a reach of
    // 5.2 gives a lead of 5. Below, the row leaves 24 / 2 - 10 = 2 pixels free.
    m_weaponLead = int(std::ceil(std::max(0.0, reach.left - 1)));
    m_weaponBelow = int(std::ceil(std::max(0.0, reach.bottom - (kRowHeight / 2.0 - kChipRadius))));
    // sizeHint() reads both weapon margins, so they must be set before this.
    setFixedSize(sizeHint());
    update();
}

double KingdomRosterChip::pillWidth() const {
    // The 10 added pixels are 5 of padding on either side of the number.
    return QFontMetricsF(chipNumberFont(font())).horizontalAdvance(QString::number(m_look.number)) + 10;
}

QSize KingdomRosterChip::sizeHint() const {
    // The 2 beside the diameter is one free pixel at each end. With no weapon and a pill of 17 the
    // width is 20 + 2 + 3 + 17 = 42.
    return QSize(m_weaponLead + int(std::ceil(2 * kChipRadius + 2 + kChipGap + pillWidth())),
                 kCrownRoom + kRowHeight + m_weaponBelow);
}

void KingdomRosterChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_look.dimmed ? 0.4 : 1.0);
    const double left = m_weaponLead + 1;
    const QPointF centre(left + kChipRadius, kCrownRoom + kRowHeight / 2.0);
    if (m_look.isBot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look.color);
        painter.drawEllipse(centre, kChipRadius, kChipRadius);
        paintKingdomBotIcon(painter, centre, kChipInk, 13);
    } else {
        UserAvatarSpec spec;
        spec.name = m_look.name;
        spec.radius = kChipRadius;
        spec.avatarUrl = m_look.avatarUrl;
        spec.hatId = m_look.hat;
        spec.hatTint = m_look.hatTint;
        spec.weaponId = m_look.weapon;
        UserAvatar::paint(painter, centre - QPointF(kChipRadius, kChipRadius), spec, ImageStore::instance());
    }
    // Drawn over the face. The 2-pixel line reaches one pixel past the radius, which is why `left`
    // starts one pixel in.
    painter.setPen(QPen(m_look.color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, kChipRadius, kChipRadius);
    // The centre lies at y 21, so the trophy spans y 2 to 14 and overlaps the avatar's top by 3
    // pixels.
    if (m_look.crowned)
        painter.drawPixmap(QPointF(left + 3, centre.y() - kChipRadius - 9),
                           marbleGlyphIcon(MarbleGlyph::trophy, AppColors::goldText(), 12).pixmap(12, 12));
    const QRectF pill(left + 2 * kChipRadius + kChipGap, centre.y() - 8, pillWidth(), 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.color);
    painter.drawRoundedRect(pill, 8, 8);
    painter.setFont(chipNumberFont(font()));
    painter.setPen(kChipInk);
    painter.drawText(pill, Qt::AlignCenter, QString::number(m_look.number));
}

} // namespace belmiq
