#pragma once

#include <QPushButton>

namespace belmiq {

class CastShadow;

// The app's call-to-action button: filled with the primary gradient, with a shadow and the
// primary glow, or with `soft` a tinted outline. The icon (20 px) stands before the label, the
// row centred. A button that cannot be pressed (disabled) keeps its look and ignores presses.
class GamifiedPrimaryButton : public QPushButton {
    Q_OBJECT
public:
    explicit GamifiedPrimaryButton(const QString& text = QString(), QWidget* parent = nullptr);

    void setSoft(bool soft);
    bool isSoft() const { return _soft; }
    // Inner spacing; 24 px left and right and 14 px top and bottom unless set.
    void setPadding(const QMargins& padding);
    QColor foreground() const;
    // The label as painted at the current width: cut with an ellipsis only when the button is
    // narrower than its size hint.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyShadows();
    int iconRoom() const;

    bool _soft = false;
    bool _keyboardFocus = false; // the ring shows only for focus reached by keys
    QMargins _padding{24, 14, 24, 14};
    CastShadow* _shadow;
};

} // namespace belmiq
