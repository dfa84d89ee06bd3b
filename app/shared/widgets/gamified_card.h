#pragma once

#include <QMargins>
#include <QWidget>

namespace belmiq {

// A rounded card (corner radius 16) in the theme's card colour with one soft drop shadow; its
// child sits inside `padding` and is clipped to the card's corners, and `margin` lies outside
// the card. The shadow may fall past the widget's edge: a sibling under the card casts it.
class GamifiedCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 16;

    // `child` is reparented to the card.
    GamifiedCard(QWidget* child, const QMargins& padding, const QMargins& margin = {}, QWidget* parent = nullptr);

    // The card's own rectangle, inside the margin.
    QRect cardRect() const { return rect().marginsRemoved(_margin); }
    QWidget* child() const { return _child; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clipChild();

    QWidget* _child;
    QMargins _margin;
};

} // namespace belmiq
