#pragma once

#include <QList>
#include <QWidget>

namespace belmiq {

// Cards in rows of one to three equal columns chosen from the room between the side insets;
// the cards of a row stretch to the tallest. Cards are children it positions itself.
class BotCardGrid : public QWidget {
    Q_OBJECT
public:
    BotCardGrid(QList<QWidget*> cards, int sideInset, QWidget* parent = nullptr);

    int columns() const { return _columns; }
    const QList<QWidget*>& cards() const { return _cards; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply);

    QList<QWidget*> _cards;
    int _inset;
    int _columns = 1;
};

} // namespace belmiq
