#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <functional>

namespace belmiq {

class ComposerListOverlay;

// The composer's multi-line text field: one to eight lines high, themed, with the composer's
// key map. Enter without Shift asks to send, Shift+Enter breaks the line, Up on an empty field
// asks to edit the last own message, and the list keys go to an open suggestion list first.
// Key repeats are left to the field, so holding Enter sends once.
class ComposerField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 8;

    explicit ComposerField(QWidget* parent = nullptr);

    QString text() const;
    // Replaces the text as one undoable step, caret at `caret` (end of text by default).
    void setText(const QString& text, int caret = -1);
    // The caret's base: where the selection started.
    int caret() const;
    int length() const; // in code points

    void setHintText(const QString& hint) { setPlaceholderText(hint); }
    // The suggestion lists in the order they take keys; not owned.
    void setListOverlays(QList<ComposerListOverlay*> overlays) { _overlays = std::move(overlays); }
    // Offered every paste first; answering true means it took the clipboard (a picture), so
    // no text is pasted. None: pastes are text only.
    void setPasteInterceptor(std::function<bool(const QMimeData*)> interceptor) {
        _pasteInterceptor = std::move(interceptor);
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void sendRequested();
    void editLastOwnMessageRequested();
    void focusChanged(bool focused);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool handleListKey(QKeyEvent* event);
    bool anyListOpen() const;
    int heightForLines(int lines) const;
    int chromeHeight() const;
    void fitHeight();
    void followTextDirection();
    void applyTheme();

    QList<ComposerListOverlay*> _overlays;
    std::function<bool(const QMimeData*)> _pasteInterceptor;
};

} // namespace belmiq
