#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace belmiq {

// The frame of a link preview: a rounded card with a thin border and a coloured bar along its
// leading edge, at most `maxWidth` wide, its content in `column()`. With an activation the
// whole card is a link (pointing hand, click, Enter).
class LinkPreviewCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 4;

    LinkPreviewCard(QColor bar, int maxWidth, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return _column; }
    // A gradient bar from top to bottom instead of one colour.
    void setBarGradient(QList<QColor> stops);
    void setActivation(std::function<void()> activate);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor _bar;
    QList<QColor> _gradient;
    int _maxWidth;
    QVBoxLayout* _column;
    std::function<void()> _activate;
    bool _hovered = false;
};

} // namespace belmiq
