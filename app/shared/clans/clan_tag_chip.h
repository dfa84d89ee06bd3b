#pragma once

#include "shared/clans/clan_tag.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace belmiq {

// The chip of a worn clan tag after a name; `size` is the tag's font size. Painted rows use
// these three functions, the ClanTagChip widget wraps the same ones.
QSizeF clanTagChipSize(const ClanTag& tag, double size);
void paintClanTagChip(QPainter& painter, const QPointF& topLeft, const ClanTag& tag, double size);
// "Clan tag of" the community; empty when the community's name is unknown.
QString clanTagChipTooltip(const ClanTag& tag);

// The chip as a widget, of size zero without a tag. Its tooltip names the community and opens
// only for a resting pointer, so dragging the row it sits in never pops it.
class ClanTagChip : public QWidget {
    Q_OBJECT
public:
    ClanTagChip(std::optional<ClanTag> tag, double size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ClanTag> _tag;
    double _size;
};

} // namespace belmiq
