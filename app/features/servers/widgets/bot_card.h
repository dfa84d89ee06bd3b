#pragma once

#include "core/utils/json.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

// One public bot of the catalogue: avatar, name and add button, the description on up to three
// lines, and chips for its commands and communities. A click anywhere else opens its details.
// Named "bot_row_<id>", its add button "bot_add_<id>".
class BotCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> open;
        std::function<void()> add;
        std::function<void()> staff; // null outside staff mode
    };

    BotCard(Json bot, Actions actions, QWidget* parent = nullptr);

    // The add button follows the width; a spinner stands in for it while installing.
    void setCardWidth(double width, bool inGrid);
    void setInstalling(bool installing);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Json _bot;
    Actions _actions;
    QVBoxLayout* _column;
    QPushButton* _add;
    QWidget* _spinner;
    QWidget* _gridGap = nullptr;
    bool _hovered = false;
};

// A grey stand-in of a card while the catalogue loads.
class BotCardSkeleton : public QWidget {
public:
    explicit BotCardSkeleton(QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return 106; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace belmiq
