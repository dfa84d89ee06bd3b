#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace belmiq {

class EmojiGridView;
class EmojiPickerFooter;
class EmojiPickerOverlay;
class EmojiPickerRail;
class EmojiPickerState;

// The one emoji picker: the user's most-used emojis, their personal ones, the current
// server's, every other server's and the unicode categories, with a search field that has
// the keys first (arrows move into the grid, Enter picks), a rail of section shortcuts and a
// footer that names the emoji under the pointer. A pick hands the emoji's text to `onPicked`:
// unicode characters, a custom emoji token, or (with `preferShortcode`) the shortcode of an
// emoji the current server resolves. Emojis the server's policy locks cannot be picked.
class CustomEmojiPickerDialog : public QWidget {
    Q_OBJECT
public:
    using Picked = std::function<void(const QString& text)>;
    struct Options {
        bool isDm = false;
        bool preferShortcode = false;
        // Off only for the warm-up's picker, which must ask no server anything.
        bool loads = true;
    };

    CustomEmojiPickerDialog(Options options, Picked onPicked, std::function<void()> onClose, QWidget* parent = nullptr);
    ~CustomEmojiPickerDialog() override;

    // A dialog over `context`'s window; a pick closes it, then calls `onPicked`.
    static EmojiPickerOverlay* show(QWidget* context, Picked onPicked, bool isDm = false, bool preferShortcode = false);
    // Above `anchor` (the composer's emoji button), shortcodes preferred unless told otherwise
    // (a reaction wants tokens); a click outside closes it, a pick closes it and then calls
    // `onPicked` (may be empty) and emits the overlay's picked(). A hidden anchor opens the
    // dialog.
    static EmojiPickerOverlay* showAnchored(QWidget* anchor, bool isDm, Picked onPicked, bool preferShortcode = true);
    // Where the anchored picker goes in a window of `window` size, above an anchor whose
    // top-left is `anchorTopLeft` in window coordinates.
    static QRect anchoredRect(QSize window, QPoint anchorTopLeft, int anchorWidth);
    // Once per process: reads the catalogue and draws the colour emoji font's first glyphs, the
    // two costs of a first open, so that a picker opened later does not wait for them.
    static void warmUp();

    EmojiPickerState& state() { return *_state; }
    QLineEdit* searchField() const { return _search; }
    EmojiGridView* grid() const { return _grid; }
    EmojiPickerRail* rail() const { return _rail; }
    EmojiPickerFooter* footer() const { return _footer; }
    QPushButton* addButton() const { return _add; }
    // Opens the choice of the six skin tones; the one chosen stays for every later picker.
    QToolButton* skinToneButton() const { return _tone; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void activate(qsizetype section, qsizetype cell);
    void showLocked(const QString& label);
    void chooseSkinTone(int tone);

    Picked _onPicked;
    std::function<void()> _onClose;
    EmojiPickerState* _state;
    QLineEdit* _search;
    QToolButton* _tone;
    QPushButton* _add;
    EmojiPickerRail* _rail;
    EmojiGridView* _grid;
    EmojiPickerFooter* _footer;
};

} // namespace belmiq
