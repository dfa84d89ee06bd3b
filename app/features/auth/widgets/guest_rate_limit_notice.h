#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

namespace belmiq {

// The warning after a rate-limited guest start: how long to wait, and optionally the way to
// create an account instead.
class GuestRateLimitNotice : public QWidget {
    Q_OBJECT
public:
    GuestRateLimitNotice(std::chrono::seconds wait, std::function<void()> onCreateAccount, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace belmiq
