#pragma once

#include <QDialog>
#include <QString>
#include <qcoro/qcorotask.h>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace belmiq {

// Free-text feedback with a category, sent to the core server. "Send" waits for 40 characters
// after trimming; while a send runs every control is disabled. The dialog closes itself
// (accepted) only after a send went out.
class FeedbackDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinLength = 40;
    static constexpr int kMaxLength = 4000;

    explicit FeedbackDialog(const QString& initialText = QString(), QWidget* parent = nullptr);

    QString category() const { return _category; }
    bool isSending() const { return _sending; }
    // The trimmed text's length in UTF-16 code units, and whether it is enough.
    int length() const;
    bool longEnough() const { return length() >= kMinLength; }

private:
    void refresh();
    QCoro::Task<> send();

    QString _category = QStringLiteral("general");
    bool _sending = false;
    QPlainTextEdit* _text;
    QLabel* _tooShort;
    QLabel* _counter;
    QPushButton* _send;
    QPushButton* _cancel;
    QButtonGroup* _chips;
};

// True only when the dialog closed after a successful send.
QCoro::Task<bool> showFeedbackDialog(QWidget* parent, QString initialText = QString());

} // namespace belmiq
