/*
 * Supplies the wording, colours and painting shared by reward tiles. A reward's source becomes a
 * translation key through sourceKey, and sources it does not know fall back to handGrantedReason.
 * For painting, RewardTileLayout::of measures the fonts and divides the tile first; the text
 * painter then draws with those same fonts and boxes. The paint functions save and restore the
 * painter, so a caller's pen and brush survive them.
 */
#include "shared/rewards/reward_texts.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/forge_items.h"
#include "core/theme/app_fonts.h"

#include <QPainter>
#include <QSet>

namespace belmiq {

namespace {

// A source listed here is looked up under both "reward_how_" and "reward_earned_", so a new entry
// needs a translation for each.
const QSet<QString>& knownSources() {
    static const QSet<QString> sources{"register",
                                       "join_official",
                                       "create_server",
                                       "self_host",
                                       "server_growth",
                                       "supporter",
                                       "profile_complete",
                                       "encryption",
                                       "referral",
                                       "feedback",
                                       "streak_7",
                                       "streak_30",
                                       "streak_365",
                                       "anniversary_1y",
                                       "dnd",
                                       "marble_kingdom",
                                       "marble_battle_won",
                                       "marble_cities_5",
                                       "marble_game_won",
                                       "marble_games_5",
                                       "marble_games_25",
                                       "marble_world_join",
                                       "marble_world_clan_win",
                                       "marble_world_conquests_10",
                                       "marble_world_conquests_50",
                                       "marble_world_reinforce_10",
                                       "marble_world_usurper",
                                       "marble_world_regalia",
                                       "marble_world_broken_crown",
                                       "friends_3",
                                       "shop",
                                       "season_winter",
                                       "season_spring",
                                       "season_halloween"};
    return sources;
}

// Tells forge items from other rewards by item id; a missing id gets the "special" text.
QString handGrantedReason(const std::optional<QString>& itemId) {
    return l10n::tr(itemId && isForgeItem(*itemId) ? QStringLiteral("reward_how_forge")
                                                   : QStringLiteral("reward_how_special"));
}

std::optional<QString> sourceKey(const std::optional<QString>& source, const char* prefix) {
    if (!source || !knownSources().contains(*source))
        return std::nullopt;
    // This one source has a key that differs from its name: "anniversary_1y" with "reward_how_"
    // becomes "reward_how_anniversary", while "streak_7" simply becomes "reward_how_streak_7".
    const QString suffix = *source == u"anniversary_1y" ? QStringLiteral("anniversary") : *source;
    return QString::fromLatin1(prefix) + suffix;
}

bool knownRarity(const QString& rarity) {
    return rarity == u"common" || rarity == u"uncommon" || rarity == u"rare" || rarity == u"legendary";
}

} // namespace

QString rewardRarityLabel(const QString& rarity) {
    // An unknown rarity is shown as it came, without asking for a translation key.
    return knownRarity(rarity) ? l10n::tr(QStringLiteral("reward_rarity_") + rarity) : rarity;
}

QColor rewardRarityColor(const QString& rarity) {
    // The base colour covers "common" as well as an empty or unknown rarity.
    QRgb base = 0xFF9BA0AA;
    if (rarity == u"uncommon")
        base = 0xFF5FA356;
    else if (rarity == u"rare")
        base = 0xFF4C85FF;
    else if (rarity == u"legendary")
        base = 0xFFE8B23A;
    return AppColors::statusText(QColor::fromRgba(base));
}

QString rewardReasonForOwner(const std::optional<QString>& source, const std::optional<QString>& itemId) {
    const std::optional<QString> key = sourceKey(source, "reward_how_");
    return key ? l10n::tr(*key) : handGrantedReason(itemId);
}

QString rewardReasonNeutral(const std::optional<QString>& source, const std::optional<QString>& itemId) {
    const std::optional<QString> key = sourceKey(source, "reward_earned_");
    return key ? l10n::tr(*key) : handGrantedReason(itemId);
}

RewardStory rewardStoryForOwner(const std::optional<QString>& source, const std::optional<QString>& note,
                                const std::optional<QString>& itemId) {
    RewardStory story{std::nullopt, rewardReasonForOwner(source, itemId)};
    // A note of nothing but spaces leaves story.note empty, so a caller has just one case of "no
    // note" to handle.
    if (note && !note->trimmed().isEmpty())
        story.note = note->trimmed();
    return story;
}

QString rewardLockedHow(const QString& hatRef, std::optional<qint64> priceSparks) {
    // The named items are tested before the price, so they keep their own explanation even when a
    // price is passed.
    if (hatRef == u"usurper_crown" || hatRef == u"usurper_sword")
        return l10n::tr(QStringLiteral("reward_how_marble_world_usurper"));
    if (hatRef == u"broken_crown")
        return l10n::tr(QStringLiteral("reward_how_marble_world_broken_crown"));
    if (priceSparks)
        return l10n::tr(QStringLiteral("reward_how_forge"));
    // With no source given, this always ends in handGrantedReason. The "hat:" prefix turns the
    // bare reference into the item id checked there, so "fedora" is looked up as "hat:fedora".
    return rewardReasonForOwner(std::nullopt, QStringLiteral("hat:") + hatRef);
}

QString rewardTooltip(const QString& name, const QString& rarity, const std::optional<QString>& reason) {
    QString text = name + QStringLiteral(" · ") + l10n::tr(QStringLiteral("reward_rarity_") + rarity);
    // The reason goes on a second line, trimmed; a blank one adds no line break.
    if (reason && !reason->trimmed().isEmpty())
        text += u'\n' + reason->trimmed();
    return text;
}

QColor rewardTileSurface() {
    return AppColors::pick(QColor::fromRgba(0xFF121214), AppColors::cardBackground());
}

QColor rewardTileBorder() {
    return AppColors::pick(QColor::fromRgba(0xFF2A2A32), AppColors::divider());
}

QColor rewardTileMuted() {
    return AppColors::pick(QColor::fromRgba(0xFF9BA0AA), AppColors::textSecondary());
}

} // namespace belmiq

namespace belmiq {

// Anchors the two text lines to the bottom and gives the glyph what is left above. Take a 94 x 124
// tile with padding 4, maxGlyph 48 and, say, text heights of 14 and 11: the inner box is 86 x 108,
// the glyph area 108 - 14 - 11 - 4 = 79, and the 48 px glyph is centred in it at y 23.5. The name
// then starts at 91 and the rarity at 105, ending at 116, the inner bottom.
RewardTileLayout RewardTileLayout::of(const QRectF& tile, qreal horizontalPadding, qreal maxGlyph) {
    RewardTileLayout layout;
    layout.nameFont = appFont(11);
    layout.rarityFont = appFont(9);
    layout.rarityFont.setWeight(QFont::DemiBold);
    // Weight and spacing have to be set before the font is measured below, or the height would
    // belong to a different font.
    layout.rarityFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const qreal nameHeight = QFontMetricsF(layout.nameFont).height();
    const qreal rarityHeight = QFontMetricsF(layout.rarityFont).height();
    const QRectF inner = tile.adjusted(horizontalPadding, 8, -horizontalPadding, -8);
    // On a tile too short for both lines the area stops at 0, so the glyph vanishes instead of
    // getting a negative size.
    const qreal glyphArea = std::max<qreal>(0, inner.height() - nameHeight - rarityHeight - 4);
    const qreal side = std::min<qreal>({maxGlyph, glyphArea, inner.width()});
    layout.glyph = QRectF(inner.center().x() - side / 2, inner.top() + (glyphArea - side) / 2, side, side);
    layout.name = QRectF(inner.left(), inner.top() + glyphArea + 4, inner.width(), nameHeight);
    layout.rarity = QRectF(inner.left(), layout.name.bottom(), inner.width(), rarityHeight);
    return layout;
}

void paintRewardTileFrame(QPainter& painter, const QRectF& tile, const QColor& surface,
                          const QColor& border) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(surface);
    // The half-pixel inset puts the middle of the 1 px border on pixel centres, which keeps
    // straight edges sharp under antialiasing and inside the tile.
    painter.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    painter.restore();
}

void paintRewardTileTexts(QPainter& painter, const RewardTileLayout& layout, const QString& name,
                          const QColor& nameColour, const QString& rarity, const QColor& rarityColour) {
    painter.save();
    painter.setFont(layout.nameFont);
    painter.setPen(nameColour);
    painter.drawText(layout.name, Qt::AlignCenter,
                     QFontMetricsF(layout.nameFont).elidedText(name, Qt::ElideRight, layout.name.width()));
    // An empty rarity draws nothing, but its space stays reserved, so names line up across
    // neighbouring tiles of the same size.
    if (!rarity.isEmpty()) {
        painter.setFont(layout.rarityFont);
        painter.setPen(rarityColour);
        // Upper case is applied before eliding, because capitals are wider and would otherwise
        // overrun the width just measured.
        painter.drawText(layout.rarity, Qt::AlignCenter,
                         QFontMetricsF(layout.rarityFont)
                             .elidedText(rarity.toUpper(), Qt::ElideRight, layout.rarity.width()));
    }
    painter.restore();
}

void paintRewardCheckBadge(QPainter& painter, const QRectF& badge, const QColor& fill) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(badge);
    // The tick is drawn in units of an 18-wide badge, so a 36 px badge doubles its points and its
    // stroke.
    const qreal s = badge.width() / 18.0;
    QPen tick(Qt::white, 1.8 * s);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = badge.center();
    // The offsets run from the left, down to the low corner and up to the right; y grows
    // downwards, so +3 is the lowest point.
    painter.drawPolyline(
        QPolygonF({c + QPointF(-4, 0) * s, c + QPointF(-1.2, 3) * s, c + QPointF(4.2, -3) * s}));
    painter.restore();
}

} // namespace belmiq
