#pragma once

#include <QWidget>

namespace belmiq {

// The bar above the list that offers to jump to the first unread message: the count and when
// it began at the left, "mark as read" at the right.
class NewMessagesBanner : public QWidget {
    Q_OBJECT
public:
    // `time` and `date` are already formatted texts.
    NewMessagesBanner(int count, QString time, QString date, QWidget* parent = nullptr);

    QString text() const;
    // The right-hand part that marks the channel read.
    QRect markReadArea() const;

    QSize sizeHint() const override { return {600, 32}; }

signals:
    void openRequested();
    void markReadRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int _count;
    QString _time;
    QString _date;
};

} // namespace belmiq
