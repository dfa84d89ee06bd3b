#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace belmiq {

class RewardCelebrator;

// What the home screen does for rewards: it lends the settings dialog the rewards page, the
// feedback dialog and the worn hat, and drives the celebrations of new rewards (after the first
// frame, after a feedback that earned one, after a quest's Sparks were celebrated). Lives as the
// home screen's child.
class RewardsHome : public QObject {
    Q_OBJECT
public:
    RewardsHome(QWidget* home, std::function<void()> openRewards);
    ~RewardsHome() override;

    RewardCelebrator* celebrator() const { return _celebrator; }
    // The settings dialog on its rewards tab (the welcome notice's action).
    void openRewards();

    // The settings dialog's rewards page, feedback dialog and worn hat.
    static void installSettingsSeams();

private:
    void celebrateAfterChange();

    QPointer<QWidget> _home;
    std::function<void()> _openRewards;
    RewardCelebrator* _celebrator = nullptr;
};

} // namespace belmiq
