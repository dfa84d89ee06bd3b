#pragma once

#include "core/utils/json.h"

#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace belmiq {

// Who is signed in, as analytics sees it.
struct AnalyticsSession {
    QString userId; // empty when signed out
    bool guest = false;
};

// Product events and handled errors in the capture format, posted without credentials.
// Silent in self-hosted mode, for a local or staging core server, and without an API key
// (POSTHOG_API_KEY). Never throws to its callers.
class Analytics {
public:
    // The session module installs this; without one every event is anonymous.
    static void setSessionReader(std::function<AnalyticsSession()> reader);

    static QCoro::Task<> capture(QString event, Json properties = Json::object());
    static QCoro::Task<> identify(QString userId);
    static void reset();
    static QCoro::Task<> captureException(QString type, QString message, QString stack, QString mechanism);
    static QCoro::Task<> serverJoined(QString serverId, QString source);

    static Json exceptionProperties(const QString& type, const QString& message, const QString& stack,
                                    const QString& mechanism);
    static Json httpBaseProperties(const QString& build, const QString& version);
    static Json identifyProperties(const QString& anonymousId, const Json& baseProperties);

    static bool isSilenced();
    static std::optional<QString> identifiedId();
    // Forgets the run's state (identity, reported exceptions); for tests.
    static void resetForTests();

    static constexpr int kMaxReportedErrors = 25;
    static constexpr int kMaxMessageLength = 1000;
    static constexpr int kMaxFrames = 50;
};

} // namespace belmiq
