/*
 * Supplies the record tests with JSON and text helpers, and with scope objects that stand in for
 * the shared hooks, context and clock. Each of those three registers itself as the instance in its
 * constructor and resets it to null in its destructor, so a test declares it before the code that
 * relies on it. A previous instance is not restored, so two objects of one kind must not be
 * nested. What the code under test reports piles up in public lists that the test reads or clears.
 */
#pragma once

#include "core/models/cosmetic_cache_hooks.h"
#include "core/models/record_context.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QStringList>

#include <optional>

namespace belmiq::testing {

inline Json json(const char* text) {
    return parseJson(QByteArray(text));
}

inline QString shown(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("<none>");
}

// Each call as one line "what:user:value", raw values in compact JSON.
class RecordingCosmeticHooks : public CosmeticCacheHooks {
public:
    RecordingCosmeticHooks() { CosmeticCacheHooks::setInstance(this); }
    ~RecordingCosmeticHooks() override { CosmeticCacheHooks::setInstance(nullptr); }

    void rememberHatTint(const QString& userId, const std::optional<QString>& accent,
                         const std::optional<QString>& secondary) override {
        calls << "tint:" + userId + ":" + shown(accent) + "/" + shown(secondary);
    }
    void rememberWeapon(const QString& userId, const Json& value) override { record("weapon", userId, value); }
    void rememberBanner(const QString& userId, const Json& value) override { record("banner", userId, value); }
    void rememberAvatarUrl(const QString& userId, const std::optional<QString>& url) override {
        calls << "avatar:" + userId + ":" + shown(url);
    }
    void rememberAvatarAnimation(const QString& userId, const Json& value) override {
        record("animation", userId, value);
    }
    void rememberClan(const QString& userId, const Json& profile) override {
        calls << "clan:" + userId + ":" + (profile.contains("clan_tag") ? "tag" : "none");
    }
    // The type test runs first, so a number or null is turned down before any conversion to text.
    std::optional<QString> resolveGlobalHat(const Json& value) const override {
        if (value.is_string() && globalHats.contains(jsonToQString(value)))
            return jsonToQString(value);
        return std::nullopt;
    }

    QStringList calls;
    QStringList globalHats;

private:
    // Unlike shown(), this keeps the JSON form: null is logged as null and a text keeps its
    // quotes.
    void record(const char* what, const QString& userId, const Json& value) {
        calls << QString::fromLatin1(what) + ":" + userId + ":" + QString::fromUtf8(serializeJson(value));
    }
};

// A signed-in user and a selected community for the records' rules.
class TestRecordContext : public RecordContext {
public:
    TestRecordContext() { RecordContext::setInstance(this); }
    ~TestRecordContext() override { RecordContext::setInstance(nullptr); }

    QString signedInUserId() const override { return userId; }
    QString communityBaseUrl() const override { return baseUrl; }
    // Nothing is awaited, so the status is recorded and the task finishes in one step.
    QCoro::Task<> sendUserStatus(QString status) override {
        sentStatuses << status;
        co_return;
    }

    QString userId;
    QString baseUrl;
    QStringList sentStatuses;
};

// Installs a ManualClock for the test's lifetime.
class ManualClockScope {
public:
    // The clock member is already built when this body runs, so the registered pointer is valid.
    ManualClockScope() { Clock::setInstance(&clock); }
    ~ManualClockScope() { Clock::setInstance(nullptr); }

    // An ISO 8601 UTC text `seconds` before now (after it for a negative value).
    QString isoSecondsAgo(qint64 seconds) const {
        // Qt::ISODate writes no fraction, so milliseconds are lost.
        return clock.now().addSecs(-seconds).toString(Qt::ISODate);
    }

    ManualClock clock;
};

// A lookup that returns the key in brackets, so tests see which text was chosen.
inline QString bracketKey(const QString& key) {
    return "[" + key + "]";
}

} // namespace belmiq::testing
