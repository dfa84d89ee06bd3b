#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace belmiq {

// A message's own text turned into what the user edits: every custom emoji token becomes its
// short code between colons.
QString editableMessageText(const QString& content);

// The field that stands in a message's place while the user edits it: a multi-line text that
// grows with its content, and "cancel" and "save" below it. Enter saves, Shift+Enter starts a
// new line, Escape cancels.
class InlineMessageEditor : public QWidget {
    Q_OBJECT
public:
    explicit InlineMessageEditor(QString messageId, const QString& text, QWidget* parent = nullptr);

    QString messageId() const { return _messageId; }
    QString text() const;
    QPlainTextEdit* field() const { return _field; }
    // The height the editor wants at its width.
    int wantedHeight() const;

signals:
    void saveRequested(const QString& text);
    void cancelRequested();
    // The text grew or shrank by a line: the row makes room.
    void wantedHeightChanged(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int fieldHeight() const;

    QString _messageId;
    QPlainTextEdit* _field;
    QPushButton* _cancel;
    QPushButton* _save;
    int _lastWanted = 0;
};

} // namespace belmiq
