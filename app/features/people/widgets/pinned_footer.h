#pragma once

#include <QWidget>

namespace belmiq {

// A body with a footer kept at the bottom of the space given: the body takes what is above the
// footer and, when it is taller, is cut off at the footer's top edge instead of pushing it out.
// Cards of one height in a row keep their footers aligned. Without a height of its own (in a
// column that sizes to content) the footer follows the body directly.
class PinnedFooter : public QWidget {
public:
    // Takes both widgets.
    PinnedFooter(QWidget* body, QWidget* footer, QWidget* parent = nullptr);

    QWidget* body() const { return _body; }
    QWidget* footer() const { return _footer; }
    bool bodyOverflows() const { return _overflows; }
    // The part of the body shown, in this widget's coordinates.
    QRect bodyClip() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static int heightOf(const QWidget* child, int width);
    void place();

    QWidget* _clip;
    QWidget* _body;
    QWidget* _footer;
    bool _overflows = false;
};

} // namespace belmiq
