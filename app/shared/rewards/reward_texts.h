#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace belmiq {

// The words and colours every reward surface shares. The owner voice speaks to the user about
// their own item or an open quest; the neutral voice describes someone else's item.

// The translated rarity for the four known names; any other text as it is.
QString rewardRarityLabel(const QString& rarity);
// The rarity's colour (common's for an unknown name), readable on the theme's grounds.
QColor rewardRarityColor(const QString& rarity);

QString rewardReasonForOwner(const std::optional<QString>& source,
                             const std::optional<QString>& itemId = std::nullopt);
QString rewardReasonNeutral(const std::optional<QString>& source, const std::optional<QString>& itemId);

struct RewardStory {
    std::optional<QString> note; // trimmed; none when blank
    QString reason;
};
RewardStory rewardStoryForOwner(const std::optional<QString>& source, const std::optional<QString>& note,
                                const std::optional<QString>& itemId = std::nullopt);

// How a locked catalogue hat can be had.
QString rewardLockedHow(const QString& hatRef, std::optional<qint64> priceSparks);

// "Name · Rarity", and the trimmed reason on a second line when it is not blank.
QString rewardTooltip(const QString& name, const QString& rarity, const std::optional<QString>& reason);

// The locked-tile look that locked cards, quest cards and hat picker cards share.
QColor rewardTileSurface();
QColor rewardTileBorder();
QColor rewardTileMuted();

// Where a reward tile puts its picture (at most `maxGlyph` square, centred in the free height),
// its name (11 px) and its rarity line (9 px, semi-bold).
struct RewardTileLayout {
    QFont nameFont;
    QFont rarityFont;
    QRectF glyph;
    QRectF name;
    QRectF rarity;

    static RewardTileLayout of(const QRectF& tile, qreal horizontalPadding, qreal maxGlyph);
};
// The tile's rounded frame (radius 13) with a one-pixel border.
void paintRewardTileFrame(QPainter& painter, const QRectF& tile, const QColor& surface, const QColor& border);
// The name and the rarity line, each on one line with an ellipsis; the rarity upper-cased.
void paintRewardTileTexts(QPainter& painter, const RewardTileLayout& layout, const QString& name,
                          const QColor& nameColour, const QString& rarity, const QColor& rarityColour);

// A filled circle with a white check mark: the badge of a chosen or worn tile.
void paintRewardCheckBadge(QPainter& painter, const QRectF& badge, const QColor& fill);

} // namespace belmiq
