#pragma once

#include <QWidget>

class QLabel;

namespace belmiq {

class ComposerIconButton;

// A one-line notice right above the composer: the outcome of a command, as a success or an
// error. It asks to go away (dismissRequested) when its time is up or its close button is
// pressed; the host then clears it. A new text starts the time again, the same text does not.
class ComposerNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultDurationMs = 6000;

    explicit ComposerNotice(QWidget* parent = nullptr);

    // Shows the notice; called again with the same text it keeps its running time.
    void setNotice(const QString& text, bool isError, qint64 durationMs = kDefaultDurationMs);
    // Hides it and stops its time.
    void clear();

    QString text() const { return _text; }
    bool isError() const { return _isError; }

signals:
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeMargins();
    void restartTimer(qint64 durationMs);
    void cancelTimer();
    void requestDismiss();

    QString _text;
    bool _isError = false;
    int _timer = 0;
    QLabel* _label;
    ComposerIconButton* _close;
};

} // namespace belmiq
