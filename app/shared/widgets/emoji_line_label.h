#pragma once

#include "shared/widgets/emoji_text_line.h"

#include <QColor>
#include <QWidget>
#include <memory>

namespace belmiq {

// A label of one line of plain text, drawn as message text is drawn (EmojiTextLine): colour
// emoji, an ellipsis where the text is wider than the label, at the label's start side.
class EmojiLineLabel : public QWidget {
    Q_OBJECT
public:
    explicit EmojiLineLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // The text as shown: all of it, or a start of it and an ellipsis.
    QString shownText();
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<EmojiTextLine> _line;
    QColor _color;
};

} // namespace belmiq
