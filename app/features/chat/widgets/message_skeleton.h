#pragma once

#include <QWidget>

namespace belmiq {

// The shimmering placeholder shown while a channel's first page loads: groups of message
// shapes stacked from the bottom up, like the list they stand in for.
class MessageSkeleton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShimmerMs = 1500;

    explicit MessageSkeleton(QWidget* parent = nullptr);
    ~MessageSkeleton() override;

    // One group per 180 px of height, from 2 to 20.
    static int groupCount(int availableHeight);
    // Group i from the bottom holds 1, 2, 3, 1, 2, 3, ... messages.
    static int messagesInGroup(int group) { return group % 3 + 1; }
    bool isShimmering() const { return _timer != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stop();

    qint64 _startedMs = 0;
    int _timer = 0;
};

} // namespace belmiq
