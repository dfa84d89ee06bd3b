#pragma once

#include <QAbstractButton>

namespace belmiq {

// The round button that takes a scrolled-up list back to the newest message, with a badge
// for the messages that arrived below.
class ScrollToBottomButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDiameter = 46;

    explicit ScrollToBottomButton(QWidget* parent = nullptr);

    void setNewBelowCount(int count);
    // "99+" above 99; empty below 1.
    static QString badgeText(int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int _count = 0;
    bool _hovered = false;
};

} // namespace belmiq
