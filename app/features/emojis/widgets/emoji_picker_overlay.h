#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>

namespace belmiq {

class CustomEmojiPickerDialog;

// Holds a picker above everything in a window: a layer over the whole window (clear, or a dim
// barrier for the dialog) that closes on a click outside the picker, and the picker on a
// raised surface at the place `placement` gives for the window's size.
class EmojiPickerOverlay : public QWidget {
    Q_OBJECT
public:
    using Placement = std::function<QRect(QSize window)>;

    EmojiPickerOverlay(QWidget* window, Placement placement, QColor barrier);

    // Takes the picker, places it and shows everything with the search field focused.
    void present(CustomEmojiPickerDialog* picker);
    CustomEmojiPickerDialog* picker() const { return _picker; }
    void close();

signals:
    // The text of the emoji picked, after the overlay closed: for hosts that listen rather than
    // pass a callback (reactions).
    void picked(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    Placement _placement;
    QColor _barrier;
    CustomEmojiPickerDialog* _picker = nullptr;
};

} // namespace belmiq
