#pragma once

#include <QWidget>

class QLabel;

namespace belmiq {

// A turning ring; it runs only while shown.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QWidget* parent = nullptr);
    ~ProgressRing() override;
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stop();
    int _timer = 0;
};

// A progress ring with "loading" under it, centred; named after what it waits for.
class LoadingPane : public QWidget {
    Q_OBJECT
public:
    explicit LoadingPane(const QString& objectName, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* _text;
};

// The outline of a conversation, shown while the last server is being restored. Still.
class RestoringSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit RestoringSkeleton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace belmiq
