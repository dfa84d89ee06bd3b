#include "core/services/reward_moments.h"

#include "core/utils/clock.h"
#include "core/utils/completion.h"

namespace belmiq {

RewardMoments::RewardMoments() = default;

RewardMoments& RewardMoments::instance() {
    static RewardMoments* moments = new RewardMoments;
    return *moments;
}

ObservableValue<bool>& RewardMoments::inCall() {
    return instance()._inCall;
}

ObservableValue<bool>& RewardMoments::typing() {
    return instance()._typing;
}

bool RewardMoments::isQuiet() {
    return !inCall().value() && !typing().value();
}

std::optional<QString> RewardMoments::busyReason() {
    if (inCall().value())
        return QStringLiteral("call");
    if (typing().value())
        return QStringLiteral("typing");
    return std::nullopt;
}

QCoro::Task<> RewardMoments::whenQuiet() {
    while (!isQuiet()) {
        Completion changed;
        const auto complete = [changed]() mutable { changed.complete(); };
        const QMetaObject::Connection call =
            QObject::connect(&inCall(), &ObservableValueBase::changed, complete);
        const QMetaObject::Connection typed =
            QObject::connect(&typing(), &ObservableValueBase::changed, complete);
        co_await changed.wait();
        QObject::disconnect(call);
        QObject::disconnect(typed);
    }
}

void RewardMoments::noteTyping() {
    RewardMoments& self = instance();
    self._typing.set(true);
    Clock::instance().cancel(self._typingTimer);
    self._typingTimer = Clock::instance().singleShot(kTypingMs, &self, [] {
        instance()._typingTimer = 0;
        instance()._typing.set(false);
    });
}

void RewardMoments::composerClosed() {
    RewardMoments& self = instance();
    Clock::instance().cancel(self._typingTimer);
    self._typingTimer = 0;
    self._typing.set(false);
}

void RewardMoments::noteMessageSent() {
    emit instance().action(QStringLiteral("message"));
}

void RewardMoments::noteVoiceState(bool active, bool connected) {
    RewardMoments& self = instance();
    self._inCall.set(active || connected);
    const bool joined = connected && !self._voiceConnected;
    self._voiceConnected = connected;
    if (joined)
        noteVoiceJoined();
}

void RewardMoments::noteVoiceJoined() {
    emit instance().action(QStringLiteral("voice"));
}

} // namespace belmiq
