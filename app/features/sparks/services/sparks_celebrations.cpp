/*
 * Queues sparks credits for celebration one at a time, in order of arrival, and feeds the queue
 * from socket events; grants skip it and show a short notice instead. Credits enter through add(),
 * current() tells which one may be on stage, and finish() removes it so that the next can follow.
 * The foreground flag and the count of holds decide whether the front credit shows, and changed
 * tells listeners to ask current() again. Finished credits and shown grants both bump the wallet
 * change counter.
 */
#include "features/sparks/services/sparks_celebrations.h"

#include "core/api/ws_client.h"
#include "core/utils/debug_print.h"
#include "core/utils/transient_notice.h"
#include "features/sparks/widgets/sparks_icons.h"

#include <QGuiApplication>

namespace belmiq {

namespace {
// Stands in for the built-in queue while set. It is not owned here, so whoever sets it must keep
// it alive and set nullptr before deleting it.
SparksCelebrations* gQueue = nullptr;
constexpr int kGrantNoticeMs = 6000;
} // namespace

SparksWalletChanges& SparksWalletChanges::instance() {
    static auto* changes = new SparksWalletChanges;
    return *changes;
}

void SparksWalletChanges::bump() {
    emit changed(++_value);
}

SparksCelebrations& SparksCelebrations::instance() {
    if (gQueue)
        return *gQueue;
    static auto* queue = new SparksCelebrations;
    return *queue;
}

void SparksCelebrations::setInstance(SparksCelebrations* queue) {
    gQueue = queue;
}

SparksCelebrations::SparksCelebrations(QObject* parent)
    : QObject(parent) {}

void SparksCelebrations::add(const SparksCredit& credit) {
    const QString key = credit.key();
    // finish() leaves the key in the seen set, so a credit delivered again is ignored even after
    // its celebration. A credit with an empty key cannot be matched and is queued each time.
    if (!key.isEmpty()) {
        if (_seen.contains(key))
            return;
        _seen.insert(key);
    }
    _queue.append(std::make_shared<const SparksCredit>(credit));
    debugPrint(QStringLiteral("[sparks] a credit of %1 is queued (%2 waiting; %3)")
                   .arg(credit.sparks)
                   .arg(_queue.size())
                   .arg(!_foreground ? QStringLiteral("the app is in the background")
                        : _holds > 0 ? QStringLiteral("the stage is held")
                                     : QStringLiteral("on stage when first")));
    emit changed();
}

// During a hold only the pinned credit may show; in the background nothing does, though the queue
// keeps its order.
SparksCreditRef SparksCelebrations::current() const {
    if (!_foreground || _queue.isEmpty())
        return nullptr;
    if (_holds == 0 || _queue.first() == _pinned)
        return _queue.first();
    return nullptr;
}

void SparksCelebrations::hold() {
    // Read before the count rises, since current() itself depends on it. With A on stage, a hold
    // lets A play on; once A finishes the pin is gone, and B waits for the release.
    if (_holds == 0)
        _pinned = current();
    if (++_holds == 1)
        emit changed();
}

// Holds nest: only the release that brings the count to 0 reopens the stage, and a surplus call is
// ignored so the count cannot go negative.
void SparksCelebrations::release() {
    if (_holds == 0)
        return;
    if (--_holds == 0) {
        _pinned.reset();
        emit changed();
    }
}

// Waits for an empty queue, not an empty stage: credits kept back by a hold or the background
// still delay it.
QCoro::Task<> SparksCelebrations::whenIdle() {
    if (_queue.isEmpty())
        co_return;
    Completion waiter;
    _idleWaiters.append(waiter);
    co_await waiter.wait();
}

// Compares pointers, not contents, so a late or repeated call for a credit no longer in front
// changes nothing. The finished signal carries its own copy, since it is delivered after the
// credit has left the queue.
void SparksCelebrations::finish(const SparksCreditRef& credit) {
    if (_queue.isEmpty() || _queue.first() != credit)
        return;
    _queue.removeFirst();
    _pinned.reset();
    SparksWalletChanges::instance().bump();
    // Listeners hear of it after this call returned, as a broadcast stream delivers.
    QMetaObject::invokeMethod(
        this, [this, done = *credit] { emit finished(done); }, Qt::QueuedConnection);
    // The list is emptied before any waiter resumes, so one that calls whenIdle() again joins a
    // new list, not the one being walked.
    if (_queue.isEmpty())
        for (Completion waiter : std::exchange(_idleWaiters, {}))
            waiter.complete();
    emit changed();
}

void SparksCelebrations::setForeground(bool foreground) {
    if (_foreground == foreground)
        return;
    _foreground = foreground;
    emit changed();
}

// Call it once the QGuiApplication exists: the flag is set first, so a call made too early is not
// made good by a later one.
void SparksCelebrations::observeLifecycle() {
    if (_observing)
        return;
    _observing = true;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Later changes are judged more strictly than the starting state: a change to inactive counts
    // as the background, while inactive at the start counts as the foreground.
    connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setForeground(state == Qt::ApplicationActive); });
    // Before any window was activated the state is not known yet, which counts as the
    // foreground; only a state that says the app is away counts as the background.
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    setForeground(state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended);
}

StreamSubscription listenForSparksCredits(WsClient& socket, QObject* context) {
    return listen(socket.on(QStringLiteral("sparks_credited")), &WsEventChannel::event, context,
                  [](const Json& event) {
                      // The queue is looked up per event, so one set through setInstance() after
                      // subscribing still receives the credits.
                      if (const std::optional<SparksCredit> credit = SparksCredit::fromEvent(event))
                          SparksCelebrations::instance().add(*credit);
                  });
}

StreamSubscription listenForSparksGrants(WsClient& socket, QObject* context) {
    return listen(socket.on(QStringLiteral("sparks_granted")), &WsEventChannel::event, context,
                  [](const Json& event) {
                      if (const std::optional<SparksGrant> grant = SparksGrant::fromEvent(event))
                          showSparksGrant(*grant);
                  });
}

void showSparksGrant(const SparksGrant& grant) {
    SparksWalletChanges::instance().bump();
    TransientNotice notice;
    notice.text = grant.message();
    notice.durationMs = kGrantNoticeMs;
    showTransientNotice(notice, sparksGrantNoticeIcon());
}

} // namespace belmiq
