#pragma once

#include "core/models/member.h"

#include <QWidget>

#include <chrono>

namespace belmiq {

// Stands in place of the composer while the member is timed out: counts the remaining time
// down once a second, recomputed from the clock, and reports the end once.
class TimeoutBanner : public QWidget {
    Q_OBJECT
public:
    explicit TimeoutBanner(MemberTimeout timeout, QWidget* parent = nullptr);
    ~TimeoutBanner() override;

    // A time-out with another end time recomputes at once; the ticking goes on.
    void setTimeout(MemberTimeout timeout);
    std::chrono::milliseconds remaining() const { return _remaining; }
    QString remainingText() const;

    QSize sizeHint() const override;

signals:
    void expired();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    MemberTimeout _timeout;
    std::chrono::milliseconds _remaining;
    int _timer = 0;
};

} // namespace belmiq
