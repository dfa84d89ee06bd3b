#pragma once

#include <QWidget>

namespace belmiq {

// The warning strip above the composer while the send cooldown runs: a timer icon and
// "slow_down" with the seconds left.
class SlowDownBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    explicit SlowDownBar(QWidget* parent = nullptr);

    // Hidden at 0.
    void setSecondsLeft(int seconds);
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _seconds = 0;
};

} // namespace belmiq
