/*
 * Decides when newly earned rewards are shown, and welcomes a user on their first action. A
 * celebration loads the rewards, waits for a quiet moment, runs the unlock queue, wears the chosen
 * hat and marks the grants seen; an action first records onboarding, then starts a celebration.
 * Loading, wearing, marking and display go through the hooks. Since this object may be destroyed
 * or disposed during a wait, the coroutines check for that before they go on.
 */
#include "features/rewards/reward_celebrator.h"

#include "core/analytics/analytics.h"
#include "core/l10n/translations.h"
#include "core/services/reward_moments.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/rewards/widgets/reward_unlock_dialog.h"

#include <QWidget>

namespace belmiq {

// Only the queue and the notice get defaults here. The load, wear, markSeen and markOnboarded
// hooks are called without a test, so the caller must set them; report, context and openRewards
// may stay empty.
RewardCelebrator::RewardCelebrator(RewardCelebratorHooks hooks, QObject* parent)
    : QObject(parent)
    , _hooks(std::move(hooks)) {
    if (!_hooks.unlockQueue)
        _hooks.unlockQueue = showRewardUnlockQueue;
    if (!_hooks.welcomeNotice)
        _hooks.welcomeNotice = showWelcomeHatNotice;
    _actions =
        connect(&RewardMoments::instance(), &RewardMoments::action, this, [this](const QString& action) {
            spawn(onAction(action), this, QStringLiteral("onboarding"));
        });
}

// Stops new actions from arriving; a coroutine already waiting ends at its next check of the flag.
void RewardCelebrator::dispose() {
    _disposed = true;
    disconnect(_actions);
}

void RewardCelebrator::report(const QString& event, Json properties) {
    if (_hooks.report)
        _hooks.report(event, std::move(properties));
    else
        spawn(Analytics::capture(event, std::move(properties)), nullptr,
              QStringLiteral("reporting ") + event);
}

// Grants from registration are left out of the unlock queue; a hat among them is announced by
// welcome() instead.
QList<RewardGrant> RewardCelebrator::celebratable(const Rewards& rewards) {
    QList<RewardGrant> grants;
    for (const RewardGrant& grant : rewards.unseen())
        if (grant.source != u"register")
            grants.append(grant);
    return grants;
}

QCoro::Task<> RewardCelebrator::celebrate() {
    if (_disposed)
        co_return;
    // Passes never overlap. A call during a pass only asks for another and returns at once, so
    // three such calls lead to one further pass, and awaiting them does not mean the rewards were
    // shown.
    if (_running) {
        _again = true;
        co_return;
    }
    QPointer<RewardCelebrator> self(this);
    _running = true;
    try {
        do {
            // Cleared before the pass, so that a request made while it runs is not lost.
            _again = false;
            co_await celebrateOnce();
        } while (self && _again && !_disposed);
    } catch (...) {
        // Without this reset after an exception, each later call would take the pass for still
        // running and show nothing.
        if (self)
            _running = false;
        throw;
    }
    if (self)
        _running = false;
}

QCoro::Task<> RewardCelebrator::celebrateOnce() {
    QPointer<RewardCelebrator> self(this);
    std::optional<Rewards> rewards = co_await _hooks.load();
    if (!self || !rewards || _disposed)
        co_return;
    _last = rewards;
    _onboarded = rewards->onboarded;
    QList<RewardGrant> grants = celebratable(*rewards);
    // The grants stay unseen here, so the celebration that follows onboarding can still show them.
    if (!_onboarded) {
        if (!grants.isEmpty())
            report(QStringLiteral("reward_unlock_deferred"),
                   {{"reason", "not_onboarded"}, {"count", qint64(grants.size())}});
        co_return;
    }
    if (grants.isEmpty()) {
        // What is unseen but not celebrated, such as a registration grant, is marked seen without
        // a dialog.
        if (rewards->unseenCount > 0)
            co_await _hooks.markSeen();
        co_return;
    }
    const std::optional<QString> waitedFor = RewardMoments::busyReason();
    if (waitedFor) {
        report(QStringLiteral("reward_unlock_deferred"),
               {{"reason", waitedFor->toStdString()}, {"count", qint64(grants.size())}});
        co_await RewardMoments::whenQuiet();
        if (!self || _disposed)
            co_return;
        // The wait can be long and the first answer stale by now: grants may have been seen
        // elsewhere or new ones added, so the list is built afresh.
        rewards = co_await _hooks.load();
        if (!self || !rewards || _disposed)
            co_return;
        _last = rewards;
        _onboarded = rewards->onboarded;
        grants = celebratable(*rewards);
        if (grants.isEmpty())
            co_return;
    }
    QWidget* context = _hooks.context ? _hooks.context() : nullptr;
    // With no widget to show on, nothing is marked seen, and a later pass can try again.
    if (!context)
        co_return;
    const std::string waited = waitedFor ? waitedFor->toStdString() : std::string("nothing");
    // The callbacks hold a guarded pointer and their own copy of the wait reason, as they may run
    // after this object is gone.
    std::function<void(const RewardGrant&)> shown = [self, waited](const RewardGrant& grant) {
        if (self)
            self->report(QStringLiteral("reward_unlock_shown"), {{"item_id", grant.itemId.toStdString()},
                                                                 {"source", grant.source.toStdString()},
                                                                 {"rarity", grant.rarity.toStdString()},
                                                                 {"waited_for", waited}});
    };
    std::function<void(const RewardGrant&, bool)> closed = [self](const RewardGrant& grant, bool wear) {
        if (self)
            self->report(QStringLiteral("reward_unlock_closed"),
                         {{"item_id", grant.itemId.toStdString()}, {"wear", wear}});
    };
    auto queue = _hooks.unlockQueue(context, grants, std::move(shown), std::move(closed));
    const std::optional<QString> hat = co_await std::move(queue);
    if (!self || _disposed)
        co_return;
    // Marking follows whether or not a hat was chosen, and does not depend on the result of
    // wearing it.
    if (hat)
        co_await _hooks.wear(*hat);
    if (!self)
        co_return;
    co_await _hooks.markSeen();
}

QCoro::Task<> RewardCelebrator::onAction(QString action) {
    // The _onboarding flag turns away further actions while the first is still being handled.
    if (_disposed || _onboarded || _onboarding)
        co_return;
    QPointer<RewardCelebrator> self(this);
    _onboarding = true;
    const std::optional<bool> first = co_await _hooks.markOnboarded();
    if (!self)
        co_return;
    // No answer leaves _onboarded false, so the next action tries again. An answer of false means
    // this was not the first time: the welcome is skipped, but the celebration still runs.
    if (!first || _disposed) {
        _onboarding = false;
        co_return;
    }
    _onboarded = true;
    try {
        if (*first) {
            report(QStringLiteral("onboarded"), {{"via", action.toStdString()}});
            // Rewards from an earlier pass are reused, and a load is made only if there was none.
            std::optional<Rewards> rewards = _last;
            if (!rewards) {
                rewards = co_await _hooks.load();
                if (!self)
                    co_return;
            }
            welcome(rewards, action);
        }
        co_await celebrate();
    } catch (...) {
        if (self)
            _onboarding = false;
        throw;
    }
    if (self)
        _onboarding = false;
}

void RewardCelebrator::welcome(const std::optional<Rewards>& rewards, const QString& action) {
    if (!rewards || _disposed)
        return;
    const RewardGrant* hat = nullptr;
    // The loop does not stop at a match, so the last registration hat in the list is taken.
    for (const RewardGrant& grant : rewards->owned)
        if (grant.source == u"register" && grant.kind == u"hat")
            hat = &grant;
    // The notice is about the hat being worn, so it is dropped if the user wears another or none.
    if (!hat || rewards->wornHatId != hat->ref)
        return;
    QWidget* context = _hooks.context ? _hooks.context() : nullptr;
    if (!context)
        return;
    const QString ref = hat->ref;
    const QString text = l10n::tr(ref == u"beanie" ? QStringLiteral("welcome_hat_toast")
                                                   : QStringLiteral("welcome_hat_toast_generic"));
    QPointer<RewardCelebrator> self(this);
    _hooks.welcomeNotice(ref, text, [self, ref] {
        if (!self)
            return;
        self->report(QStringLiteral("welcome_hat_toast_tapped"), {{"hat", ref.toStdString()}});
        if (self->_hooks.openRewards)
            self->_hooks.openRewards();
    });
    // Reported only once the notice has been handed over, so the early returns above leave no
    // "shown" event.
    report(QStringLiteral("welcome_hat_toast_shown"),
           {{"hat", ref.toStdString()}, {"via", action.toStdString()}});
}

} // namespace belmiq
