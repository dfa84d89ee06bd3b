/*
 * Runs boot actions against a time limit, so that one that throws or waits too long does not end
 * the boot. bootStep sets a timer and starts the action, and both try to settle one shared
 * StepRace. The first result wins, and bootStep turns it into a bool, with a printed line unless
 * the action finished.
 */
#include "boot/boot_step.h"

#include "boot/boot_log.h"
#include "boot/boot_trace.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

#include <QCoro/QCoroSignal>

#include <exception>
#include <memory>

namespace belmiq {

namespace {

// Settles once, with the first of: the action's end, its failure, the time limit.
class StepRace : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Pending, Finished, Failed, TimedOut };

    void settle(Outcome outcome, const QString& error = {}) {
        // An action that ends after its time-out changes neither the outcome nor the error.
        if (_outcome != Outcome::Pending)
            return;
        _outcome = outcome;
        _error = error;
        emit settled();
    }
    Outcome outcome() const { return _outcome; }
    QString error() const { return _error; }

signals:
    void settled();

private:
    Outcome _outcome = Outcome::Pending;
    QString _error;
};

// Both parameters are taken by value, so the coroutine keeps the action and the race alive even
// when bootStep has returned after a time-out.
QCoro::Task<> runAction(BootAction action, std::shared_ptr<StepRace> race) {
    try {
        co_await action();
        race->settle(StepRace::Outcome::Finished);
    } catch (const std::exception& error) {
        race->settle(StepRace::Outcome::Failed, errorText(error));
    } catch (...) {
        race->settle(StepRace::Outcome::Failed, QStringLiteral("unknown error"));
    }
}

} // namespace

void bootPrint(const QString& text) {
    debugPrint(text);
    bootLog(text);
}

void markBootStep(const QString& name) {
    bootPrint(BootTrace::instance().step(name));
}

QCoro::Task<bool> bootStep(const QString& name, BootAction action, qint64 limitMs) {
    auto race = std::make_shared<StepRace>();
    // The timer lives as long as the race, so it holds a plain pointer, not a share of it.
    Clock::instance().singleShot(limitMs, race.get(), [r = race.get()] { r->settle(StepRace::Outcome::TimedOut); });
    runAction(std::move(action), race);
    // The task starts at once, so an action that never suspends has already emitted the signal
    // here; waiting for it then would not end.
    if (race->outcome() == StepRace::Outcome::Pending)
        co_await qCoro(race.get(), &StepRace::settled);

    switch (race->outcome()) {
    case StepRace::Outcome::Finished:
        co_return true;
    case StepRace::Outcome::TimedOut:
        bootPrint(QStringLiteral("[boot] \"%1\" did not finish in %2s, starting without it").arg(name).arg(limitMs / 1000));
        co_return false;
    default:
        bootPrint(QStringLiteral("[boot] \"%1\" failed, starting without it: %2").arg(name, race->error()));
        co_return false;
    }
}

} // namespace belmiq

#include "boot_step.moc"
