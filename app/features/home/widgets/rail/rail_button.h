#pragma once

#include "features/home/widgets/rail/rail_item.h"
#include "shared/widgets/home_icons.h"

namespace belmiq {

// A round-cornered square button under the server list (add a server, discover servers), with
// 8 of space below it. A selected button takes the accent fill.
class RailButton : public RailItem {
    Q_OBJECT
public:
    static constexpr int kSide = 40;
    static constexpr int kGapBelow = 8;

    enum class Look { addServer, discover };
    RailButton(Look look, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return _selected.target() > 0.5; }
    QRectF buttonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look _look;
    RailTween _selected;
};

} // namespace belmiq
