#pragma once

#include "core/models/rewards.h"

#include <QColor>
#include <QWidget>
#include <functional>

namespace belmiq {

class EasedValue;

// One tile of the forge's grid: the item's picture, its name and its price, or whether the
// user owns or wears it. A click selects it; hover lights it, selection rings it.
class ForgeCard : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString name;
        QColor rarityColor;
        bool owned = false;
        bool worn = false;
        bool selected = false;
    };

    ForgeCard(RewardItem item, Look look, std::function<void()> onTap, QWidget* parent = nullptr);

    const RewardItem& item() const { return _item; }
    const Look& look() const { return _look; }
    void setSelected(bool selected);
    // The line under the name: "Wearing", "Owned" or the price.
    QString statusText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RewardItem _item;
    Look _look;
    std::function<void()> _onTap;
    EasedValue* _hover;
    EasedValue* _ring;
};

} // namespace belmiq
