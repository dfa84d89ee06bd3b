#pragma once

#include "shared/hats/hat_stats.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QPainter;

namespace belmiq {

// The effective bonuses of a hat id; all zeros for none or an id without a row.
HatStats hatStatsOf(const std::optional<QString>& hatId);
// The non-zero (kind, value) pairs in kind order.
QList<std::pair<HatStatKind, double>> hatStatEntries(const HatStats& stats);
// "HatStats(" + the non-zero entries as "kind: value" joined by ", " + ")".
QString hatStatsText(const HatStats& stats);
size_t qHash(const HatStats& stats, size_t seed = 0);

// Rounded to two decimals (halves away from zero), whole values without decimals, and a
// decimal comma in the languages that write one.
QString hatStatNumber(double value);
// The translation key of a kind's label ("hat_stat_" + kind).
QString hatStatKey(HatStatKind kind);
QColor hatStatColor(HatStatKind kind);
// The kind's icon in a colour, painted into a square.
void paintHatStatIcon(QPainter& painter, const QRectF& square, HatStatKind kind, const QColor& colour);

// The intro line and one line per bonus; none when the hat has no bonus.
std::optional<QString> hatBonusText(const std::optional<QString>& hatId);

// One line of a hat's bonuses: an icon and a value per bonus, scaled down (never up) to the
// width it gets. Empty (zero size) for a hat without bonuses.
class HatBonusChips : public QWidget {
    Q_OBJECT
public:
    HatBonusChips(const std::optional<QString>& hatId, double size, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    // The value texts in order, as shown.
    QStringList valueTexts() const;
    QList<HatStatKind> kinds() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont valueFont() const;
    double naturalWidth() const;

    QList<std::pair<HatStatKind, double>> _entries;
    double _size;
};

} // namespace belmiq
