#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace belmiq {

class ClockAnimation;
class CustomEmojiPickerDialog;

// The emoji picker of a narrow window, in a panel under the composer's field instead of a
// popup: a handle to drag it taller or shorter, then the picker filling the rest. Its height
// grows and shrinks over 220 ms; closed, it takes no room.
class ComposerEmojiPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHandleHeight = 22;
    static constexpr int kMinHeight = 220;
    static constexpr qint64 kResizeMs = 220;

    using Picked = std::function<void(const QString& text)>;

    ComposerEmojiPanel(bool isDm, Picked onPicked, QWidget* parent = nullptr);

    // The height first kept for a window `windowHeight` high: a fifth of it, 120 to 260.
    static int initialHeight(int windowHeight);
    // The height shown for a kept one (or none): within 220 and the window less 260.
    static int shownHeight(std::optional<int> kept, int windowHeight);
    // The kept height after the handle moved `dy` (up is negative): within 220 and the window
    // less 260, at most nine tenths of it.
    static int draggedHeight(std::optional<int> kept, int windowHeight, int dy);

    bool isOpen() const { return _open; }
    void setOpen(bool open);
    std::optional<int> keptHeight() const { return _kept; }
    CustomEmojiPickerDialog* picker() const { return _picker; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int windowHeight() const;
    void animateTo(int height);

    bool _isDm;
    Picked _onPicked;
    bool _open = false;
    std::optional<int> _kept;
    std::optional<int> _dragFrom;
    std::optional<int> _dragKept;
    int _height = 0;
    int _animFrom = 0;
    int _animTo = 0;
    ClockAnimation* _resize;
    QPointer<CustomEmojiPickerDialog> _picker;
};

} // namespace belmiq
