#pragma once

#include <QObject>

#include <functional>

namespace belmiq {

// Notices the user's input anywhere in the application, keyboard as well as pointer, for the
// idle detection of the automatic away. Installed on the application while it lives.
class UserActivityFilter : public QObject {
    Q_OBJECT
public:
    explicit UserActivityFilter(std::function<void()> onActivity, QObject* parent = nullptr);
    ~UserActivityFilter() override;

    // The input events that count as activity.
    static bool isActivity(int eventType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> _onActivity;
};

} // namespace belmiq
