#pragma once

#include "shared/widgets/paragraph_layout.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

namespace belmiq {

// Read-only text in the chat markup (bot embed fields, a bot's description): mentions, links,
// custom emoji and the rest of the markup, wrapped to the width, overflow clipped. Links show the
// pointing hand; a click opens the app's own links inside the app, others in the browser.
// Selectable text takes a mouse drag, Ctrl+A and Ctrl+C (custom emoji and rolls copy as their
// source text); a click that selected nothing still opens a link.
class FormattedText : public QWidget {
    Q_OBJECT
public:
    // A font size of 0 stands for the default 15.
    explicit FormattedText(QString text = {}, double fontSize = 0, QWidget* parent = nullptr);

    void setText(const QString& text, double fontSize = 0);
    // The plain text's colour, the foreground unless set.
    void setTextColor(const QColor& color);
    // Text a bot wrote: an outside link opens only once the user saw its host.
    void setConfirmsOutsideLinks(bool confirms) { _confirmsOutsideLinks = confirms; }
    void setSelectable(bool selectable);
    QString selectedText() const;
    const QString& text() const { return _text; }
    double fontSize() const { return _fontSize; }
    // The layout of the last parse; the same object until the text or the size changes.
    const ParagraphLayout* paragraph() const { return _layout.get(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // Before it is opened: tests and owners that route links themselves listen here.
    void linkActivated(const QString& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void parse();
    std::optional<QString> linkAt(const QPointF& point) const;
    bool hasSelection() const { return _anchor != _focus; }
    void select(int anchor, int focus);

    QString _text;
    double _fontSize = 15;
    std::optional<QColor> _textColor;
    bool _confirmsOutsideLinks = false;
    bool _selectable = false;
    bool _dragging = false;
    int _anchor = 0;
    int _focus = 0;
    std::unique_ptr<ParagraphLayout> _layout;
};

} // namespace belmiq
