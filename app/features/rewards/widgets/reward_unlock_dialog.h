#pragma once

#include "core/models/rewards.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// One newly unlocked reward: its picture, name, rarity and why it was earned. A hat can be put
// on from here ("Wear it" accepts the dialog); anything else only closes.
class RewardUnlockDialog : public QDialog {
    Q_OBJECT
public:
    RewardUnlockDialog(const RewardGrant& grant, int more, QWidget* parent = nullptr);

    const RewardGrant& grant() const { return _grant; }

    // The name the dialog gives the grant.
    static QString displayName(const RewardGrant& grant);

private:
    RewardGrant _grant;
};

// True only when closed with "Wear it".
QCoro::Task<bool> showRewardUnlock(QWidget* context, RewardGrant grant, int more);

using RewardShown = std::function<void(const RewardGrant&)>;
using RewardClosed = std::function<void(const RewardGrant&, bool wear)>;

// At most three dialogs, one after another, each at a quiet moment, while the Sparks
// celebrations are held; the last counts the grants left without one. Gives the ref of the
// last hat the user chose to wear.
QCoro::Task<std::optional<QString>> showRewardUnlockQueue(QWidget* context, QList<RewardGrant> grants,
                                                          RewardShown shown, RewardClosed closed);

// The persistent notice about the hat a new account came with; its action opens the rewards.
void showWelcomeHatNotice(const QString& hatRef, const QString& text, std::function<void()> open);

} // namespace belmiq
