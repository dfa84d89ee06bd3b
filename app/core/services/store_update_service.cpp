/*
 * Asks the runner about store updates over a method channel and turns its loosely typed replies
 * into plain values. The four requests go through callStoreUpdateChannel, which makes the
 * channel's callback awaitable and can add a time limit. Small readers then check the exact type
 * of each value before using it. Nothing is remembered between calls; pacing and polling are left
 * to the caller.
 */
#include "core/services/store_update_service.h"

#include "core/utils/clock.h"
#include "core/utils/completion.h"

#include "engine/method_channel.h"

#include <QVariantMap>

#include <optional>

namespace belmiq {

namespace {

// The reply to a call without arguments; none when `timeoutMs` passed first. The channel
// always answers in the end (a dropped call reads as not implemented), so nobody waits forever.
QCoro::Task<std::optional<engine::MethodReply>> callStoreUpdateChannel(QString method,
                                                                      std::optional<qint64> timeoutMs) {
    // Shared with the reply callback, which can still be held by the channel after a time-out has
    // ended this coroutine.
    auto reply = std::make_shared<std::optional<engine::MethodReply>>();
    Completion answered;
    engine::MethodChannel(QString::fromLatin1(StoreUpdateService::kChannel))
        .invokeMethod(method, {}, nullptr, [reply, answered](const engine::MethodReply& value) mutable {
            // The first to finish wins: a reply that comes after the time-out is dropped and the
            // result stays none.
            if (answered.isComplete())
                return;
            *reply = value;
            // Completed only after the value is stored, because the waiter reads it as soon as it
            // resumes.
            answered.complete();
        });
    int timer = 0;
    if (timeoutMs)
        timer = Clock::instance().singleShot(*timeoutMs, nullptr, [answered]() mutable { answered.complete(); });
    co_await answered.wait();
    // Stops the timer once a reply has come. Without a time limit the id is still 0.
    Clock::instance().cancel(timer);
    co_return *reply;
}

bool answeredTrue(const std::optional<engine::MethodReply>& reply) {
    // The type is checked first because toBool() would also accept the number 1 or the text
    // "true".
    return reply && reply->isSuccess() && reply->value.typeId() == QMetaType::Bool && reply->value.toBool();
}

// A missing key gives an invalid value, which reads as false like any value that is not a bool.
bool mapFlag(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// An integer of the map; none when present with another type.
std::optional<qint64> mapInteger(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    // Absent and wrong are kept apart: a missing "totalBytes" is 0, while "totalBytes" sent as
    // text is none.
    if (!value.isValid())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<double> mapNumber(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (!value.isValid())
        return 0.0;
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    // Whole numbers are accepted too, so a progress sent as the integer 1 reads as 1.0.
    if (const std::optional<qint64> integer = mapInteger(map, key))
        return double(*integer);
    return std::nullopt;
}

} // namespace

QCoro::Task<StoreUpdateCheck> StoreUpdateService::checkForUpdates() {
    for (int attempt = 1; attempt <= kCheckTries; ++attempt) {
        const std::optional<engine::MethodReply> reply =
            co_await callStoreUpdateChannel(QStringLiteral("checkForUpdates"), kCheckTimeoutMs);
        // A time-out ends the whole check instead of using up another try.
        if (!reply)
            co_return StoreUpdateCheck{};
        if (reply->kind == engine::MethodReply::Kind::NotImplemented) {
            // The runner may not have registered its handler yet.
            if (attempt == kCheckTries)
                break;
            // The waits are 100, 200, 300 and 400 ms, one second in all across the five tries.
            co_await Clock::instance().delay(attempt * 100);
            continue;
        }
        if (!reply->isSuccess() || reply->value.typeId() != QMetaType::QVariantMap)
            co_return StoreUpdateCheck{};
        const QVariantMap answer = reply->value.toMap();
        co_return StoreUpdateCheck{mapFlag(answer, QStringLiteral("available")),
                                   mapFlag(answer, QStringLiteral("mandatory"))};
    }
    // Reached when the last try was also answered with not implemented.
    co_return StoreUpdateCheck{};
}

QCoro::Task<bool> StoreUpdateService::downloadUpdate() {
    const std::optional<engine::MethodReply> reply =
        co_await callStoreUpdateChannel(QStringLiteral("downloadUpdate"), std::nullopt);
    co_return answeredTrue(reply);
}

QCoro::Task<UpdateProgress> StoreUpdateService::getProgress() {
    const std::optional<engine::MethodReply> reply =
        co_await callStoreUpdateChannel(QStringLiteral("getUpdateProgress"), std::nullopt);
    if (!reply || !reply->isSuccess() || reply->value.typeId() != QMetaType::QVariantMap)
        co_return UpdateProgress{};
    const QVariantMap answer = reply->value.toMap();
    const std::optional<qint64> phase = mapInteger(answer, QStringLiteral("phase"));
    const std::optional<double> progress = mapNumber(answer, QStringLiteral("progress"));
    const std::optional<qint64> bytesDownloaded = mapInteger(answer, QStringLiteral("bytesDownloaded"));
    const std::optional<qint64> totalBytes = mapInteger(answer, QStringLiteral("totalBytes"));
    // One field of the wrong type discards the whole report, so callers do not see a mix of real
    // and default numbers.
    if (!phase || !progress || !bytesDownloaded || !totalBytes)
        co_return UpdateProgress{};
    // The range is checked before the cast, and 4 is UpdatePhase::failed, so a new phase must
    // raise it. A phase of 7 becomes idle while the other numbers are kept.
    const UpdatePhase knownPhase = *phase < 0 || *phase > 4 ? UpdatePhase::idle : UpdatePhase(*phase);
    co_return UpdateProgress{knownPhase, *progress, *bytesDownloaded, *totalBytes};
}

QCoro::Task<bool> StoreUpdateService::installUpdate() {
    const std::optional<engine::MethodReply> reply =
        co_await callStoreUpdateChannel(QStringLiteral("installUpdate"), std::nullopt);
    co_return answeredTrue(reply);
}

} // namespace belmiq
