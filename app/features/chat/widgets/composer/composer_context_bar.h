#pragma once

#include <QPainterPath>
#include <QWidget>

class QLabel;

namespace belmiq {

class ComposerIconButton;
class EmojiLineLabel;

// The strip above the composer's field that says what the next send does: editing an own
// message, or replying to someone (with that message's text on one line). Its close button
// asks to leave that mode.
class ComposerContextBar : public QWidget {
    Q_OBJECT
public:
    ComposerContextBar(const QString& objectName, QPainterPath glyph, QWidget* parent = nullptr);

    // An empty preview shows the title alone.
    void setContent(const QString& title, const QString& preview = QString());
    QString title() const;
    QString preview() const { return _previewText; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();
    void placeMargins();

    QPainterPath _glyph;
    QLabel* _title;
    EmojiLineLabel* _preview;
    QString _previewText;
    ComposerIconButton* _close;
};

} // namespace belmiq
