#pragma once

#include "core/models/rewards.h"
#include "core/utils/json.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// The home shell's side of each celebration step.
struct RewardCelebratorHooks {
    // The shown home screen, or nullptr.
    std::function<QWidget*()> context;
    std::function<QCoro::Task<std::optional<Rewards>>()> load;
    // True the first time, false after; none on failure.
    std::function<QCoro::Task<std::optional<bool>>()> markOnboarded;
    std::function<QCoro::Task<>()> markSeen;
    std::function<void()> openRewards;
    std::function<QCoro::Task<>(QString hatRef)> wear;
    // The unlock dialogs (showRewardUnlockQueue unless replaced).
    std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QList<RewardGrant> grants,
                                                      std::function<void(const RewardGrant&)> shown,
                                                      std::function<void(const RewardGrant&, bool)> closed)>
        unlockQueue;
    // The welcome-hat notice (showWelcomeHatNotice unless replaced).
    std::function<void(QString hatRef, QString text, std::function<void()> open)> welcomeNotice;
    // Product analytics (Analytics::capture unless replaced).
    std::function<void(QString event, Json properties)> report;
};

// Celebrates newly granted rewards with the unlock dialogs, but only at a quiet moment and
// only once the user has done a first real thing (sent a message or joined a voice room).
// One per home screen.
class RewardCelebrator : public QObject {
    Q_OBJECT
public:
    explicit RewardCelebrator(RewardCelebratorHooks hooks, QObject* parent = nullptr);

    // One celebration pass; during a pass, however many calls arrive, one more pass follows.
    QCoro::Task<> celebrate();
    void dispose();

    // The grants worth a dialog: the new ones, latest first, without a new account's own.
    static QList<RewardGrant> celebratable(const Rewards& rewards);

private:
    QCoro::Task<> celebrateOnce();
    QCoro::Task<> onAction(QString action);
    void welcome(const std::optional<Rewards>& rewards, const QString& action);
    void report(const QString& event, Json properties);

    RewardCelebratorHooks _hooks;
    QMetaObject::Connection _actions;
    bool _running = false;
    bool _again = false;
    bool _disposed = false;
    bool _onboarded = false;
    bool _onboarding = false;
    std::optional<Rewards> _last;
};

} // namespace belmiq
